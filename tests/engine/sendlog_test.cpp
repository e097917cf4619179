#include "engine/sendlog.h"

#include "platform/apppath.h"
#include "platform/conversions.h"

#include "support/testhome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(SendLogText, TrimsOneLineEnd)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"RCPT TO: <a@b.c>\r\n", "RCPT TO: <a@b.c>"},
        {"x\r\n\r\n", "x\r\n"},
        {"x\r", "x"},
        {"x\n", "x"},
        {"x\n\r", "x\n"},
        {"x", "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(szTrimCRLF(c.in), c.out) << c.in.toStdString();
}

// A value from a list or a stored object stays on its own line of the log,
// its line breaks and control characters escaped.
TEST(SendLogText, ValuesAreEscapedToOneLine)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {"ann@example.com", "ann@example.com"},
        {"a@b.cc\r\nRCPT TO:<evil@example.net>", "a@b.cc\\r\\nRCPT TO:<evil@example.net>"},
        {QStringLiteral("nul") + QChar(0) + "@b.cc", "nul\\0@b.cc"},
        {"tab\there\x1b[31m\x7f", "tab\\there\\x1B[31m\\x7F"},
        {QStringLiteral("next\u0085line\u2028sep\u2029para"), "next\\u0085line\\u2028sep\\u2029para"},
        {QStringLiteral("J\u00F6rg \U0001F600 \\ back"), QStringLiteral("J\u00F6rg \U0001F600 \\ back")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logValue(c.in), c.out) << c.in.toStdString();

    SendLogMailing mailing{"News\r\nRCPT TO:<x@y.z>", "M", "L", "D", "S", 25, "me@example.com", "V"};
    const QStringList lines = sendLogStartBlock(mailing, QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)));
    EXPECT_TRUE(lines.contains("*** Group:             News\\r\\nRCPT TO:<x@y.z>")) << lines.join('|').toStdString();
}

TEST(SendLogText, StartBlockLayout)
{
    SendLogMailing mailing{"News",
                           "Autumn",
                           "Customers",
                           "Default Delivery Options",
                           "mail.example.com",
                           2525,
                           "me@example.com",
                           "External Mailer v1.0."};
    const QStringList lines = sendLogStartBlock(mailing, QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)));
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], QString(59, '*'));
    EXPECT_EQ(lines[5], "*** MAILING STARTS HERE ");
    EXPECT_EQ(lines[8], "*** Date:              3/4/2026");
    EXPECT_EQ(lines[9], "*** Time:              2:05:09 PM");
    EXPECT_EQ(lines[12], "*** Group:             News");
    EXPECT_EQ(lines[15], "*** Delivery Options:  Default Delivery Options");
    EXPECT_EQ(lines[19], "*** SMTP Port:         2525");
    EXPECT_EQ(lines[23], "*** Product Version:   External Mailer v1.0.");
    EXPECT_EQ(lines[26], QString(59, '*'));
    EXPECT_EQ(lines[27], "");
}

TEST(SendLogText, EndBlockAndStatisticsAcrossMidnight)
{
    SendStatistics stats;
    stats.start = QDateTime(QDate(2026, 1, 31), QTime(23, 59, 50));
    stats.end = QDateTime(QDate(2026, 2, 1), QTime(0, 0, 10));
    stats.totalSent = 30;
    stats.totalPassed = 29;
    stats.totalFailed = 1;
    stats.messagesOnWire = 30;
    stats.bytesOnWire = 30000;
    EXPECT_EQ(stats.elapsedSeconds(), 20);

    const QStringList end = sendLogEndBlock(stats);
    ASSERT_EQ(end.size(), 21);
    EXPECT_EQ(end[3], "*** MAILING ENDS HERE ");
    EXPECT_EQ(end[6], "*** Date:              2/1/2026");
    EXPECT_EQ(end[7], "*** Time:              12:00:10 AM");
    EXPECT_EQ(end[10], "*** Total Sent:        30");
    EXPECT_EQ(end[15], "*** Message Size:      1000 bytes");
    EXPECT_EQ(end[16], "*** Messages / Sec:    1.5 (Approx)");
    EXPECT_EQ(end[17], "*** bytes / Sec:       1500 (Approx)");

    EXPECT_EQ(sendStatisticsLines(stats),
              (QStringList{"Mailing Statistics", "Total Time:        20 Seconds", "Total Sent:        30",
                           "Total Passed:      29", "Total Failed:      1", "Message Size:      1000 bytes",
                           "Messages / Sec:    1.5 (Approx)", "bytes / Sec:       1500 (Approx)"}));
}

