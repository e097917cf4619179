#include "platform/conversions.h"

#include "platform/vberror.h"
#include "support/errornumber.h"

#include <gtest/gtest.h>

namespace {

TEST(Conversions, CStrShowsNumbersAsVbDoes)
{
    struct Case
    {
        QVariant value;
        const char *expected;
    };
    const Case cases[] = {
        {5, "5"},
        {-12.5, "-12.5"},
        {0.5, "0.5"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},
        {QVariant(1.1f), "1.1"},
        {QVariant(1234567.0f), "1234567"},
        {QVariant(12345678.0f), "1.234568E+07"},
        {true, "True"},
        {false, "False"},
        {QString("text"), "text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CStr(c.value), QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
}

TEST(Conversions, DatesUseFixedEnglishForms)
{
    const QDateTime afternoon(QDate(2026, 12, 5), QTime(13, 5, 9));
    EXPECT_EQ(formatGeneralDate(afternoon), QStringLiteral("12/5/2026 1:05:09 PM"));
    EXPECT_EQ(formatGeneralDate(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), QStringLiteral("1/2/2026"));
    EXPECT_EQ(formatGeneralDate(QDateTime(QDate(1899, 12, 30), QTime(0, 30))), QStringLiteral("12:30:00 AM"));
    EXPECT_EQ(formatMediumDate(QDate(2026, 12, 5)), QStringLiteral("05-Dec-26"));
    EXPECT_EQ(CStr(afternoon), QStringLiteral("12/5/2026 1:05:09 PM"));
    EXPECT_EQ(CStr(QDate(2026, 3, 4)), QStringLiteral("3/4/2026"));
}

TEST(Conversions, CLngRoundsHalvesToEven)
{
    struct Case
    {
        QVariant value;
        qint32 expected;
    };
    const Case cases[] = {
        {12.5, 12},
        {13.5, 14},
        {-2.5, -2},
        {2.6, 3},
        {QString(" 42 "), 42},
        {QString("12.5"), 12},
        {QString("1,000"), 1000},
        {true, -1},
        {2147483647.0, 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CLng(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(Conversions, BadValuesRaiseVbErrors)
{
    EXPECT_EQ(errorNumberOf([] { CLng(QString("abc")); }), VbErr::TypeMismatch);
    EXPECT_EQ(errorNumberOf([] { CLng(QString("")); }), VbErr::TypeMismatch);
    EXPECT_EQ(errorNumberOf([] { CLng(2147483648.0); }), VbErr::Overflow);
    EXPECT_EQ(errorNumberOf([] { CInt(32768); }), VbErr::Overflow);
    EXPECT_EQ(errorNumberOf([] { CStr(QVariant()); }), VbErr::InvalidUseOfNull);
    EXPECT_EQ(CInt(QString("-32768")), -32768);
}

TEST(Conversions, CBoolTakesWordsAndNumbers)
{
    EXPECT_TRUE(CBool(QString("True")));
    EXPECT_FALSE(CBool(QString("false")));
    EXPECT_TRUE(CBool(QString("-1")));
    EXPECT_FALSE(CBool(0));
    EXPECT_EQ(errorNumberOf([] { CBool(QString("yes")); }), VbErr::TypeMismatch);
}

} // namespace
