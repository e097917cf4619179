#include "platform/db/usertextcollation.h"

#include "platform/db/collationelementkeys.h"
#include "platform/db/storedtext.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QVarLengthArray>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

constexpr uchar FirstPrintable = 0x20;
constexpr uchar LastPrintable = 0x7e;

// The collator of the user's language: ICU's, set up as Qt's QCollator sets
// it for a comparison without regard to case (secondary strength, canonical
// equivalents equal, punctuation and blanks counted, digits one by one). ICU
// is used directly for its sort keys, which Qt keeps to itself.
class UserCollator
{
  public:
    UserCollator()
    {
        const QLocale user;
        const QLocale language = user.language() == QLocale::C ? QLocale(QLocale::English) : user;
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
            status = U_ZERO_ERROR;
            ucol_setAttribute(m_collator, attribute, value, &status);
        }
    }
    ~UserCollator() { ucol_close(m_collator); }
    UserCollator(const UserCollator &) = delete;
    UserCollator &operator=(const UserCollator &) = delete;

    const QByteArray &language() const { return m_name; }
    UCollator *handle() const { return m_collator; }

    // The empty text comes before every other, even one the collator ignores
    // whole (a control character).
    int compare(QStringView left, QStringView right) const
    {
        if (left.isEmpty() || right.isEmpty())
            return int(!left.isEmpty()) - int(!right.isEmpty());
        return ucol_strcoll(m_collator, utf16(left), int(left.size()), utf16(right), int(right.size()));
    }

    // A key whose bytes order as compare() orders the texts: a first byte
    // keeps the empty text first, then ICU's key without its closing zero.
    void appendSortKey(QStringView text, QByteArray &key) const
    {
        const qsizetype start = key.size();
        key.append(char(text.isEmpty() ? EmptyText : OtherText));
        if (text.isEmpty())
            return;
        qsizetype room = 16 + text.size() * 3;
        for (;;) {
            key.resize(start + 1 + room);
            const int needed = ucol_getSortKey(m_collator, utf16(text), int(text.size()),
                                               reinterpret_cast<uint8_t *>(key.data() + start + 1), int(room));
            if (needed <= room) {
                key.resize(start + 1 + std::max(needed - 1, 0));
                return;
            }
            room = needed;
        }
    }
    QByteArray sortKey(QStringView text) const
    {
        QByteArray key;
        appendSortKey(text, key);
        return key;
    }

    // What a key begins with.
    static constexpr uchar EmptyText = 0;
    static constexpr uchar OtherText = 1;
    static constexpr uchar Blob = 2; // a blob's, where the keys of text are blobs

  private:
    static const UChar *utf16(QStringView text) { return reinterpret_cast<const UChar *>(text.utf16()); }

    UCollator *m_collator = nullptr;
    QByteArray m_name;
};

// A text as the collator reads it, in buffers kept between calls (no
// allocation per call): UTF-8 from SQLite read as the layer reads every
// stored text (a value of U+FEFF alone is no empty text), then in canonical
// decomposition (NFD). ICU's comparison and its sort keys order canonically
// equivalent texts alike only where it need not normalise them itself:
// combining accents out of their canonical order ("Ć" + U+0327 beside "ç"
// in Turkish) come out in one order by the one and in another by the
// other. Decomposed text needs no normalising, so the collation and the sort
// keys read the same text and agree. A text without a character from U+0300
// on holds no combining mark and is read as it is.
class CollatorText
{
  public:
    QStringView read(const uchar *text, int length)
    {
        m_decoded.resize(length);
        const QChar *end = readStoredText(storedBytes(text, length), m_decoded.data());
        return decomposed(QStringView(m_decoded.constData(), end));
    }

  private:
    QStringView decomposed(QStringView text)
    {
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < FirstCombiningMark; }))
            return text;
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
        const auto *units = reinterpret_cast<const UChar *>(text.utf16());
        const auto length = int32_t(text.size());
        if (U_FAILURE(status) || unorm2_spanQuickCheckYes(nfd, units, length, &status) == length)
            return text;
        m_decomposed.resize(std::max<qsizetype>(m_decomposed.size(), text.size() * 2));
        for (;;) {
            status = U_ZERO_ERROR;
            const int32_t written = unorm2_normalize(nfd, units, length, reinterpret_cast<UChar *>(m_decomposed.data()),
                                                     int32_t(m_decomposed.size()), &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                m_decomposed.resize(written);
                continue;
            }
            return U_FAILURE(status) ? text : QStringView(m_decomposed.constData(), written);
        }
    }

    static constexpr char16_t FirstCombiningMark = 0x300;
    QVarLengthArray<QChar, 256> m_decoded;
    QVarLengthArray<QChar, 256> m_decomposed;
};

