#include "common/stringfunctions.h"

#include "platform/vberror.h"

#include <gtest/gtest.h>

namespace {

using SF = StringFunctionsObject;

TEST(NullSafeFields, NullGivesEmptyOrZero)
{
    EXPECT_EQ(NullToString(QVariant()), QString());
    EXPECT_EQ(NullToString(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(NullToString(5), QStringLiteral("5"));
    EXPECT_EQ(NullToLong(QVariant()), 0);
    EXPECT_EQ(NullToLong(12.5), 12);
    EXPECT_EQ(NullToLong(13.5), 14);
    EXPECT_THROW(NullToLong(QString("x")), VbError);
}

TEST(StringFunctions, FileNameFromPath)
{
    EXPECT_EQ(FileNameFromPath("/home/u/Attach/report.pdf"), QStringLiteral("report.pdf"));
    EXPECT_EQ(FileNameFromPath("report.pdf"), QStringLiteral("report.pdf"));
}

TEST(StringFunctions, ReplaceString)
{
    struct Case
    {
        const char *txt, *srch, *rp, *expected;
    };
    const Case cases[] = {
        {"a--b", "--", "-", "a-b"}, {"ab", "xyz", "q", "ab"}, {"a\"b\"c", "\"", "", "abc"},
        {"aaa", "aa", "b", "ba"},   {"abc", "", "x", "abc"},  {"", "a", "b", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SF::replaceString(c.txt, c.srch, c.rp), QString::fromLatin1(c.expected)) << c.txt;
    const QString longText(70000, QLatin1Char('x'));
    EXPECT_EQ(SF::replaceString(longText + "y", "y", "z"), longText + "z");
}

TEST(StringFunctions, LineEnds)
{
    EXPECT_EQ(SF::szTrimCRLF("a\r\n\r\n"), QStringLiteral("a\r\n"));
    EXPECT_EQ(SF::szTrimCRLF("a\n"), QStringLiteral("a"));
    EXPECT_EQ(SF::szTrimCRLF("\r\na"), QStringLiteral("\r\na"));
    EXPECT_EQ(SF::szTrimCRLF(""), QString());
}

TEST(StringFunctions, TrimsAndChecks)
{
    EXPECT_EQ(trimBlanks("  a\t "), QStringLiteral("a\t"));
    struct Case
    {
        const char *text;
        bool expected;
    };
    const Case cases[] = {{"42", true},   {" 12.7 ", true},      {"", false},
                          {"abc", false}, {"2147483648", false}, {"-2147483648", true}};
    for (const Case &c : cases)
        EXPECT_EQ(SF::isLong(c.text), c.expected) << c.text;
}

} // namespace

// The quick search finds what Qt's case-insensitive search finds.
TEST(StringFunctions, IndexOfNoCaseFindsAsQtDoes)
{
    const struct
    {
        QString text;
        QString needle;
        qsizetype from;
    } cases[] = {
        {"<html><Body class=x>", "<BODY", 0},
        {"<b>bold</b><bOdY>", "<body", 1},
        {"Content-Type: TEXT/plain\r\n\r\nHi", "content-type: text/plain\r\n\r\n", 0},
        {"cCc", "cc", 1},
        {"abc", "abcd", 0},
        {"abc", "", 2},
        {"abc", "c", 5},
        {"no match here", "<body", 0},
        {"STRASSE straße", "straße", 0},
        {"--qvxmixedmessage and --QVXMixedMessage", "--QVXMixedMessage", 3},
        {"a s\u212Ay", "sky", 0},   // a Kelvin sign past the first letter folds to k
        {"t\u017Ft tst", "tst", 0}, // so does a long s to s
        {"Stra\u00DFe", "sTRA\u00DFE", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indexOfNoCase(c.text, c.needle, c.from), c.text.indexOf(c.needle, c.from, Qt::CaseInsensitive))
            << c.text.toStdString() << " / " << c.needle.toStdString();
}