TEST(SendLogText, ElapsedTimeOfZeroStillGivesRates)
{
    SendStatistics stats;
    stats.start = stats.end = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    stats.totalSent = 3;
    stats.countMessage(7);
    stats.countMessage(7);
    stats.countMessage(7);
    EXPECT_EQ(stats.elapsedSeconds(), 0);
    EXPECT_EQ(formatSingle(stats.messagesPerSecond()), "3");
    EXPECT_EQ(formatSingle(stats.bytesPerSecond()), "21");
    EXPECT_EQ(formatSingle(1.0f / 3.0f), "0.3333333");
}

// The size and the rate count the bytes that went out: a message of a
// block goes out once for all its recipients, merged messages differ in
// size, and a run that sent nothing sent no bytes.
TEST(SendLogText, MessageSizeAndRateCountTheBytesOnTheWire)
{
    const struct
    {
        const char *name;
        qint32 recipients;
        QList<qint64> messages; // the bytes of each message on the wire
        QString size;
        QString rate;
    } cases[] = {
        {"personalised", 3, {1776, 1777, 1779}, "1777", "533.2"},
        {"one block of fifty", 50, {5000}, "5000", "500"},
        {"blocks", 7, {900, 900, 901}, "900", "270.1"},
        {"nothing sent", 4, {}, "0", "0"},
    };
    for (const auto &c : cases) {
        SendStatistics stats;
        stats.start = QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0));
        stats.end = stats.start.addSecs(10);
        stats.totalSent = c.recipients;
        for (const qint64 bytes : c.messages)
            stats.countMessage(bytes);
        const QStringList lines = sendStatisticsLines(stats);
        EXPECT_TRUE(lines.contains("Message Size:      " + c.size + " bytes")) << c.name;
        EXPECT_TRUE(lines.contains("bytes / Sec:       " + c.rate + " (Approx)")) << lines.join('|').toStdString();
        EXPECT_TRUE(sendLogEndBlock(stats).contains("*** Message Size:      " + c.size + " bytes")) << c.name;
    }
}

TEST_F(HomeTest, SendLogAppendsLinesWithCrLf)
{
    home.write("sendlog.log", "earlier\r\n");
    {
        SendLog log;
        EXPECT_EQ(log.path(), home.file("sendlog.log"));
        EXPECT_TRUE(log.writeLines({"S: 250-first\r\n250 second"}));
        EXPECT_TRUE(log.writeLines({"a", "b"}));
    }
    EXPECT_EQ(readFileBytes(home.file("sendlog.log")), "earlier\r\nS: 250-first\r\n250 second\r\na\r\nb\r\n");
}

// The log names the recipients of every mailing: a new one is the user's
// alone, whatever the process's umask.
TEST_F(HomeTest, ANewSendLogIsReadableByTheUserAlone)
{
    const mode_t usualMask = umask(022);
    {
        SendLog log;
        EXPECT_TRUE(log.writeLines({"a"}));
    }
    umask(usualMask);
    EXPECT_EQ(QFile::permissions(home.file("sendlog.log")), PrivateFileAccess);
}

TEST_F(HomeTest, SendLogBeginsAgainOnlyPastItsLimit)
{
    for (const qint64 size : {SendLog::MaxSize, SendLog::MaxSize + 1}) {
        home.write("sendlog.log", QByteArray(size, 'x'));
        SendLog log;
        log.writeLines({"next"});
        const qint64 expected = size > SendLog::MaxSize ? 6 : size + 6;
        EXPECT_EQ(QFileInfo(home.file("sendlog.log")).size(), expected) << size;
    }
}

// Senders share the log, each through its own handle. When one begins it
// again past its limit, the others' lines, end banners included, go to the
// new file and not to the removed one.
TEST_F(HomeTest, EverySenderWritesToTheLogAnotherBeganAgain)
{
    SendLog first;
    SendLog second;
    home.write("sendlog.log", QByteArray(SendLog::MaxSize + 1, 'x'));
    EXPECT_TRUE(first.writeLines({"first"}));
    EXPECT_TRUE(second.writeLines({"second", "*** MAILING ENDS HERE "}));
    EXPECT_TRUE(first.writeLines({"first again"}));
    EXPECT_EQ(readFileBytes(home.file("sendlog.log")), "first\r\nsecond\r\n*** MAILING ENDS HERE \r\nfirst again\r\n");
}
