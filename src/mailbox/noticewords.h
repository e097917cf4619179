#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>

// The tools every reading of a notice's words shares: a case-insensitive
// pattern, a quick test for any of a few words before a long pattern, and
// the test for a status's class digit before its pattern.

constexpr auto Insensitive = QRegularExpression::CaseInsensitiveOption;

inline QRegularExpression insensitive(const QString &pattern)
{
    return QRegularExpression(pattern, Insensitive);
}

inline bool holds(const QRegularExpression &words, QStringView text)
{
    return words.match(text).hasMatch();
}

// Words looked for in a text in one pass, in any case as a case-insensitive
// pattern reads them: a quick test before a long pattern each of whose
// matches holds one of the words, so that a text without them is not read
// by the pattern at every place. A place is tried only where its first two
// characters may begin one of the words (of ASCII), or its first character
// may (beyond ASCII), which most places of a text do not.
class AnyWord
{
  public:
    AnyWord(std::initializer_list<const char16_t *> words)
    {
        for (const char16_t *word : words) {
            const QString foldedWord = QString::fromUtf16(word).toCaseFolded();
            const char16_t first = foldedWord.front().unicode();
            for (const char16_t unit : unitsFoldedTo(first))
                m_otherPlaces.set(unit);
            if (first >= Ascii) {
                m_other << foldedWord;
                m_otherPlaces.set(first);
                continue;
            }
            m_ascii[first] << foldedWord;
            for (char16_t c = 0; c < Ascii; ++c)
                for (char16_t next = 0; next <= Ascii && folded(c) == first; ++next)
                    m_places[placeOf(c, next)] = m_places[placeOf(c, next)] || foldedWord.size() == 1 ||
                                                 next == Ascii || folded(next) == foldedWord[1].unicode();
        }
    }

    // The words of all of them.
    AnyWord(std::initializer_list<const AnyWord *> parts)
    {
        for (const AnyWord *part : parts) {
            for (char16_t first = 0; first < Ascii; ++first)
                m_ascii[first] += part->m_ascii[first];
            m_other += part->m_other;
            m_otherPlaces |= part->m_otherPlaces;
            for (qsizetype place = 0; place < Places; ++place)
                m_places[place] = m_places[place] || part->m_places[place];
        }
    }

    bool in(QStringView text) const
    {
        const char16_t *units = text.utf16();
        const qsizetype size = text.size();
        for (qsizetype at = 0; at < size; ++at) {
            const char16_t c = units[at];
            if (c < Ascii ? !m_places[placeOf(c, at + 1 < size ? units[at + 1] : u'\0')] : !m_otherPlaces[c])
                continue;
            const char16_t first = folded(c);
            const QStringList &words = first < Ascii ? m_ascii[first] : m_other;
            if (std::any_of(words.cbegin(), words.cend(),
                            [&](const QString &word) { return startsAt(text, at, word); }))
                return true;
        }
        return false;
    }

  private:
    static constexpr char16_t Ascii = 128;
    // An ASCII character as written and the one after it, any beyond ASCII
    // taken as one, and none (the text's end) as a NUL.
    static constexpr qsizetype Places = Ascii * (Ascii + 1);
    static qsizetype placeOf(char16_t c, char16_t next) { return c * (Ascii + 1) + std::min(next, Ascii); }

    // A unit case-folded: the words are of the basic plane, where a unit
    // is a character.
    static char16_t folded(char16_t c)
    {
        if (c < Ascii)
            return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        return char16_t(QChar::toCaseFolded(char32_t(c)));
    }

    // The units beyond ASCII that fold to `folded` other than itself ("K",
    // the Kelvin sign, to "k").
    static QList<char16_t> unitsFoldedTo(char16_t folded)
    {
        static const QHash<char16_t, QList<char16_t>> Unfolded = [] {
            QHash<char16_t, QList<char16_t>> unfolded;
            for (char32_t c = Ascii; c < OtherPlaces; ++c)
                if (const char16_t f = AnyWord::folded(char16_t(c)); f != c)
                    unfolded[f] << char16_t(c);
            return unfolded;
        }();
        return Unfolded.value(folded);
    }

    static bool startsAt(QStringView text, qsizetype at, const QString &word)
    {
        if (text.size() - at < word.size())
            return false;
        for (qsizetype n = 0; n < word.size(); ++n)
            if (folded(text[at + n].unicode()) != word[n].unicode())
                return false;
        return true;
    }

    std::array<QStringList, Ascii> m_ascii;
    QStringList m_other;
    // The units beyond ASCII that may begin one of the words of m_other.
    static constexpr char32_t OtherPlaces = 0x10000;
    std::bitset<OtherPlaces> m_otherPlaces;
    // Where a word of ASCII may begin, by the character there as written
    // and the next: after one beyond ASCII it is always tried.
    std::array<bool, Places> m_places{};
};

inline bool isClassDigit(QChar c)
{
    return c == QLatin1Char('2') || c == QLatin1Char('4') || c == QLatin1Char('5');
}

// Whether a text holds a class digit that `isDigit` takes and the full
// stop after it ("5."), which every status of the class holds: a text
// without them is not read by a status pattern.
template <typename IsDigit> bool holdsClassAndStop(QStringView text, IsDigit isDigit)
{
    for (qsizetype stop = text.indexOf(QLatin1Char('.'), 1); stop != -1;
         stop = text.indexOf(QLatin1Char('.'), stop + 1))
        if (isDigit(text[stop - 1]))
            return true;
    return false;
}
