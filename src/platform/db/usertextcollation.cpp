#include "platform/db/usertextcollation.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

constexpr uchar FirstPrintable = 0x20;
constexpr uchar LastPrintable = 0x7e;

// The collator's order of printable ASCII text, as one weight per character
// (0 for every other byte): letters of either case weigh the same. Most text
// in lists is such text, and comparing weights is many times faster than the
// collator, which a sort asks for each comparison.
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
std::shared_ptr<const AsciiWeights> weightsFor(const QCollator &collator)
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
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(strings.size());
    for (qsizetype i = 0; i < strings.size(); ++i)
        keys.append({collator.sortKey(strings.at(i)), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &l, const auto &r) { return l.first.compare(r.first) < 0; });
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

// One set of weights per language, made the first time a connection sorts
// in it.
std::shared_ptr<const AsciiWeights> sharedWeightsFor(const QCollator &collator)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const AsciiWeights>> made;
    const QString language = collator.locale().bcp47Name();
    const QMutexLocker lock(&mutex);
    auto found = made.constFind(language);
    if (found == made.cend())
        found = made.insert(language, weightsFor(collator));
    return *found;
}

// The collation of one connection.
class UserTextOrder
{
  public:
    UserTextOrder()
        : m_collator(userTextCollator())
    {}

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
        return compareText(left, leftLength, right, rightLength);
    }

  private:
    int compareText(const uchar *left, int leftLength, const uchar *right, int rightLength)
    {
        const QStringView l = decode(m_left, left, leftLength);
        const QStringView r = decode(m_right, right, rightLength);
        return m_collator.compare(l, r);
    }

    // UTF-8 into a buffer kept between comparisons (no allocation per call).
    static QStringView decode(QVarLengthArray<QChar, 256> &buffer, const uchar *text, int length)
    {
        buffer.resize(length); // UTF-8 never takes fewer bytes than UTF-16 units
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar *end =
            decoder.appendToBuffer(buffer.data(), QByteArrayView(reinterpret_cast<const char *>(text), length));
        return QStringView(buffer.data(), end - buffer.data());
    }

    QCollator m_collator;
    std::shared_ptr<const AsciiWeights> m_weights;
    bool m_weightsKnown = false;
    QVarLengthArray<QChar, 256> m_left;
    QVarLengthArray<QChar, 256> m_right;
};

int compareUserText(void *order, int leftLength, const void *left, int rightLength, const void *right)
{
    return static_cast<UserTextOrder *>(order)->compare(static_cast<const uchar *>(left), leftLength,
                                                        static_cast<const uchar *>(right), rightLength);
}

void deleteOrder(void *order)
{
    delete static_cast<UserTextOrder *>(order);
}

} // namespace

QCollator userTextCollator()
{
    const QLocale user;
    QCollator collator(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void registerUserTextCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, UserTextCollation, SQLITE_UTF8, new UserTextOrder, compareUserText, deleteOrder);
}