// The collator's order of printable ASCII text, as one weight per character
// (0 for every other byte): letters of either case weigh the same. Most text
// in lists is such text, and comparing weights is many times faster than the
// collator, which a comparison of text with text asks.
using AsciiWeights = std::array<uchar, 256>;

QString printable(uchar c)
{
    return QString(QChar(c));
}

int sign(int value)
{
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
        if (l == 0 || r == 0)
            return std::nullopt;
        if (order == 0 && l != r)
            order = l < r ? -1 : 1;
    }
    const uchar *rest = leftLength > common ? left : right;
    for (int i = common; i < std::max(leftLength, rightLength); ++i)
        if (weights[rest[i]] == 0)
            return std::nullopt;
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
    std::stable_sort(characters.begin(), characters.end(),
                     [&](uchar l, uchar r) { return collator.compare(printable(l), printable(r)) < 0; });
    auto weights = std::make_shared<AsciiWeights>();
    weights->fill(0);
    uchar rank = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i == 0 || collator.compare(printable(characters.at(i - 1)), printable(characters.at(i))) != 0)
            ++rank;
        (*weights)[characters.at(i)] = rank;
    }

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
        if (collated != weighed)
            return nullptr;
    }
    return weights;
}

// One set of weights per language, made the first time a connection compares
// text in it.
std::shared_ptr<const AsciiWeights> sharedWeightsFor(const UserCollator &collator)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const AsciiWeights>> made;
    const QMutexLocker lock(&mutex);
    auto found = made.constFind(collator.language());
    if (found == made.cend())
        found = made.insert(collator.language(), weightsFor(collator));
    return *found;
}

// The collation and the key function of one connection.
class UserTextOrder
{
  public:
    int compare(const uchar *left, int leftLength, const uchar *right, int rightLength)
    {
        if (!m_weightsKnown) {
            m_weights = sharedWeightsFor(m_collator);
            m_weightsKnown = true;
        }
        if (m_weights) {
            if (const std::optional<int> order = compareAscii(*m_weights, left, leftLength, right, rightLength))
                return *order;
        }
        return m_collator.compare(m_left.read(left, leftLength), m_right.read(right, rightLength));
    }

    // The key of a text. A text of letters the language's table holds is
    // keyed from the table, for less than a look-up. Else the collator keys
    // it; a list repeats its names, cities and titles many times, and a look-up
    // costs far less than the collator's key, so the keys of short texts are
    // kept, up to a few megabytes, while they are found again; a long text
    // (a note) seldom comes again and is keyed each time, and so is every
    // text of a column whose texts all differ.
    QByteArrayView sortKey(const uchar *text, int length)
    {
        m_key.resize(0); // keeps its room for the next text
        if (appendTableKey(text, length, m_key))
            return m_key;
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(text), length);
        const bool keeping = length <= KeptTextLength && keepsPaying();
        if (keeping) {
            ++m_lookUps;
            if (const auto known = m_keys.constFind(bytes); known != m_keys.cend()) {
                ++m_found;
                return *known;
            }
        }
        appendCollatorKey(text, length, m_key);
        if (keeping)
            keep(bytes, m_key);
        return m_key;
    }

    // Frees the kept keys: a statement that sorted has ended.
    void releaseKeys()
    {
        if (m_lookUps == 0 && m_key.isEmpty())
            return;
        m_keys = {};
        m_key = {};
        m_keptBytes = 0;
        m_lookUps = 0;
        m_found = 0;
    }

  private:
    // Keys are written from the collator's elements when they give its
    // order, else they are the collator's own: one kind for every text of a
    // sort. A first byte keeps the empty text first.
    CollationElementKeys *elementKeys()
    {
        if (!m_elementKeysKnown) {
            m_elementKeys = CollationElementKeys::make(m_collator.handle(), m_collator.language());
            m_elementKeysKnown = true;
        }
        return m_elementKeys.get();
    }

    bool appendTableKey(const uchar *text, int length, QByteArray &key)
    {
        if (!elementKeys())
            return false;
        key.append(char(length == 0 ? UserCollator::EmptyText : UserCollator::OtherText));
        if (length == 0 || m_elementKeys->appendTableKey(QByteArrayView(text, length), key))
            return true;
        key.chop(1);
        return false;
    }

    void appendCollatorKey(const uchar *text, int length, QByteArray &key)
    {
        const QStringView read = m_left.read(text, length);
        if (!elementKeys()) {
            m_collator.appendSortKey(read, key);
            return;
        }
        key.append(char(UserCollator::OtherText));
        m_elementKeys->appendCollatorKey(read, key);
    }

    // Whether keeping keys still saves work: after the first few thousand
    // texts, at least one in eight must have been found again; else the
    // statement keys every text afresh, without looking.
    bool keepsPaying() const { return m_lookUps < TrialLookUps || m_found * 8 >= m_lookUps; }

    void keep(const QByteArray &text, const QByteArray &key)
    {
        const qsizetype cost = text.size() + key.size() + EntryOverhead;
        if (m_keptBytes + cost > KeptBytes) {
            m_keys.clear();
            m_keptBytes = 0;
        }
        m_keptBytes += cost;
        m_keys.insert(QByteArray(text.constData(), text.size()), key);
    }

    UserCollator m_collator;
    std::shared_ptr<const AsciiWeights> m_weights;
    bool m_weightsKnown = false;
    std::unique_ptr<CollationElementKeys> m_elementKeys;
    bool m_elementKeysKnown = false;
    CollatorText m_left;
    CollatorText m_right;
    static constexpr int KeptTextLength = 256;         // bytes of UTF-8
    static constexpr qsizetype KeptBytes = 8 << 20;    // texts, keys and the table's own share
    static constexpr qsizetype EntryOverhead = 3 * 32; // two arrays' headers and a table node
    QHash<QByteArray, QByteArray> m_keys;              // text (UTF-8) -> its key
    qsizetype m_keptBytes = 0;
    qsizetype m_lookUps = 0; // since the last release
    qsizetype m_found = 0;
    static constexpr qsizetype TrialLookUps = 4096;
    QByteArray m_key; // the key of the last text keyed
};

} // namespace

