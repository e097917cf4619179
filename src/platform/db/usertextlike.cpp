#include "platform/db/usertextlike.h"

#include "platform/db/collationelementkeys.h"
#include "platform/db/storedtext.h"
#include "platform/db/usertextorder.h"
#include "platform/usercharacters.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QVarLengthArray>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The weights of some text at the order's strength: its collation elements'
// primary weights, in order, and their secondary weights, each without the
// zeros. Two texts are equal in the order exactly when both lists are.
struct Weights
{
    QVarLengthArray<quint32, 8> primaries;
    QVarLengthArray<quint32, 8> secondaries;

    bool isEmpty() const { return primaries.isEmpty() && secondaries.isEmpty(); }
    void append(const Weights &more)
    {
        primaries.append(more.primaries.constData(), more.primaries.size());
        secondaries.append(more.secondaries.constData(), more.secondaries.size());
    }
};

// Where a character's weights lie in a pool: its primaries, then its
// secondaries.
struct PooledWeights
{
    static constexpr quint32 Unknown = ~quint32(0);
    quint32 offset = Unknown;
    quint16 primaries = 0;
    quint16 secondaries = 0;

    bool isEmpty() const { return primaries == 0 && secondaries == 0; }
};

struct U16Hash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};

// The weights of the characters a connection's Like has met. The
// characters of names repeat, and finding one's weights is far cheaper than
// asking the collator again: a character of one UTF-16 unit is found in a
// table by its unit, a longer one (an accent apart from its letter, an
// emoji sequence) by its text.
class CharacterWeights
{
  public:
    explicit CharacterWeights(const UserCollator &collator)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_elements = ucol_openElements(collator.handle(), nullptr, 0, &status);
    }
    ~CharacterWeights() { ucol_closeElements(m_elements); }
    CharacterWeights(const CharacterWeights &) = delete;
    CharacterWeights &operator=(const CharacterWeights &) = delete;

    // A character's weights, valid until forget().
    PooledWeights of(QStringView character)
    {
        if (character.size() == 1) {
            const char16_t unit = character.front().unicode();
            auto &page = m_pages[unit >> 8];
            if (!page) {
                page = std::make_unique<Page>();
                page->fill(PooledWeights{});
            }
            PooledWeights &known = (*page)[unit & 0xff];
            if (known.offset == PooledWeights::Unknown)
                known = pooled(character);
            return known;
        }
        const std::u16string_view text(character.utf16(), size_t(character.size()));
        if (const auto known = m_longer.find(text); known != m_longer.end())
            return known->second;
        const PooledWeights weights = pooled(character);
        m_longer.emplace(std::u16string(text), weights);
        return weights;
    }

    const quint32 *primaries(const PooledWeights &weights) const { return m_pool.constData() + weights.offset; }
    const quint32 *secondaries(const PooledWeights &weights) const
    {
        return m_pool.constData() + weights.offset + weights.primaries;
    }

    // A text's weights, from its collation elements.
    Weights weigh(QStringView text)
    {
        Weights weights;
        forEachElement(m_elements, m_text.decomposed(text), [&](quint32 primary, quint32 secondary) {
            if (primary != 0)
                weights.primaries.append(primary);
            if (secondary != 0)
                weights.secondaries.append(secondary);
        });
        return weights;
    }

    // Lets go of what was kept once it passes a few megabytes: between two
    // values, never while one is matched.
    void trim()
    {
        if (m_pool.size() < KeptWeights)
            return;
        m_pool.clear();
        m_longer.clear();
        for (auto &page : m_pages)
            page.reset();
    }

  private:
    PooledWeights pooled(QStringView character)
    {
        const Weights weights = weigh(character);
        PooledWeights kept;
        kept.offset = quint32(m_pool.size());
        kept.primaries = quint16(std::min<qsizetype>(weights.primaries.size(), 0xffff));
        kept.secondaries = quint16(std::min<qsizetype>(weights.secondaries.size(), 0xffff));
        m_pool.append(weights.primaries.constData(), kept.primaries);
        m_pool.append(weights.secondaries.constData(), kept.secondaries);
        return kept;
    }

    static constexpr qsizetype KeptWeights = 1 << 20;
    using Page = std::array<PooledWeights, 256>;

    UCollationElements *m_elements = nullptr;
    CollatorText m_text;
    QVarLengthArray<quint32, 1024> m_pool;
    std::array<std::unique_ptr<Page>, 256> m_pages;
    std::unordered_map<std::u16string, PooledWeights, U16Hash, std::equal_to<>> m_longer;
};

