#include "platform/db/collationelementkeys.h"

#include "platform/db/storedtext.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_set>

namespace {

// Basic Latin through Latin Extended-B: the letters of most lists. None of
// them combines with what comes before it, so a text made only of them is
// already in the form the collator reads, letter by letter.
constexpr char32_t TableSize = 0x250;
constexpr char32_t Outside = 0x110000; // a character the table does not hold

constexpr char LevelSeparator = 0x01;

// A character's (or two characters') weights in the table's pool: its
// primary weights' bytes, then its secondary weights' bytes.
struct Weights
{
    quint32 offset = 0;
    quint8 primaries = 0;
    quint8 secondaries = 0;
};

// What the weights of two characters that come together are.
enum class Pair {
    OwnWeights,  // they read as one letter ("ch" in Czech): the pair's weights
    AskCollator, // a longer contraction or a context starts with them
};

// Appends the bytes of a weight, as the collator writes them in its keys: a
// weight is left-aligned in its bits and its trailing zero bytes are not
// written.
void appendWeight(quint32 weight, QByteArray &bytes)
{
    for (; weight != 0; weight <<= 8)
        bytes.append(char(weight >> 24));
}

// The primary and secondary weights of a text, in order, read from the
// collator's elements.
void appendElementWeights(UCollationElements *elements, const char16_t *text, int length, QByteArray &primaries,
                          QByteArray &secondaries)
{
    forEachElement(elements, QStringView(text, length), [&](quint32 primary, quint32 secondary) {
        appendWeight(primary, primaries);
        appendWeight(secondary << 16, secondaries);
    });
}

// The strings in an ICU set that have more than one character.
QList<std::u16string> stringsOf(const USet *set)
{
    QList<std::u16string> strings;
    for (int32_t i = uset_getRangeCount(set); i < uset_getItemCount(set); ++i) {
        std::array<UChar, 64> buffer{};
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &start, &end, buffer.data(), int32_t(buffer.size()), &status);
        if (U_SUCCESS(status) && length >= 2)
            strings.append(std::u16string(reinterpret_cast<const char16_t *>(buffer.data()), length));
    }
    return strings;
}

// The collator's contractions (two or more characters read as one), and
// with its prefix contexts (a character weighed by what comes before it).
using ContractionsAndContexts = std::pair<QList<std::u16string>, QList<std::u16string>>;

ContractionsAndContexts contractionsAndContexts(const UCollator *collator)
{
    USet *contractions = uset_openEmpty();
    USet *withContexts = uset_openEmpty();
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, false, &status);
    ucol_getContractionsAndExpansions(collator, withContexts, nullptr, true, &status);
    auto strings = std::pair{stringsOf(contractions), stringsOf(withContexts)};
    uset_close(contractions);
    uset_close(withContexts);
    return strings;
}

quint32 pairOf(char32_t first, char32_t second)
{
    return quint32(first) << 16 | quint32(second);
}

bool inTable(char16_t c)
{
    return c < TableSize;
}

} // namespace

// The weights of each character of the table and of the pairs that read as
// one, for one collator's tailoring.
class CollationElementTable
{
  public:
    static std::shared_ptr<const CollationElementTable> make(const ContractionsAndContexts &strings,
                                                             UCollationElements *elements);

    const Weights &single(char32_t c) const { return m_single[c]; }
    bool startsPair(char32_t c) const { return m_startsPair[c]; }
    // Whether a character may weigh otherwise after some other one (the
    // middle dot after "l", as in Catalan "l·l").
    bool hasContext(char32_t c) const { return m_hasContext[c]; }
    const std::pair<Pair, Weights> *pair(char32_t first, char32_t second) const
    {
        const auto found = m_pairs.constFind(pairOf(first, second));
        return found == m_pairs.cend() ? nullptr : &*found;
    }
    const char *pool() const { return m_pool.constData(); }
    // The most bytes of weights a character's entry (single or pair) has.
    int mostPrimaryBytes() const { return m_mostPrimaryBytes; }
    int mostSecondaryBytes() const { return m_mostSecondaryBytes; }