struct UserTextKeys
{
    UserTextOrder order;
};

namespace {

int compareUserText(void *order, int leftLength, const void *left, int rightLength, const void *right)
{
    return static_cast<UserTextOrder *>(order)->compare(static_cast<const uchar *>(left), leftLength,
                                                        static_cast<const uchar *>(right), rightLength);
}

// How the key function gives a text's key. In a file whose text is UTF-8
// the key is given as text, though its bytes are no UTF-8: SQLite then sorts
// the keys by their bytes on its own fast path, where it would unpack every
// row of blobs for each comparison. The key is never shown. In a file of
// UTF-16 text SQLite would translate such text, so the key is a blob there.
enum class KeyAs { Text, Blob };

// A value that is no text keeps its place: Null before, numbers before and
// bytes after every text, in the order of their bytes, as the collation
// leaves them.
template <KeyAs as>
void userTextKey(sqlite3_context *context, int, sqlite3_value **args)
{
    sqlite3_value *value = args[0];
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT: {
        UserTextOrder &order = static_cast<UserTextKeys *>(sqlite3_user_data(context))->order;
        const QByteArrayView key = order.sortKey(sqlite3_value_text(value), sqlite3_value_bytes(value));
        if constexpr (as == KeyAs::Text)
            sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_BLOB:
        if constexpr (as == KeyAs::Blob) {
            // Blobs, after the text keys, which are blobs too.
            QByteArray key(1, char(UserCollator::Blob));
            key.append(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
            sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            return;
        }
        [[fallthrough]];
    default:
        sqlite3_result_value(context, value);
    }
}

void deleteOrder(void *order)
{
    delete static_cast<UserTextOrder *>(order);
}

void deleteKeys(void *keys)
{
    delete static_cast<UserTextKeys *>(keys);
}

} // namespace

UserTextKeys *registerUserTextCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, UserTextCollation, SQLITE_UTF8, new UserTextOrder, compareUserText, deleteOrder);
    auto *keys = new UserTextKeys;
    // SQLite calls the form registered for the file's own encoding; the keys
    // are freed once, with the UTF-8 form.
    for (const int utf16 : {SQLITE_UTF16LE, SQLITE_UTF16BE})
        sqlite3_create_function_v2(db, UserTextKeyFunction, 1, utf16 | SQLITE_DETERMINISTIC, keys,
                                   userTextKey<KeyAs::Blob>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, UserTextKeyFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, keys,
                               userTextKey<KeyAs::Text>, nullptr, nullptr, deleteKeys);
    return keys;
}

void releaseUserTextKeys(UserTextKeys *keys)
{
    if (keys)
        keys->order.releaseKeys();
}