// One item of a list in brackets: a character, or a range of them.
struct ListItem
{
    Weights character;
    QString first; // a range's ends, decomposed; empty for a character
    QString last;
};

// One place of a pattern: a stretch of literal characters, '?' (any one
// character), '*' (any run, none too), '#' (a digit) or a list.
struct LikePlace
{
    enum Kind { Literal, AnyOne, AnyRun, Digit, List } kind = Literal;
    Weights literal; // its characters' weights, one after another
    QString text;    // a literal stretch's characters
    Weights whole;   // the stretch's weights read as one text
    // A contraction of the order runs across the stretch's characters.
    bool contracts = false;
    QList<ListItem> items;
    bool negated = false;
};

struct LikePattern
{
    QList<LikePlace> places;
    // Printable ASCII the language weighs letter by letter, with no '#' or
    // list, is matched on the bytes of such a value: the weight of each of
    // its characters, AnyOne for '?' and AnyRun for '*'.
    QByteArray asciiWeights;
    static constexpr uchar AnyOne = 0;
    static constexpr uchar AnyRun = 0xff;

    // Only literal characters: = decides.
    bool wildcardFree() const
    {
        return places.isEmpty() || (places.size() == 1 && places.front().kind == LikePlace::Literal);
    }
    bool onlyRuns(qsizetype from = 0) const
    {
        return std::all_of(places.cbegin() + from, places.cend(),
                           [](const LikePlace &place) { return place.kind == LikePlace::AnyRun; });
    }
};

// A pattern's characters, as the value's are split.
struct PatternCharacters
{
    explicit PatternCharacters(const QString &text)
        : text(text)
    {
        UserCharacters walk;
        walk.reset(this->text);
        for (qsizetype end = walk.next(); end >= 0; end = walk.next())
            ends << end;
    }
    qsizetype size() const { return ends.size(); }
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : ends.at(i - 1);
        return QStringView(text).sliced(start, ends.at(i) - start);
    }
    // Where the list opened at `open` closes: the first "]" after at least
    // one character; -1 when none does, and the "[" stands for itself.
    qsizetype closingBracket(qsizetype open) const
    {
        for (qsizetype k = open + 2; k < size(); ++k)
            if (at(k) == u"]")
                return k;
        return -1;
    }

    QString text;
    QList<qsizetype> ends;
};

// Where a contraction of the order runs across two characters: the pairs
// of code points, one ending a character and the next beginning one, that
// follow each other in a contraction (a Thai nikhahit and sara aa, read as
// one with it; a Thai vowel written before its consonant). Where such a
// pair stands between two characters, the weights of the characters one by
// one may differ from those of their text, which = compares. The order's
// own marks (noncharacters) begin no text of a user. Only a few code points
// (Thai, Lao and Tai vowels written first, and their nikhahit) begin a pair,
// so most texts are passed over at one look at each unit.
class ContractionPairs
{
  public:
    using Joins = QVarLengthArray<qsizetype, 8>;

    explicit ContractionPairs(const UserCollator &collator)
        : m_firstUnits(0x10000, false)
    {
        UErrorCode status = U_ZERO_ERROR;
        USet *contractions = uset_openEmpty();
        ucol_getContractionsAndExpansions(collator.handle(), contractions, nullptr, false, &status);
        std::array<UChar, 64> text{};
        for (int32_t i = 0; U_SUCCESS(status) && i < uset_getItemCount(contractions); ++i) {
            UChar32 start = 0, end = 0;
            const int32_t length =
                uset_getItem(contractions, i, &start, &end, text.data(), int32_t(text.size()), &status);
            if (length <= 0 || length > int32_t(text.size())) {
                status = U_ZERO_ERROR;
                continue;
            }
            const QList<uint> points = QStringView(text.data(), length).toUcs4();
            if (u_hasBinaryProperty(UChar32(points.front()), UCHAR_NONCHARACTER_CODE_POINT))
                continue;
            for (qsizetype k = 1; k < points.size(); ++k)
                if (beginsCharacters(points[k]))
                    add(points[k - 1], points[k]);
        }
        uset_close(contractions);
    }

