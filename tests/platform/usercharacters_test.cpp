#include "platform/usercharacters.h"

#include "icucharacters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QList<qsizetype> ends(QStringView text)
{
    UserCharacters characters;
    characters.reset(text);
    QList<qsizetype> found;
    for (qsizetype end = characters.next(); end >= 0; end = characters.next())
        found << end;
    return found;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Characters end where ICU's rules end them, on the texts another splitter
// reads otherwise (an emoji after Thai, Devanagari, Tamil, Khmer or Myanmar
// text, even across a blank; the clusters of those scripts) and on the
// edges of the quick reading of plain text (a CR LF, a joiner or accent
// after a plain letter, a flag, a pictograph joined to another).
TEST(UserCharacters, EndWhereIcuEndsThem)
{
    const QString cases[] = {
        text("\xE0\xB8\x81\xE0\xB8\xB3\xF0\x9F\x98\x80"),             // Thai กำ, 😀
        text("\xE0\xB8\x81\xE0\xB8\xB3 \xF0\x9F\x98\x80x"),           // across a blank
        text("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xF0\x9F\x91\x8D"), // Devanagari क्ष, 👍
        text("\xE0\xAE\xA8\xE0\xAE\xBF\xF0\x9F\x98\x80"),             // Tamil நி, 😀
        text("\xE1\x9E\x80\xE1\x9F\x92\xE1\x9E\x9A\xF0\x9F\x98\x80"), // Khmer ក្រ, 😀
        text("\xE1\x80\x80\xE1\x80\xBB\xE1\x80\xAC\xF0\x9F\x98\x80"), // Myanmar ကျာ, 😀
        text("\xE0\xB6\x9A\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB"),     // Sinhala ක්‍ර
        text("\xE0\xA8\x95\xE0\xA9\x8D\xE0\xA8\xB0\xE0\xA8\xBF"),     // Gurmukhi ਕ੍ਰਿ
        text("a\r\nb\rc\nd"),
        text("e\xCC\x81x\xCC\xA3\xCC\x81"),                                               // accents after plain letters
        text("\xC2\xA9\xE2\x80\x8D\xC2\xAE"),                                             // © ZWJ ®
        text("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"), // a family
        text("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"),                                         // 👍 with a skin tone
        text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB"),                         // a flag and half of one
        text("\xE2\x9D\xA4\xEF\xB8\x8F"),                                                 // ❤ with VS16
        text("\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"),                                     // Hangul jamo
        text("\xEF\xBB\xBFPell \xE2\x80\x8B"
             "x"),                     // U+FEFF, U+200B
        QString(QChar(0xD83D)) + "ab", // half a pair
        {},
    };
    for (const QString &c : cases)
        EXPECT_EQ(ends(c), icuCharacterEnds(c)) << c.toStdString();
}

TEST(UserCharacters, EndWhereIcuEndsThemInMixedText)
{
    int differ = 0;
    for (const QString &c : mixedScriptTexts(3000, 12, 85))
        differ += ends(c) != icuCharacterEnds(c);
    EXPECT_EQ(differ, 0);
}

TEST(UserCharacters, CountAndCutWholeCharacters)
{
    const QString smile = text("\xF0\x9F\x98\x80");
    const QString thai = text("\xE0\xB8\x81\xE0\xB8\xB3"); // one character, two code points
    const QString three = thai + smile + "a";
    EXPECT_EQ(userCharacterCount(three), 3);
    EXPECT_EQ(userCharacterCount(QString()), 0);
    EXPECT_EQ(userCharactersLength(three, 2), 4);
    EXPECT_EQ(userCharactersLength(thai, 5), 2);
    EXPECT_EQ(userCharactersLeft(thai.repeated(3) + smile.repeated(3), 4), thai.repeated(3) + smile);
}

// The end of the first N characters, or the text's end where it holds
// fewer, however many units each takes; within a room of units, the last
// whole character that ends inside it.
TEST(UserCharacters, TheCutEndsAfterWholeCharactersOrAtTheTextsEnd)
{
    const QString smile = text("\xF0\x9F\x98\x80");
    const QString thai = text("\xE0\xB8\x81\xE0\xB8\xB3");           // one character, two units
    const QString qi = text("\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\xBF"); // क़ि: one character, three units
    constexpr qsizetype Whole = std::numeric_limits<qsizetype>::max();
    const struct
    {
        const char *name;
        QString text;
        qsizetype count;
        qsizetype room;
        qsizetype end;
    } cases[] = {
        {"3 characters of 5 units, 4 asked", thai + smile + "a", 4, Whole, 5},
        {"200 Devanagari characters of 600 units, 254 asked", qi.repeated(200), 254, Whole, 600},
        {"130 emoji, 254 asked", smile.repeated(130), 254, Whole, 260},
        {"cut after the second", thai + smile + "a", 2, Whole, 4},
        {"none asked", smile, 0, Whole, 0},
        {"an empty text", {}, 3, Whole, 0},
        {"a room inside the second emoji", smile.repeated(3), 3, 3, 2},
        {"a room inside the first", qi.repeated(2), 2, 2, 0},
        {"a room past the text", smile.repeated(2), 5, 100, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userCharactersLength(c.text, c.count, c.room), c.end);
    }
}
