/*
 * Puts stored texts in the user's order. A collator for the user's language has fixed attributes,
 * a reader turns stored UTF-8 into canonically decomposed UTF-16 in reused buffers, and a
 * comparison tries per-byte weights for printable ASCII before falling back to the collator. The
 * weights come from ranking the 95 printable characters with the collator. They are kept only if
 * they order every text of up to two such characters as the collator's sort keys do. They are
 * built once per language name, cached for the process under a mutex, and fetched lazily by each
 * comparison.
 */
#include "platform/db/usertextorder.h"

#include "platform/db/storedtext.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <unicode/ucol.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <optional>

namespace {

constexpr uchar FirstPrintable = 0x20;
constexpr uchar LastPrintable = 0x7e;
constexpr char16_t FirstCombiningMark = 0x300;

const UChar *utf16(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

QString printable(uchar c)
{
    return QString(QChar(c));
}

int sign(int value)
{
    // Any difference shrinks to -1, 0 or 1, so a byte comparison of keys or a length difference
    // can be set beside compareAscii's result.
    return (value > 0) - (value < 0);
}

// The order by weights when both texts are printable ASCII throughout: a
// character beyond it anywhere may change how an ASCII letter before it
// weighs (a combining ring makes "a" the Swedish "å", after "z").
std::optional<int> compareAscii(const AsciiWeights &weights, const uchar *left, int leftLength, const uchar *right,
                                int rightLength)
{
    const int common = std::min(leftLength, rightLength);
    int order = 0;
    for (int i = 0; i < common; ++i) {
        const uchar l = weights[left[i]];
        const uchar r = weights[right[i]];
        // A zero weight marks a byte outside printable ASCII; scanning goes on past the first
        // difference so that such a byte anywhere still hands the pair to the collator.
        if (l == 0 || r == 0)
            return std::nullopt;
        if (order == 0 && l != r)
            order = l < r ? -1 : 1;
    }
    const uchar *rest = leftLength > common ? left : right;
    for (int i = common; i < std::max(leftLength, rightLength); ++i)
        if (weights[rest[i]] == 0)
            return std::nullopt;
    // Equal up to the shorter length, the shorter text comes first: "ab" against "abc" gives order
    // 0 over two bytes, then sign(2 - 3) = -1.
    return order != 0 ? order : sign(leftLength - rightLength);
}

std::optional<int> compareAscii(const AsciiWeights &weights, const QByteArray &left, const QByteArray &right)
{
    return compareAscii(weights, reinterpret_cast<const uchar *>(left.constData()), int(left.size()),
                        reinterpret_cast<const uchar *>(right.constData()), int(right.size()));
}

// The weights, when they give the collator's order: each character one
// weight, its rank among the characters. A language may order printable
// ASCII otherwise, as when two letters read as one ("ch" in Czech) or a
// letter weighs as two; every string of up to two characters is then
// ordered differently by the weights and the collator, and the weights are
// not used (null).
std::shared_ptr<const AsciiWeights> weightsFor(const UserCollator &collator)
{
    QList<uchar> characters;
    for (uchar c = FirstPrintable; c <= LastPrintable; ++c)
        characters << c;
    // A stable sort by the collator, so texts it calls equal, such as "a" and "A" at secondary
    // strength, stay side by side.
    std::stable_sort(characters.begin(), characters.end(),
                     [&](uchar l, uchar r) { return collator.compare(printable(l), printable(r)) < 0; });
    auto weights = std::make_shared<AsciiWeights>();
    weights->fill(0);
    // Ranks start at 1, leaving 0 for every byte outside 0x20 to 0x7e; neighbours the collator
    // calls equal share a rank, and 95 ranks fit in a uchar.
    uchar rank = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i == 0 || collator.compare(printable(characters.at(i - 1)), printable(characters.at(i))) != 0)
            ++rank;
        (*weights)[characters.at(i)] = rank;
    }

    // The empty text, each character and each ordered pair: 1 + 95 + 95 × 95 = 9121 texts to
    // check.
    QStringList strings{QString()};
    for (const uchar first : characters) {
        strings << printable(first);
        for (const uchar second : characters)
            strings << printable(first) + printable(second);
    }
    QList<std::pair<QByteArray, qsizetype>> keys;
    keys.reserve(strings.size());
    for (qsizetype i = 0; i < strings.size(); ++i)
        keys.append({collator.sortKey(strings.at(i)), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
    // Both orders agree on every pair when they agree on neighbours in one.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        const int collated = sign(keys.at(i - 1).first.compare(keys.at(i).first));
        const std::optional<int> weighed = compareAscii(*weights, strings.at(keys.at(i - 1).second).toLatin1(),
                                                        strings.at(keys.at(i).second).toLatin1());
        // An int never equals an empty optional, so a pair the weights cannot order also drops the
        // weights.
        if (collated != weighed)
            return nullptr;
    }
    return weights;
}

} // namespace