    // Where in the text a code point follows the one it makes a pair with:
    // the offsets of the seconds, in order.
    void findJoins(QStringView text, Joins &joins) const
    {
        joins.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit < m_lowestFirstUnit || !m_firstUnits[unit])
                continue;
            const qsizetype second = i + pointLength(text, i);
            if (second < text.size() && m_pairs.contains(key(pointAt(text, i), pointAt(text, second))))
                joins.append(second);
        }
    }
    // Whether such a pair stands between two characters of the text.
    bool joinsWithin(const QString &text) const
    {
        Joins joins;
        findJoins(text, joins);
        if (joins.isEmpty())
            return false;
        UserCharacters walk;
        walk.reset(text);
        for (qsizetype end = walk.next(); end >= 0; end = walk.next())
            if (std::find(joins.cbegin(), joins.cend(), end) != joins.cend())
                return true;
        return false;
    }

  private:
    static bool beginsCharacters(uint c)
    {
        const int kind = u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
        return kind != U_GCB_EXTEND && kind != U_GCB_ZWJ && kind != U_GCB_SPACING_MARK;
    }
    static quint64 key(uint first, uint second) { return quint64(first) << 32 | second; }
    static qsizetype pointLength(QStringView text, qsizetype i)
    {
        return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    }
    static uint pointAt(QStringView text, qsizetype i)
    {
        return pointLength(text, i) == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    }

    void add(uint first, uint second)
    {
        m_pairs.insert(key(first, second));
        // A first beyond the BMP is looked for by its leading surrogate.
        const char16_t unit = first < 0x10000 ? char16_t(first) : QChar::highSurrogate(first);
        m_firstUnits[unit] = true;
        m_lowestFirstUnit = std::min(m_lowestFirstUnit, unit);
    }

    QSet<quint64> m_pairs;
    std::vector<bool> m_firstUnits; // the UTF-16 units a first begins with
    char16_t m_lowestFirstUnit = 0xFFFF;
};

// One set of pairs per language for every connection: asking the collator
// for its contractions takes milliseconds, which a filter that opens its
// connection for one Like would pay again each time.
std::shared_ptr<const ContractionPairs> sharedPairsFor(const UserCollator &collator)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const ContractionPairs>> made;
    const QMutexLocker lock(&mutex);
    auto found = made.constFind(collator.language());
    if (found == made.cend())
        found = made.insert(collator.language(), std::make_shared<const ContractionPairs>(collator));
    return *found;
}

// Printable ASCII throughout, each byte weighed by the language: most
// values and patterns are.
bool isWeighedAscii(const AsciiWeights &weights, QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return weights[uchar(c)] != 0; });
}

// A value of `values` characters against a pattern of `places`: each place
// but '*' (isRun) takes one character, so a failure goes back to the last
// '*' only, which then takes one character more.
template <typename IsRun, typename Takes>
bool wildcardMatch(qsizetype values, qsizetype places, IsRun isRun, Takes takes)
{
    qsizetype vi = 0, pi = 0, star = -1, mark = 0;
    while (vi < values) {
        if (pi < places && isRun(pi)) {
            star = pi++;
            mark = vi;
        } else if (pi < places && takes(pi, vi)) {
            ++vi;
            ++pi;
        } else if (star >= 0) {
            pi = star + 1;
            vi = ++mark;
        } else {
            return false;
        }
    }
    while (pi < places && isRun(pi))
        ++pi;
    return pi == places;
}

} // namespace

class UserTextLike::Matcher
{
  public:
    Matcher()
        : m_weights(m_comparison.collator())
        , m_pairs(sharedPairsFor(m_comparison.collator()))
    {}

    bool matches(QByteArrayView value, QByteArrayView pattern)
    {
        const auto *valueBytes = reinterpret_cast<const uchar *>(value.data());
        const auto *patternBytes = reinterpret_cast<const uchar *>(pattern.data());
        const LikePattern &compiled = compile(pattern);
        if (!compiled.asciiWeights.isEmpty() && !value.isEmpty()) {
            const AsciiWeights &ascii = *m_comparison.asciiWeights();
            if (isWeighedAscii(ascii, value))
                return asciiMatch(ascii, value, compiled.asciiWeights);
        }
        // The empty text is no text: only '*' matches it, as = finds it
        // equal to no other, even one the order ignores whole.
        if (value.isEmpty())
            return compiled.onlyRuns();
        if (compiled.wildcardFree())
            return m_comparison.compare(valueBytes, int(value.size()), patternBytes, int(pattern.size())) == 0;
        m_weights.trim();
        m_value.read(value);
        m_pairs->findJoins(m_value.units(), m_valueJoins);
        return matchPlaces(compiled);
    }