  private:
    Weights add(UCollationElements *elements, const char16_t *text, int length);

    std::array<Weights, TableSize> m_single{};
    std::array<bool, TableSize> m_startsPair{};
    std::array<bool, TableSize> m_hasContext{};
    QHash<quint32, std::pair<Pair, Weights>> m_pairs;
    QByteArray m_pool;
    int m_mostPrimaryBytes = 0;
    int m_mostSecondaryBytes = 0;
};

Weights CollationElementTable::add(UCollationElements *elements, const char16_t *text, int length)
{
    QByteArray primaries;
    QByteArray secondaries;
    appendElementWeights(elements, text, length, primaries, secondaries);
    const Weights weights{quint32(m_pool.size()), quint8(primaries.size()), quint8(secondaries.size())};
    m_pool += primaries + secondaries;
    m_mostPrimaryBytes = std::max(m_mostPrimaryBytes, int(primaries.size()));
    m_mostSecondaryBytes = std::max(m_mostSecondaryBytes, int(secondaries.size()));
    return weights;
}

std::shared_ptr<const CollationElementTable> CollationElementTable::make(const ContractionsAndContexts &strings,
                                                                         UCollationElements *elements)
{
    auto table = std::make_shared<CollationElementTable>();
    for (char32_t c = 0; c < TableSize; ++c) {
        const auto unit = char16_t(c);
        table->m_single[c] = table->add(elements, &unit, 1);
    }
    const auto &[contractionList, withContexts] = strings;
    const std::unordered_set<std::u16string> contractions(contractionList.cbegin(), contractionList.cend());
    for (const std::u16string &text : withContexts) {
        if (!inTable(text[0]) || !inTable(text[1]))
            continue; // a text holding the other character is keyed by the collator
        table->m_startsPair[text[0]] = true;
        if (text.size() == 2 && contractions.count(text) != 0)
            table->m_pairs.insert(pairOf(text[0], text[1]), {Pair::OwnWeights, table->add(elements, text.data(), 2)});
    }
    // Longer contractions and contexts, even where their first two
    // characters also read as one.
    for (const std::u16string &text : withContexts)
        if (inTable(text[0]) && inTable(text[1]) && (text.size() > 2 || contractions.count(text) == 0))
            table->m_pairs.insert(pairOf(text[0], text[1]), {Pair::AskCollator, {}});
    for (const std::u16string &text : withContexts)
        if (contractions.count(text) == 0)
            for (const char16_t c : text.substr(1))
                if (inTable(c))
                    table->m_hasContext[c] = true;
    return table;
}

namespace {

bool allInTable(const std::u16string &text)
{
    return std::all_of(text.cbegin(), text.cend(), inTable);
}

// Texts short enough to check every pair of: printable ASCII, the letters of
// Latin-1 and every character of a contraction or context the table keeps.
QList<std::u16string> textsToCheck(const QList<std::u16string> &contexts)
{
    QList<char16_t> letters;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        letters << c;
    for (char16_t c = 0xc0; c <= 0xff; ++c)
        letters << c;
    for (const std::u16string &text : contexts)
        for (const char16_t c : text)
            if (!letters.contains(c))
                letters << c;
    QList<std::u16string> texts;
    texts.reserve(TableSize + letters.size() * letters.size() + contexts.size() * 6);
    for (char16_t c = 0; c < TableSize; ++c)
        texts.append(std::u16string(1, c));
    for (const char16_t first : letters)
        for (const char16_t second : letters)
            texts.append(std::u16string{first, second});
    for (const std::u16string &text : contexts)
        for (const char16_t after : {u'a', u'h', u'z', u' ', text.front(), text.back()})
            texts.append(text + after);
    return texts;
}

QByteArray collatorKey(const UCollator *collator, const std::u16string &text)
{
    QByteArray key(int(16 + text.size() * 8), Qt::Uninitialized);
    const int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(text.data()), int32_t(text.size()),
                                           reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    key.resize(std::min<qsizetype>(length, key.size()));
    return key;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Whether the keys order the texts as the collator's own keys do: both
// orders agree on every pair when they agree on neighbours in one.
bool ordersAsCollator(UCollator *collator, CollationElementKeys &keys, const QList<std::u16string> &texts)
{
    QList<QByteArray> theirs;
    QList<QByteArray> ours;
    for (const std::u16string &text : texts) {
        theirs.append(collatorKey(collator, text));
        QByteArray key;
        keys.appendKey(QStringView(text).toUtf8(), key);
        ours.append(key);
    }
    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) { return theirs[l] < theirs[r]; });
    for (qsizetype i = 1; i < order.size(); ++i) {
        const qsizetype l = order[i - 1];
        const qsizetype r = order[i];
        if (sign(theirs[l].compare(theirs[r])) != sign(ours[l].compare(ours[r])))
            return false;
    }
    return true;
}

