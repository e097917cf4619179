/*
 * Tests the mail header helpers. They cover the Date and start-date texts, written with English
 * names and a numeric zone whatever the default locale is. They also cover the block of X-Mailer,
 * X-Sender, Date and From lines, and the To, group To and Subject lines, which turn typed line
 * breaks into blanks and quote display names. The rest cover the dot-atom check, the message-id
 * domain taken from the sender, the MessageIds generator and the Subject block's optional lines.
 */
#include "engine/headerblock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The zone offset in seconds becomes ±HHMM. For example, 19800 s is 5 h 30 min, "+0530", and
// -12600 s is 3 h 30 min west, "-0330".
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
        // The zone is always the last five characters of the stamp.
        EXPECT_EQ(stamp.right(5), QString(c.zone)) << c.seconds;
    }
}

TEST(DateHeader, EnglishNamesWhateverTheLocale)
{
    const QLocale before;
    // A German default locale proves that day and month names do not follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime t(QDate(2026, 3, 1), QTime(7, 5, 9), QTimeZone(19800));
    // Both formats put two blanks between date and time. StartDateText uses a 12-hour clock
    // without seconds, so 22:40 becomes "10:40 PM".
    EXPECT_EQ(DateStampText(t), "Sun, 01 Mar 2026  07:05:09 +0530");
    EXPECT_EQ(StartDateText(t), "Mar 01 2026  07:05 AM");
    const QDateTime evening(QDate(2026, 12, 12), QTime(22, 40, 0), QTimeZone(-18000));
    EXPECT_EQ(DateStampText(evening), "Sat, 12 Dec 2026  22:40:00 -0500");
    EXPECT_EQ(StartDateText(evening), "Dec 12 2026  10:40 PM");
    // Only EXPECTs come before this, so the default locale is restored even when a check fails.
    QLocale::setDefault(before);
}

TEST(HeaderBlock, LinesInOrder)
{
    // The four lines come in this fixed order, each ending in CR LF, and the display name is
    // quoted in From.
    EXPECT_EQ(BuildHeaderBlock("X-Mailer: Quorvex Dispatra Version 1.2.3", "news@example.com", "News", "DATE"),
              "X-Mailer: Quorvex Dispatra Version 1.2.3\r\nX-Sender: news@example.com\r\nDate: DATE\r\n"
              "From: \"News\" <news@example.com>\r\n");
    // A blank display name gives the bare address; the X-Sender keeps the blanks as given.
    EXPECT_EQ(BuildHeaderBlock("X-Mailer: M", " news@example.com ", "   ", "D"),
              "X-Mailer: M\r\nX-Sender:  news@example.com \r\nDate: D\r\nFrom: < news@example.com >\r\n");
}

// The CR LF in the typed name becomes a blank and its quotes are backslash-escaped, so "Bcc:"
// stays inside the From display name and starts no header of its own.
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
    // Plain words become a group name ended by ":;" and are trimmed. Empty text becomes
    // undisclosed-recipients. A comma, quotes or non-ASCII force quoting. An address gives a
    // mailbox, and a non-ASCII domain is written in its xn-- form.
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

// Dot-atom means atext runs joined by single dots. Leading, trailing or doubled dots, brackets,
// blanks, non-ASCII letters and "@" all fail.
TEST(MessageId, DotAtomText)
{
    const struct
    {
        QString text;
        bool dotAtom;
    } cases[] = {
        {"example.com", true},
        {"xn--bcher-kva.example", true},
        {"localhost", true},
        {"a!#$%&'*+-/=?^_`{|}~.b", true},
        {"", false},
        {".example.com", false},
        {"example.com.", false},
        {"exa..mple.com", false},
        {"[192.0.2.1]", false},
        {"exa mple.com", false},
        {"b\u00FCcher.example", false},
        {"a@b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isDotAtomText(c.text), c.dotAtom) << c.text.toStdString();
}

// The right side is the sender's domain; a domain literal, which a msg-id
// cannot hold as a dot-atom, gives way to a name that is one.
TEST(MessageId, DomainOfTheSender)
{
    const struct
    {
        QString sender;
        // For domain literals only two things are checked: the result is a dot-atom, and it does
        // not occur in the sender.
        QString domain; // empty: one that is not the sender's
    } cases[] = {
        {"news@example.com", "example.com"},
        {"news@Shop.Example", "Shop.Example"},
        {"news@xn--bcher-kva.example", "xn--bcher-kva.example"},
        {"\"news@desk\"@example.org", "example.org"},
        {"news@[192.0.2.1]", ""},
        {"news@[IPv6:2001:db8::1]", ""},
    };
    for (const auto &c : cases) {
        const QString domain = MessageIdDomain(c.sender);
        EXPECT_TRUE(isDotAtomText(domain)) << c.sender.toStdString() << " " << domain.toStdString();
        // Domain literals are checked loosely, since the replacement name is not fixed by the
        // test.
        if (c.domain.isEmpty())
            EXPECT_FALSE(c.sender.contains(domain)) << c.sender.toStdString() << " " << domain.toStdString();
        else
            EXPECT_EQ(domain, c.domain) << c.sender.toStdString();
    }
}

// Each line is one well-formed msg-id; two runs begun in the same
// millisecond for the same domain share none.
TEST(MessageId, LinesAreWellFormedAndNeverRepeat)
{
    // The match pins the domain and whole-line form; the part left of "@" may hold no "@", "<" or
    // ">".
    const QRegularExpression line(QStringLiteral("^Message-ID: <([^@<>]+)@example\\.com>\r\n$"));
    QSet<QString> seen;
    MessageIds first(QStringLiteral("example.com"));
    // Two generators for the same domain, built one after the other, stand in for two runs begun
    // at once.
    MessageIds second(QStringLiteral("example.com"));
    for (int n = 0; n < 5000; ++n) {
        // The generators are called alternately, so ids must differ both within one generator and
        // across the two.
        for (MessageIds *ids : {&first, &second}) {
            const QString text = ids->nextLine();
            const QRegularExpressionMatch match = line.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            EXPECT_TRUE(isDotAtomText(match.captured(1))) << text.toStdString();
            // Two is subtracted for the CR LF, leaving at most 78 characters.
            EXPECT_LE(text.size() - 2, 78) << "a line as long as RFC 5322 would have it";
            seen.insert(match.captured(1));
        }
    }
    // 5000 calls on each generator give 10000 ids, so every one must be distinct.
    EXPECT_EQ(seen.size(), 10000);
}

TEST(SubjectBlock, OptionalLinesAndUrlScheme)
{
    EXPECT_EQ(BuildSubjectBlock(" Spring sale ", " reply@x.org ", "err@x.org", "www.x.org"),
              "Subject: Spring sale\r\nReply-To: reply@x.org\r\nErrors-To: err@x.org\r\nX-URL: http://www.x.org\r\n");
    EXPECT_EQ(BuildSubjectBlock("", "   ", "", "HTTP://WWW.X.ORG"), "Subject: \r\nX-URL: HTTP://WWW.X.ORG\r\n");
    EXPECT_EQ(XUrlValue("https://x.org"), "http://https://x.org");
}

} // namespace