  private:
    // Each byte a character, weighed by the language.
    static bool asciiMatch(const AsciiWeights &weights, QByteArrayView value, const QByteArray &pattern)
    {
        const auto *v = reinterpret_cast<const uchar *>(value.data());
        const auto *p = reinterpret_cast<const uchar *>(pattern.constData());
        return wildcardMatch(
            value.size(), pattern.size(), [&](qsizetype pi) { return p[pi] == LikePattern::AnyRun; },
            [&](qsizetype pi, qsizetype vi) { return p[pi] == LikePattern::AnyOne || p[pi] == weights[v[vi]]; });
    }

    // A value's characters with their weights, found as far as the match
    // asks: a pattern that fails on the first characters reads no more.
    // Characters the order ignores are left out.
    class ValueCharacters
    {
      public:
        explicit ValueCharacters(CharacterWeights &weights)
            : m_weights(weights)
        {}

        void read(QByteArrayView utf8)
        {
            m_units.resize(utf8.size());
            const QChar *end = readStoredText(utf8, m_units.data());
            m_units.resize(end - m_units.constData());
            m_walk.reset(QStringView(m_units.constData(), m_units.size()));
            m_characters.clear();
            m_start = 0;
            m_complete = false;
        }

        bool has(qsizetype i)
        {
            while (m_characters.size() <= i && !m_complete)
                readOne();
            return i < m_characters.size();
        }
        qsizetype size()
        {
            while (!m_complete)
                readOne();
            return m_characters.size();
        }
        const PooledWeights &weights(qsizetype i) const { return m_characters.at(i).weights; }
        QStringView text(qsizetype i) const
        {
            const Character &c = m_characters.at(i);
            return QStringView(m_units.constData() + c.start, c.end - c.start);
        }
        QStringView units() const { return QStringView(m_units.constData(), m_units.size()); }
        qsizetype start(qsizetype i) const { return m_characters.at(i).start; }
        // The text from character `first` to character `last`, both included.
        QStringView text(qsizetype first, qsizetype last) const
        {
            const qsizetype start = m_characters.at(first).start;
            return QStringView(m_units.constData() + start, m_characters.at(last).end - start);
        }

      private:
        struct Character
        {
            qsizetype start;
            qsizetype end;
            PooledWeights weights;
        };

        void readOne()
        {
            const qsizetype end = m_walk.next();
            if (end < 0) {
                m_complete = true;
                return;
            }
            const PooledWeights weights = m_weights.of(QStringView(m_units.constData() + m_start, end - m_start));
            if (!weights.isEmpty())
                m_characters.append({m_start, end, weights});
            m_start = end;
        }

        CharacterWeights &m_weights;
        QVarLengthArray<QChar, 256> m_units;
        UserCharacters m_walk;
        QVarLengthArray<Character, 64> m_characters;
        qsizetype m_start = 0;
        bool m_complete = true;
    };

    using Positions = QVarLengthArray<qsizetype, 64>;

    // The positions of the value each place can end at, place after place,
    // from the start: the value matches when its end is among the last.
    bool matchPlaces(const LikePattern &pattern)
    {
        Positions reach{0};
        for (qsizetype k = 0; k < pattern.places.size(); ++k) {
            const LikePlace &place = pattern.places.at(k);
            if (place.kind == LikePlace::AnyRun) {
                if (pattern.onlyRuns(k))
                    return true;
                const qsizetype first = reach.front();
                reach.clear();
                for (qsizetype p = first; p <= m_value.size(); ++p)
                    reach.append(p);
                continue;
            }
            Positions next;
            for (const qsizetype p : reach) {
                const qsizetype end = place.kind == LikePlace::Literal    ? literalEnd(place, p)
                                      : m_value.has(p) && takes(place, p) ? p + 1
                                                                          : -1;
                if (end >= 0 && (next.isEmpty() || next.back() != end))
                    next.append(end);
            }
            if (next.isEmpty())
                return false;
            reach = next;
        }
        return reach.back() == m_value.size();
    }