// Whether the table writes a text's key, where it keys the text, as the
// collator's elements give it, whose keys order as the collator does.
bool keysAsElements(CollationElementKeys &keys, const std::u16string &text)
{
    thread_local QByteArray fromTable;
    thread_local QByteArray fromElements;
    fromTable.resize(0);
    if (!keys.appendTableKey(QStringView(text).toUtf8(), fromTable))
        return true;
    fromElements.resize(0);
    keys.appendCollatorKey(QStringView(text), fromElements);
    return fromTable == fromElements;
}

// Whether every pair the table reads as one is keyed as the collator's
// elements give it before every character of the table, and before and
// after every context, with and without its first character ("ll·" in
// Welsh: the pair's last letter is the context of the middle dot). Too many
// texts to sort by the collator's keys: each is checked alone.
bool keysPairsAsElements(CollationElementKeys &keys, const QList<std::u16string> &pairs,
                         const QList<std::u16string> &contexts)
{
    for (const std::u16string &pair : pairs) {
        for (char16_t c = 0; c < TableSize; ++c)
            if (!keysAsElements(keys, pair + c))
                return false;
        for (const std::u16string &text : contexts)
            for (const std::u16string &withPair : {pair + text, pair + text.substr(1), text + pair})
                if (!keysAsElements(keys, withPair))
                    return false;
    }
    return true;
}

// Whether a new table keys text as the collator orders it: short texts of
// the table's characters sorted by both, and every pair the table reads as
// one before each character and context.
bool agreesWithCollator(UCollator *collator, CollationElementKeys &keys, ContractionsAndContexts strings)
{
    auto &[pairs, contexts] = strings;
    contexts.removeIf([](const std::u16string &text) { return !allInTable(text); });
    pairs.removeIf([](const std::u16string &text) { return text.size() != 2 || !allInTable(text); });
    return ordersAsCollator(collator, keys, textsToCheck(contexts)) && keysPairsAsElements(keys, pairs, contexts);
}

bool attributeIsOn(const UCollator *collator, UColAttribute attribute)
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_getAttribute(collator, attribute, &status) == UCOL_ON;
}

bool reordersScripts(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_getReorderCodes(collator, nullptr, 0, &status) != 0;
}

} // namespace

CollationElementKeys::CollationElementKeys(UCollator *collator, std::shared_ptr<const CollationElementTable> table)
    : m_table(std::move(table))
{
    UErrorCode status = U_ZERO_ERROR;
    m_elements = ucol_openElements(collator, nullptr, 0, &status);
}

CollationElementKeys::~CollationElementKeys()
{
    ucol_closeElements(m_elements);
}

std::unique_ptr<CollationElementKeys> CollationElementKeys::make(UCollator *collator, const QByteArray &language)
{
    if (attributeIsOn(collator, UCOL_FRENCH_COLLATION) || reordersScripts(collator))
        return nullptr;
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const CollationElementTable>> made;
    const QMutexLocker lock(&mutex);
    auto found = made.constFind(language);
    if (found == made.cend()) {
        std::unique_ptr<CollationElementKeys> trial(new CollationElementKeys(collator, nullptr));
        const ContractionsAndContexts strings = contractionsAndContexts(collator);
        trial->m_table = CollationElementTable::make(strings, trial->m_elements);
        found = made.insert(language, agreesWithCollator(collator, *trial, strings) ? trial->m_table : nullptr);
    }
    if (!*found)
        return nullptr;
    return std::unique_ptr<CollationElementKeys>(new CollationElementKeys(collator, *found));
}

