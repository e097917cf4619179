#include "engine/headerblock.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(DateHeader, ZoneInHoursAndMinutes)
{
    const struct
    {
        int seconds;
        const char *zone;
    } cases[] = {{0, "+0000"},     {3600, "+0100"},   {36000, "+1000"}, {39600, "+1100"},  {-18000, "-0500"},
                 {19800, "+0530"}, {-12600, "-0330"}, {20700, "+0545"}, {-43200, "-1200"}, {50400, "+1400"}};
    const QDate day(2026, 3, 1);
    const QTime time(7, 5, 9);
    for (const auto &c : cases) {
        const QString stamp = DateStampText(QDateTime(day, time, QTimeZone(c.seconds)));
        EXPECT_EQ(stamp.right(5), QString(c.zone)) << c.seconds;
    }
}

TEST(DateHeader, EnglishNamesWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime t(QDate(2026, 3, 1), QTime(7, 5, 9), QTimeZone(19800));
    EXPECT_EQ(DateStampText(t), "Sun, 01 Mar 2026  07:05:09 +0530");
    EXPECT_EQ(StartDateText(t), "Mar 01 2026  07:05 AM");
    const QDateTime evening(QDate(2026, 12, 12), QTime(22, 40, 0), QTimeZone(-18000));
    EXPECT_EQ(DateStampText(evening), "Sat, 12 Dec 2026  22:40:00 -0500");
    EXPECT_EQ(StartDateText(evening), "Dec 12 2026  10:40 PM");
    QLocale::setDefault(before);
}

TEST(HeaderBlock, LinesInOrder)
{
    EXPECT_EQ(BuildHeaderBlock("X-Mailer: Quorvex Dispatra Version 1.2.3", "news@example.com", "News", "DATE"),
              "X-Mailer: Quorvex Dispatra Version 1.2.3\r\nX-Sender: news@example.com\r\nDate: DATE\r\n"
              "From: \"News\" <news@example.com>\r\n");
    // A blank display name gives the bare address; the X-Sender keeps the blanks as given.
    EXPECT_EQ(BuildHeaderBlock("X-Mailer: M", " news@example.com ", "   ", "D"),
              "X-Mailer: M\r\nX-Sender:  news@example.com \r\nDate: D\r\nFrom: < news@example.com >\r\n");
}

TEST(HeaderBlock, TypedTextNeverBreaksAHeaderLine)
{
    EXPECT_EQ(BuildHeaderBlock("X-Mailer: M", "a@b.c", "Bad\r\nBcc: x@y.z \"q\"", "D"),
              "X-Mailer: M\r\nX-Sender: a@b.c\r\nDate: D\r\nFrom: \"Bad Bcc: x@y.z \\\"q\\\"\" <a@b.c>\r\n");
    EXPECT_EQ(PersonalToLine("Ann \"A\" Lee", "ann@x.org"), "To: \"Ann \\\"A\\\" Lee\" <ann@x.org>\r\n");
    EXPECT_EQ(GroupToLine("Members\r\nBcc: x@y.z"), "To: \"Members Bcc: x@y.z\":;\r\n");
    EXPECT_EQ(BuildSubjectBlock("Hi\r\nthere", "", "", ""), "Subject: Hi there\r\n");
}

// A group message's To line is a valid header: a mailbox when the group text
// holds an address, else a group without members.
TEST(HeaderBlock, GroupToLineIsAnAddressOrAnEmptyGroup)
{
    const struct
    {
        QString text;
        QString line;
    } cases[] = {
        {"Weekly News Subscriber", "To: Weekly News Subscriber:;\r\n"},
        {"  Members ", "To: Members:;\r\n"},
        {"", "To: undisclosed-recipients:;\r\n"},
        {"News, Inc.", "To: \"News, Inc.\":;\r\n"},
        {"Say \"hi\"", "To: \"Say \\\"hi\\\"\":;\r\n"},
        {"Wöchentliche Post", "To: \"Wöchentliche Post\":;\r\n"},
        {"news@example.com", "To: <news@example.com>\r\n"},
        {"Weekly News <news@example.com>", "To: \"Weekly News\" <news@example.com>\r\n"},
        {"\"News, Inc.\" <news@example.com>", "To: \"News, Inc.\" <news@example.com>\r\n"},
        {"Mail me @ home", "To: \"Mail me @ home\":;\r\n"},
        // The domain goes in ASCII form, so that readers find the address.
        {"News <news@bücher.example>", "To: \"News\" <news@xn--bcher-kva.example>\r\n"},
        {"news@bücher.example", "To: <news@xn--bcher-kva.example>\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GroupToLine(c.text), c.line) << c.text.toStdString();
}

TEST(SubjectBlock, OptionalLinesAndUrlScheme)
{
    EXPECT_EQ(BuildSubjectBlock(" Spring sale ", " reply@x.org ", "err@x.org", "www.x.org"),
              "Subject: Spring sale\r\nReply-To: reply@x.org\r\nErrors-To: err@x.org\r\nX-URL: http://www.x.org\r\n");
    EXPECT_EQ(BuildSubjectBlock("", "   ", "", "HTTP://WWW.X.ORG"), "Subject: \r\nX-URL: HTTP://WWW.X.ORG\r\n");
    EXPECT_EQ(XUrlValue("https://x.org"), "http://https://x.org");
}

} // namespace