    // Where a stretch of literal characters ends when it starts at `p`, or
    // -1: the characters from there whose weights make the stretch's, one
    // character at a time; where a contraction of the order runs across
    // characters of the stretch or of the value (two spellings split into
    // characters otherwise), the characters whose text weighs as the
    // stretch's text does, as = weighs them.
    qsizetype literalEnd(const LikePlace &place, qsizetype p)
    {
        const qsizetype end = characterwiseEnd(place.literal, p);
        if (end >= 0 || (!place.contracts && m_valueJoins.isEmpty()))
            return end;
        // Each character the stretch takes weighs something or is a code
        // point of the stretch's text.
        const qsizetype most = place.whole.primaries.size() + place.whole.secondaries.size() + place.text.size();
        // Where none runs across the value's characters, their text weighs
        // as they do one by one, and only the stretch's whole weights are
        // left to try.
        if (!joinsWithin(p, most))
            return place.contracts ? characterwiseEnd(place.whole, p) : -1;
        for (qsizetype j = p; j < p + most && m_value.has(j); ++j) {
            const PooledWeights w = m_weights.of(m_value.text(p, j));
            if (sameWeights(w, place.whole))
                return j + 1;
        }
        return -1;
    }

    // Whether a contraction runs across two of the `count` characters from
    // `p` on.
    bool joinsWithin(qsizetype p, qsizetype count)
    {
        if (m_valueJoins.isEmpty())
            return false;
        for (qsizetype k = p + 1; k < p + count && m_value.has(k); ++k)
            if (std::find(m_valueJoins.cbegin(), m_valueJoins.cend(), m_value.start(k)) != m_valueJoins.cend())
                return true;
        return false;
    }

    qsizetype characterwiseEnd(const Weights &literal, qsizetype p)
    {
        qsizetype primaries = 0;
        qsizetype secondaries = 0;
        const auto done = [&] {
            return primaries == literal.primaries.size() && secondaries == literal.secondaries.size();
        };
        for (qsizetype j = p; !done(); ++j) {
            if (!m_value.has(j))
                return -1;
            const PooledWeights &w = m_value.weights(j);
            if (primaries + w.primaries > literal.primaries.size() ||
                secondaries + w.secondaries > literal.secondaries.size() ||
                !std::equal(literal.primaries.constData() + primaries,
                            literal.primaries.constData() + primaries + w.primaries, m_weights.primaries(w)) ||
                !std::equal(literal.secondaries.constData() + secondaries,
                            literal.secondaries.constData() + secondaries + w.secondaries, m_weights.secondaries(w)))
                return -1;
            primaries += w.primaries;
            secondaries += w.secondaries;
            if (done())
                return j + 1;
        }
        return p; // a stretch the order ignores whole takes no character
    }

    bool sameWeights(qsizetype i, const Weights &weights) const { return sameWeights(m_value.weights(i), weights); }
    bool sameWeights(const PooledWeights &w, const Weights &weights) const
    {
        return w.primaries == weights.primaries.size() && w.secondaries == weights.secondaries.size() &&
               std::equal(weights.primaries.cbegin(), weights.primaries.cend(), m_weights.primaries(w)) &&
               std::equal(weights.secondaries.cbegin(), weights.secondaries.cend(), m_weights.secondaries(w));
    }

    // Whether a place of one character takes the value's character i.
    bool takes(const LikePlace &place, qsizetype i)
    {
        switch (place.kind) {
        case LikePlace::AnyOne:
            return true;
        case LikePlace::Digit:
            return std::any_of(digits().cbegin(), digits().cend(),
                               [&](const Weights &digit) { return sameWeights(i, digit); });
        case LikePlace::List:
            return std::any_of(place.items.cbegin(), place.items.cend(),
                               [&](const ListItem &item) { return inItem(item, i); }) != place.negated;
        case LikePlace::Literal:
        case LikePlace::AnyRun:
            break;
        }
        return false;
    }

    bool inItem(const ListItem &item, qsizetype i)
    {
        if (item.first.isEmpty())
            return sameWeights(i, item.character);
        const QString character = m_text.decomposed(m_value.text(i)).toString();
        const UserCollator &order = m_comparison.collator();
        return order.compare(item.first, character) <= 0 && order.compare(character, item.last) <= 0;
    }