void CollationElementKeys::appendKey(QByteArrayView utf8, QByteArray &key)
{
    if (appendTableKey(utf8, key))
        return;
    m_utf16.resize(utf8.size());
    const QChar *end = readStoredText(utf8, m_utf16.data());
    appendCollatorKey(QStringView(m_utf16.constData(), end), key);
}

namespace {

// The next character of UTF-8 text if the table holds it (one or two bytes),
// else Outside; `next` moves past it.
char32_t nextInTable(const uchar *&next, const uchar *end)
{
    const uchar lead = *next;
    if (lead < 0x80) {
        ++next;
        return lead;
    }
    if ((lead & 0xe0) != 0xc0 || end - next < 2 || (next[1] & 0xc0) != 0x80)
        return Outside;
    const char32_t c = char32_t(lead & 0x1f) << 6 | (next[1] & 0x3f);
    if (c < 0x80 || c >= TableSize)
        return Outside; // an overlong form is malformed
    next += 2;
    return c;
}

char *copyBytes(char *to, const char *from, int count)
{
    for (int i = 0; i < count; ++i)
        *to++ = from[i];
    return to;
}

} // namespace

// Writes the key from the table while every character is one the table
// holds: primaries straight into the key, secondaries aside until the end,
// each in room for the longest weights of every character. A long text (a
// note of some hundred kilobytes) is left to the collator, whose key grows
// only as it needs.
bool CollationElementKeys::appendTableKey(QByteArrayView utf8, QByteArray &key)
{
    constexpr qsizetype LongText = 64 * 1024;
    if (utf8.size() > LongText)
        return false;
    const CollationElementTable &table = *m_table;
    const auto *next = reinterpret_cast<const uchar *>(utf8.data());
    const uchar *end = next + utf8.size();
    const qsizetype start = key.size();
    key.resize(start + utf8.size() * table.mostPrimaryBytes() + 1);
    m_secondaries.resize(utf8.size() * table.mostSecondaryBytes());
    char *primaries = key.data() + start;
    char *secondaries = m_secondaries.data();
    const char *pool = table.pool();
    while (next < end) {
        const char32_t c = nextInTable(next, end);
        if (c == Outside)
            break;
        const Weights *weights = &table.single(c);
        if (table.startsPair(c) && next < end) {
            const uchar *afterPair = next;
            const char32_t second = nextInTable(afterPair, end);
            if (const auto *pair = second == Outside ? nullptr : table.pair(c, second)) {
                if (pair->first == Pair::AskCollator)
                    break;
                weights = &pair->second;
                next = afterPair;
                // The pair's last letter may be the context of the next
                // character ("ll·" in Welsh), which the collator weighs.
                if (const uchar *ahead = next; next < end) {
                    const char32_t following = nextInTable(ahead, end);
                    if (following != Outside && table.hasContext(following))
                        break;
                }
            }
        }
        primaries = copyBytes(primaries, pool + weights->offset, weights->primaries);
        secondaries = copyBytes(secondaries, pool + weights->offset + weights->primaries, weights->secondaries);
    }
    if (next < end) {
        key.resize(start);
        return false;
    }
    *primaries++ = LevelSeparator;
    key.resize(primaries - key.constData());
    key.append(m_secondaries.constData(), secondaries - m_secondaries.constData());
    return true;
}

void CollationElementKeys::appendCollatorKey(QStringView text, QByteArray &key)
{
    m_secondaries.resize(0);
    appendElementWeights(m_elements, text.utf16(), int(text.size()), key, m_secondaries);
    key.append(LevelSeparator);
    key.append(m_secondaries);
}
