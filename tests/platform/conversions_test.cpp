#include "platform/conversions.h"

#include "platform/vberror.h"
#include "support/errornumber.h"

#include <QTimeZone>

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

// The text a signal handler writes is the one formatGeneralDate gives for the
// same local moment: around midnight and noon, leap days, century years, and
// offsets that move the local day away from UTC's.
TEST(Conversions, TheAllocationFreeGeneralDateMatchesTheQtOne)
{
    struct Case
    {
        QDate date;
        QTime time;
        int offsetHours;
    };
    const Case cases[] = {
        {{1970, 1, 1}, {0, 0}, 0},        {{1970, 1, 1}, {9, 0, 1}, 9},     {{2026, 12, 5}, {13, 5, 9}, 1},
        {{2026, 12, 14}, {0, 0, 1}, -5},  {{2026, 12, 31}, {23, 59, 59}, 14}, {{2026, 6, 30}, {12, 0}, -10},
        {{2026, 6, 30}, {11, 59, 59}, 2}, {{2024, 2, 29}, {0, 0}, -3},      {{2000, 2, 29}, {18, 30, 5}, 0},
        {{2100, 3, 1}, {0, 59, 0}, 5},    {{2038, 1, 19}, {3, 14, 8}, 0},   {{2026, 3, 1}, {12, 0, 1}, -8},
    };
    for (const Case &c : cases) {
        const QDateTime moment(c.date, c.time, QTimeZone(c.offsetHours * 3600));
        char text[32];
        const std::size_t length = formatGeneralDate(moment.toSecsSinceEpoch(), c.offsetHours * 3600, text);
        EXPECT_EQ(QString::fromLatin1(text, qsizetype(length)), formatGeneralDate(moment))
            << moment.toString(Qt::ISODate).toStdString();
    }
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