    // The weights of the digits 0 to 9, which '#' stands for: a character
    // the order finds equal to one (a fullwidth or Arabic-Indic digit) is a
    // digit too.
    const QList<Weights> &digits()
    {
        if (m_digits.isEmpty())
            for (char16_t digit = u'0'; digit <= u'9'; ++digit)
                m_digits.append(m_weights.weigh(QStringView(&digit, 1)));
        return m_digits;
    }

    // A criterion uses one pattern for every row: the last one is at hand,
    // the few before it are kept.
    const LikePattern &compile(QByteArrayView pattern)
    {
        if (m_last && m_lastText == pattern)
            return *m_last;
        const QByteArray key = QByteArray::fromRawData(pattern.data(), pattern.size());
        auto found = m_patterns.constFind(key);
        if (found == m_patterns.cend()) {
            if (m_patterns.size() > 64)
                m_patterns.clear();
            found = m_patterns.insert(QByteArray(pattern.data(), pattern.size()), parse(pattern));
        }
        m_lastText = found.key();
        m_last = &*found;
        return *m_last;
    }

    LikePattern parse(QByteArrayView bytes)
    {
        const PatternCharacters characters(storedText(bytes));
        LikePattern pattern;
        const AsciiWeights *ascii = m_comparison.asciiWeights();
        if (ascii && isWeighedAscii(*ascii, bytes) && !bytes.contains('#') && !bytes.contains('[')) {
            for (const char c : bytes)
                pattern.asciiWeights += char(c == '*'   ? LikePattern::AnyRun
                                             : c == '?' ? LikePattern::AnyOne
                                                        : (*ascii)[uchar(c)]);
        }
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const QStringView c = characters.at(i);
            LikePlace place;
            if (c == u"*") {
                place.kind = LikePlace::AnyRun;
            } else if (c == u"?") {
                place.kind = LikePlace::AnyOne;
            } else if (c == u"#") {
                place.kind = LikePlace::Digit;
            } else if (qsizetype close = -1; c == u"[" && (close = characters.closingBracket(i)) > i) {
                place = list(characters, i + 1, close);
                i = close;
            } else {
                place.literal = m_weights.weigh(c);
                place.text = c.toString();
                if (!pattern.places.isEmpty() && pattern.places.back().kind == LikePlace::Literal) {
                    pattern.places.back().literal.append(place.literal);
                    pattern.places.back().text += c;
                    continue;
                }
            }
            pattern.places << place;
        }
        for (LikePlace &place : pattern.places) {
            if (place.kind == LikePlace::Literal) {
                place.whole = m_weights.weigh(place.text);
                place.contracts = m_pairs->joinsWithin(place.text);
            }
        }
        return pattern;
    }

    // The list between brackets: "!" first negates one of two or more
    // characters, a "-" between two makes a range.
    LikePlace list(const PatternCharacters &characters, qsizetype begin, qsizetype end)
    {
        LikePlace list;
        list.kind = LikePlace::List;
        if (end - begin > 1 && characters.at(begin) == u"!") {
            list.negated = true;
            ++begin;
        }
        for (qsizetype k = begin; k < end; ++k) {
            if (characters.at(k) == u"-" && k > begin && k + 1 < end && list.items.back().first.isEmpty()) {
                ListItem &range = list.items.back();
                range.first = m_text.decomposed(characters.at(k - 1)).toString();
                range.last = m_text.decomposed(characters.at(++k)).toString();
                continue;
            }
            list.items.append({m_weights.weigh(characters.at(k)), {}, {}});
        }
        return list;
    }

    UserTextComparison m_comparison;
    CharacterWeights m_weights;
    std::shared_ptr<const ContractionPairs> m_pairs;
    ContractionPairs::Joins m_valueJoins; // where the value's pairs stand
    CollatorText m_text;
    ValueCharacters m_value{m_weights};
    QList<Weights> m_digits;
    QHash<QByteArray, LikePattern> m_patterns;
    QByteArray m_lastText;
    const LikePattern *m_last = nullptr;
};

UserTextLike::UserTextLike() = default;

UserTextLike::~UserTextLike() = default;

bool UserTextLike::matches(QByteArrayView value, QByteArrayView pattern)
{
    // Made at the first Like: most connections never run one, and the
    // collator's element walker costs milliseconds to open.
    if (!m_matcher)
        m_matcher = std::make_unique<Matcher>();
    return m_matcher->matches(value, pattern);
}
