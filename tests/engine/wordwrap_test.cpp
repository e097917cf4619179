/*
 * Tests WordWrap against a table of texts and widths with exact expected output, then checks
 * properties over longer input: no wrapped line exceeds the width, wrapping only adds or moves
 * breaks and blanks, and a UTF-16 surrogate pair is never cut. WrapTextPart is tested on MIME
 * text, where only the body of the text/plain part is wrapped and any other part is left as given.
 */
#include "engine/wordwrap.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One table row: a name for test listings, the input text, the width, and the exact text WordWrap
// must return.
struct WrapCase
{
    const char *name;
    QString text;
    int width;
    QString wrapped;
};

// Test names and listings show the case's name, not its bytes.
void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrapCases : public ::testing::TestWithParam<WrapCase>
{
};

// Each row runs as its own test, named by the row's name through the lambda at the end of the
// instantiation.
TEST_P(WrapCases, WrapsAsTheEngineDoes)
{
    EXPECT_EQ(WordWrap(GetParam().text, GetParam().width), GetParam().wrapped);
}

// Every wrapped result here ends in two CR LF pairs except LastOfTwoBreaksInAPiece, which ends in
// one; width 0 and a text no longer than the width come back exactly as given.
INSTANTIATE_TEST_SUITE_P(
    Table, WrapCases,
    ::testing::Values(
        // 43 characters of words at width 20: each line but the last ends in a blank.
        WrapCase{"WordsAtWidth20", "The quick brown fox jumps over the lazy dog", 20,
                 "The quick brown fox \r\njumps over the lazy \r\ndog\r\n\r\n"},
        WrapCase{"LongWordCutHard", "abcdefghijKLMNOPQRST", 10, "abcdefghij\r\nKLMNOPQRST\r\n\r\n"},
        // The line feed of a kept line break begins the next piece and counts toward its width.
        WrapCase{"KeptBreakCountsTowardNextLine", "short\r\nabcdefghij", 8, "short\r\nabcdefg\r\nhij\r\n\r\n"},
        // Only CR LF is a line break, and only inside a piece; of two, the last counts.
        WrapCase{"LoneLineFeedIsNoBreak", "ab\ncd ef gh", 5, "ab\ncd\r\n ef \r\ngh\r\n\r\n"},
        WrapCase{"BreakAcrossTwoPieces", "abcd\r\nefgh ij", 5, "abcd\r\r\n\nefgh\r\n \r\nij\r\n\r\n"},
        WrapCase{"LastOfTwoBreaksInAPiece", "a\r\nb\r\ncdefgh", 6, "a\r\nb\r\ncdefg\r\nh\r\n"},
        WrapCase{"WidthZeroUnchanged", "a b c d e f", 0, "a b c d e f"},
        WrapCase{"ShorterThanWidthUnchanged", "tiny", 20, "tiny"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WordWrap, NoLineIsLongerThanTheWidth)
{
    const QString text = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                         "incididunt ut labore\r\net dolore magna aliqua. Ut enim ad minim veniam, quis nostrud";
    for (const int width : {10, 20, 33, 76}) {
        const QString wrapped = WordWrap(text, width);
        // Split on CR LF, each piece must fit, so lone line feeds inside a piece count toward its
        // length.
        for (const QString &line : wrapped.split("\r\n"))
            EXPECT_LE(line.size(), width) << width;
        // With breaks, line feeds and blanks removed from both sides the texts must match, so
        // wrapping never drops or reorders any other character.
        EXPECT_EQ(QString(wrapped).remove("\r\n").remove("\n").remove(" "), QString(text).remove("\r\n").remove(" "));
    }
}

// An emoji is two UTF-16 halves: a cut between them would leave two lone
// halves, which no encoding can carry.
TEST(WordWrap, NeverSplitsASurrogatePair)
{
    // These four UTF-8 bytes form one code point outside the basic plane, so the QString holds it
    // as two UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The cases put a pair exactly across the width boundary: 75 letters then the pair at width
    // 76, and runs of pairs at widths 1 to 4.
    const struct
    {
        QString text;
        int width;
    } cases[] = {
        {QString(75, 'a') + emoji + "bcd", 76},
        {QString(75, 'a') + emoji + emoji + emoji + "end", 76},
        {emoji + emoji + emoji, 1},
        {emoji + emoji + emoji, 2},
        {emoji + emoji + emoji, 3},
        {"x" + emoji + emoji + emoji + "y", 4},
    };
    for (const auto &c : cases) {
        const QString wrapped = WordWrap(c.text, c.width);
        // Removing CR LF gives back the input, so here wrapping inserts breaks only and moves no
        // character.
        EXPECT_EQ(QString(wrapped).remove("\r\n"), c.text) << c.width;
        for (const QString &line : wrapped.split("\r\n")) {
            EXPECT_FALSE(!line.isEmpty() && line.front().isLowSurrogate()) << c.width;
            EXPECT_FALSE(!line.isEmpty() && line.back().isHighSurrogate()) << c.width;
            // A width of 1 still allows lines of 2, since a pair is kept whole rather than split
            // to fit.
            EXPECT_LE(line.size(), std::max(c.width, 2)) << c.width;
        }
    }
}

// A multipart/alternative text with one long line in the plain part and the same line wrapped in a
// paragraph in the HTML part.
TEST(WrapTextPart, WrapsOnlyThePlainTextOfAnAlternative)
{
    const QString longLine = "one two three four five six seven eight nine ten";
    const QString html = "<p>" + longLine + "</p>";
    QString mime =
        "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"QVXAlternativeMessage\"\r\n\r\n"
        "--QVXAlternativeMessage\r\nContent-Type: text/plain\r\n\r\n" +
        longLine + "\r\n\r\n\r\n--QVXAlternativeMessage\r\nContent-Type: text/html\r\n\r\n" + html +
        "\r\n--QVXAlternativeMessage--\r\n";
    WrapTextPart(mime, 2, 20, false);
    // The plain line is wrapped at 20 with each cut line ending in a blank, and extra CR LF pairs
    // now stand before the next delimiter.
    EXPECT_TRUE(mime.contains("Content-Type: text/plain\r\n\r\none two three four \r\nfive six seven \r\n"
                              "eight nine ten\r\n\r\n\r\n\r\n--QVXAlternativeMessage\r\n"));
    // The HTML part, although longer than 20, is left exactly as it was.
    EXPECT_TRUE(mime.contains("\r\n--QVXAlternativeMessage\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n"));
}

TEST(WrapTextPart, WrapsUpToTheFinalLineBreakWithoutDelimiter)
{
    // With no delimiter after the plain part, wrapping runs up to the last line break and the
    // result gains one more CR LF.
    QString mime = "Content-Type: text/plain\r\n\r\naaaa bbbb cccc\r\n\r\n";
    WrapTextPart(mime, 0, 10, false);
    EXPECT_EQ(mime, "Content-Type: text/plain\r\n\r\naaaa bbbb \r\ncccc\r\n\r\n\r\n");
    // Without a text/plain part nothing is wrapped, even a line longer than the width.
    QString noPlain = "Content-Type: text/html\r\n\r\naaaa bbbb cccc dddd\r\n";
    WrapTextPart(noPlain, 1, 10, false);
    EXPECT_EQ(noPlain, "Content-Type: text/html\r\n\r\naaaa bbbb cccc dddd\r\n");
}

} // namespace
