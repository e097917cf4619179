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
    EXPECT_EQ(SF::szLFToCRLF(""), QStringLiteral("\r\n"));
    EXPECT_EQ(SF::szLFToCRLF("a\n"), QStringLiteral("a\r\n"));
    EXPECT_EQ(SF::szLFToCRLF("a\r"), QStringLiteral("a\r\n"));
    EXPECT_EQ(SF::szLFToCRLF("a\r\n"), QStringLiteral("a\r\n"));
    EXPECT_EQ(SF::szLFToCRLF("a\nb"), QStringLiteral("a\nb\r\n"));
}

TEST(StringFunctions, ParseString)
{
    EXPECT_EQ(SF::szParseString("a,b,c", ",", 2), QStringLiteral("b"));
    EXPECT_EQ(SF::szParseString("a,b,c", ",", 0), QStringLiteral("a"));
    EXPECT_EQ(SF::szParseString("a,b,c", ",", 4), QString());
    EXPECT_EQ(SF::szParseString("a::b", "::", 2), QStringLiteral(":b"));
    QStringList parts{"x"};
    SF::ParseToArray("a;b;c", ";", parts);
    EXPECT_EQ(parts, (QStringList{"x", "a", "b"}));
}

TEST(StringFunctions, StripHtml)
{
    EXPECT_EQ(SF::szStripHTML("<p>Hello<br>  World  <hr>end<b>"),
              QStringLiteral("\r\n\r\nHello\r\nWorld\r\n") + QString(50, '-') + QStringLiteral("\r\nend"));
    EXPECT_EQ(SF::szStripHTML("<P class=x>a</H2>b<i>c"), QStringLiteral("\r\n\r\na\r\n\r\nb"));
    EXPECT_EQ(SF::szStripHTML("no tags"), QString());
}

TEST(StringFunctions, TrimsAndChecks)
{
    EXPECT_EQ(SF::supertrim(QStringLiteral("\t a\r\nb ") + QChar(0)), QStringLiteral("a  b"));
    EXPECT_EQ(trimBlanks("  a\t "), QStringLiteral("a\t"));
    EXPECT_EQ(SF::fixDoubleQuotesInString("say \"hi\""), QStringLiteral("say \"\"hi\"\""));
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