UserCollator::UserCollator()
{
    const QLocale user;
    const QLocale language = user.language() == QLocale::C ? QLocale(QLocale::English) : user;
    // ICU takes locale names with underscores: "en-US" becomes "en_US".
    m_name = language.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(m_name.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status); // the language-neutral order
    }
    for (const auto &[attribute, value] :
         {std::pair{UCOL_NORMALIZATION_MODE, UCOL_ON}, std::pair{UCOL_STRENGTH, UCOL_SECONDARY},
          std::pair{UCOL_NUMERIC_COLLATION, UCOL_OFF}, std::pair{UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE}}) {
        // Reset before each call, since an ICU call does nothing when handed a failed status; one
        // attribute failing leaves the others set.
        status = U_ZERO_ERROR;
        ucol_setAttribute(m_collator, attribute, value, &status);
    }
}

UserCollator::~UserCollator()
{
    ucol_close(m_collator);
}

int UserCollator::compare(QStringView left, QStringView right) const
{
    if (left.isEmpty() || right.isEmpty())
        return int(!left.isEmpty()) - int(!right.isEmpty());
    return ucol_strcoll(m_collator, utf16(left), int(left.size()), utf16(right), int(right.size()));
}

void UserCollator::appendSortKey(QStringView text, QByteArray &key) const
{
    const qsizetype start = key.size();
    key.append(char(text.isEmpty() ? EmptyText : OtherText));
    if (text.isEmpty())
        return;
    // A first guess of 16 bytes plus 3 per UTF-16 unit; ucol_getSortKey returns the length the
    // whole key needs, closing zero included, so a short buffer is regrown to that and the key
    // made again.
    qsizetype room = 16 + text.size() * 3;
    for (;;) {
        key.resize(start + 1 + room);
        const int needed = ucol_getSortKey(m_collator, utf16(text), int(text.size()),
                                           reinterpret_cast<uint8_t *>(key.data() + start + 1), int(room));
        if (needed <= room) {
            // Drops the closing zero; a result of 0 leaves just the first byte.
            key.resize(start + 1 + std::max(needed - 1, 0));
            return;
        }
        room = needed;
    }
}

QByteArray UserCollator::sortKey(QStringView text) const
{
    QByteArray key;
    appendSortKey(text, key);
    return key;
}

QStringView CollatorText::read(const uchar *text, int length)
{
    m_decoded.resize(length);
    const QChar *end = readStoredText(storedBytes(text, length), m_decoded.data());
    return decomposed(QStringView(m_decoded.constData(), end));
}

QStringView CollatorText::decomposed(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < FirstCombiningMark; }))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    const auto *units = utf16(text);
    const auto length = int32_t(text.size());
    // Text the quick check finds already decomposed is returned as it is, as is all text when the
    // normaliser cannot be had.
    if (U_FAILURE(status) || unorm2_spanQuickCheckYes(nfd, units, length, &status) == length)
        return text;
    // The buffer only grows, to at least twice the text, and is kept for later calls.
    m_decomposed.resize(std::max<qsizetype>(m_decomposed.size(), text.size() * 2));
    for (;;) {
        status = U_ZERO_ERROR;
        const int32_t written = unorm2_normalize(nfd, units, length, reinterpret_cast<UChar *>(m_decomposed.data()),
                                                 int32_t(m_decomposed.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow, written is the length needed; the buffer takes that size and the text
            // is normalised again.
            m_decomposed.resize(written);
            continue;
        }
        return U_FAILURE(status) ? text : QStringView(m_decomposed.constData(), written);
    }
}

std::shared_ptr<const AsciiWeights> sharedWeightsFor(const UserCollator &collator)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const AsciiWeights>> made;
    const QMutexLocker lock(&mutex);
    auto found = made.constFind(collator.language());
    // A null set is stored too, so a language whose weights failed the check is not tested again.
    if (found == made.cend())
        found = made.insert(collator.language(), weightsFor(collator));
    return *found;
}

int UserTextComparison::compare(const uchar *left, int leftLength, const uchar *right, int rightLength)
{
    if (const AsciiWeights *weights = asciiWeights()) {
        if (const std::optional<int> order = compareAscii(*weights, left, leftLength, right, rightLength))
            return *order;
    }
    // Each side has its own buffer: read returns a view into it, and one shared buffer would let
    // the right text overwrite the left.
    return m_collator.compare(m_left.read(left, leftLength), m_right.read(right, rightLength));
}
