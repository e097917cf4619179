// The mailbox processing in returned-mail mode against a dovecot POP3 server
// on loopback: a mailbox of 5,000 messages (one in five a delivery report),
// then a mailbox holding one bounce that returns a 100 MB original. Prints
// the seconds, the addresses found and the peak resident memory above the
// memory before each run. Then the reading of a 10 MB HTML-only notice by
// the returned-mail rules, once with 100,000 script, style and comment
// blocks never closed and once with the same blocks closed, and the run of
// a mailbox holding the first. Then notices that anyone can send, built to
// be read slowly (one line of many codes, a transcript of many addresses,
// one long sentence, a run of denied clauses, a labelled notice in an HTML
// table in GB2312, answers that name our sender, forwards, and their like),
// at sizes up
// to the 1 MB the processing reads of a message, each in seconds per MB, and
// the run of a mailbox holding the largest of each. "bench_mailbox notices
// [KB ...] [shape ...]" reads only those notices, at the sizes and of the
// shapes given. "bench_mailbox subjects [KB ...]" tests the Subscription
// Manager's phrases against subjects built to be matched slowly (a phrase's
// look-alikes glued to words, a long phrase that almost matches at every
// character, unbroken CJK text, a phrase's letters inside every Chinese or
// Thai word, so that the whole subject is broken into words), in seconds
// per MB, the best of three runs.
#include "mailbox/processemail.h"
#include "mailbox/returnedmail.h"
#include "support/mailingfixture.h"
#include "support/mailservers.h"
#include "support/testhome.h"

#include "benchtimer.h"

#include "platform/db/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+)"));
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Sets the high-water mark of resident memory back to what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray bounce(const QString &failed, const QByteArray &original)
{
    return "Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.example.test>\r\n"
           "To: news@ourcompany.test\r\nSubject: Undelivered Mail Returned to Sender\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
           "--B\r\nContent-Type: text/plain\r\n\r\nYour message could not be delivered.\r\n"
           "--B\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.test\r\n\r\n"
           "Final-Recipient: rfc822; " +
           failed.toLatin1() +
           "\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n"
           "--B\r\nContent-Type: message/rfc822\r\n\r\n"
           "From: Our News <news@ourcompany.test>\r\nTo: " +
           failed.toLatin1() + "\r\nSubject: Spring newsletter\r\n\r\n" + original + "\r\n--B--\r\n";
}

QByteArray letter(int n)
{
    return "Return-Path: <reader" + QByteArray::number(n) + "@home.example.test>\r\nFrom: Reader <reader" +
           QByteArray::number(n) +
           "@home.example.test>\r\nTo: news@ourcompany.test\r\nSubject: A question about my order\r\n\r\n"
           "Where is my parcel?\r\n";
}

// A notice from the mail system sent as HTML alone: its words, then 10 MB
// of lines, each of them opening a script, a style or a comment, closed or
// not.
QByteArray htmlNotice(bool closed)
{
    QByteArray html = "<html><body><p>Delivery to the following recipient failed permanently:</p>"
                      "<p>crafted@example.com</p><p>550 5.1.1 The email account does not exist.</p>";
    const QByteArray opens[] = {"<script>", "<style>", "<!--"};
    const QByteArray closes[] = {"</script>", "</style>", "-->"};
    constexpr int Blocks = 100000;
    constexpr qsizetype Size = 10 * 1024 * 1024;
    const QByteArray filler(Size / Blocks - 26, 'x');
    for (int n = 0; n < Blocks; ++n)
        html +=
            "<p>" + filler + "</p>" + opens[n % 3] + "var a = 1;" + (closed ? closes[n % 3] : QByteArray()) + "\r\n";
    return "Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.example.test>\r\n"
           "To: news@ourcompany.test\r\nSubject: Delivery Status Notification (Failure)\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n" +
           html + "</body></html>\r\n";
}

// The returned-mail rules reading one message, as the processing reads a
// message it has fetched.
void readOne(const char *name, const QByteArray &mail)
{
    const qint64 before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    const QList<FoundAddress> found = returnedRecipients(mail, {}).failed;
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("%-16s bytes=%lld seconds=%.2f found=%lld peak_above_start_kb=%lld\n", name,
                static_cast<long long>(mail.size()), seconds, static_cast<long long>(found.size()),
                static_cast<long long>(statusKb("VmHWM") - before));
}

struct SlowShape
{
    const char *name;
    QByteArray lead;
    QByteArray unit; // %n: the unit's number, %c: a reply code (UTF-8)
    const char *type = "text/plain";
    const char *charset = "utf-8";
};

// A notice of the mail system whose text is the shape's unit repeated to
// about `size` bytes, after its lead, in its type and character set.
QByteArray slowNotice(const SlowShape &shape, qsizetype size)
{
    QStringEncoder encoder(shape.charset);
    const auto encoded = [&](const QByteArray &utf8) { return QByteArray(encoder.encode(QString::fromUtf8(utf8))); };
    QByteArray text = encoded(shape.lead);
    text.reserve(size + 4 * shape.unit.size());
    for (int n = 0; text.size() < size; ++n)
        text += encoded(QByteArray(shape.unit)
                            .replace("%n", QByteArray::number(n))
                            .replace("%c", QByteArray::number(500 + n % 100)));
    return "Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.example.test>\r\n"
           "To: news@ourcompany.test\r\nSubject: Undelivered Mail Returned to Sender\r\n"
           "MIME-Version: 1.0\r\nContent-Type: " +
           QByteArray(shape.type) + "; charset=" + shape.charset + "\r\n\r\n" + text + "\r\n";
}

const QList<SlowShape> &slowShapes()
{
    static const QList<SlowShape> Shapes = {
        {"codes-on-a-line", "Reason: ", "%c "},
        {"transcript", "", "<gone%n@example.com>: %c User unknown\r\n"},
        {"addresses-alone", "", "gone%n@example.com\r\n%c 5.1.1 User unknown\r\n"},
        {"one-sentence", "", "This mail "},
        {"denied-clauses", "Your message ", "was not delivered, "},
        {"colon-lines", "", "Remote host said:\r\n"},
        {"dashes", "", "--"},
        {"words-of-failure", "", "unknown user "},
        {"quarantine-words", "Your message was ", "held and "},
        {"addresses-in-prose", "Your message to ", "gone%n@example.com and "},
        {"commas", "Your message to gone@example.com could not be delivered", ", "},
        {"answers-about-us", "", "<live%n@example.com>: %c 5.7.23 SPF check failed for news@ourcompany.test\r\n"},
        {"forwards", "", "<gone%n@new.example> (expanded from: <list%n@example.com>): %c 5.1.1 User unknown\r\n"},
        {"sender-refusals-report",
         "--R\r\nContent-Type: text/plain\r\n\r\nYour message could not be delivered.\r\n\r\n"
         "--R\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.test\r\n\r\n",
         "Final-Recipient: rfc822; live%n@example.com\r\nAction: failed\r\nStatus: 5.1.0\r\n"
         "Diagnostic-Code: smtp; %c 5.1.0 Sender address rejected: Access denied\r\n\r\n",
         "multipart/report; report-type=delivery-status; boundary=\"R\""},
        {"html-labelled-table",
         "<html><body><p>\u5F88\u62B1\u6B49\u60A8\u53D1\u9001\u7684\u90AE\u4EF6\u88AB\u9000\u56DE</p><table>",
         "<tr><td>\u6536\u4EF6\u4EBA\uFF1Agone%n@example.com</td>"
         "<td>\u9000\u4FE1\u539F\u56E0\uFF1A%c Mailbox not found.</td></tr>\r\n",
         "text/html", "GB2312"},
    };
    return Shapes;
}

// Seconds per MB of the returned-mail rules over each slow notice (or
// those named), at each size in KB.
void readSlowNotices(const QList<int> &sizesKb, const QStringList &named = {})
{
    std::printf("slow notices, seconds per MB of each shape\n");
    for (const SlowShape &shape : slowShapes()) {
        if (!named.isEmpty() && !named.contains(QLatin1String(shape.name)))
            continue;
        for (const int kb : sizesKb) {
            const QByteArray mail = slowNotice(shape, qsizetype(kb) * 1024);
            QElapsedTimer clock;
            clock.start();
            const qsizetype found = returnedRecipients(mail, {}).failed.size();
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            std::printf("%-18s kb=%-5d seconds=%.3f seconds_per_mb=%.3f found=%lld\n", shape.name, kb, seconds,
                        seconds * 1024.0 / kb, static_cast<long long>(found));
            std::fflush(stdout);
        }
    }
}

// A subject of about `bytes` bytes made of one repeated piece, and the
// phrases it is tested against.
struct SlowSubject
{
    const char *name;
    QString piece;
    QStringList phrases;
};

void matchSlowSubjects(const QList<int> &sizesKb)
{
    const QString nearly = QString(999, QLatin1Char('a')) + QLatin1Char('b');
    const QList<SlowSubject> shapes = {
        {"glued-look-alikes",
         QStringLiteral("Unsubscribed resubscribe abmeldenx "),
         {QStringLiteral("unsubscribe"), QStringLiteral("subscribe"), QStringLiteral("Abmelden")}},
        {"almost-the-phrase", QStringLiteral("a"), {nearly, QStringLiteral("aab")}},
        {"unbroken-cjk", QStringLiteral("\u8BF7\u9000\u8BA2\u6211"), {QStringLiteral("\u9000\u8BA2")}},
        // 退订 in 退订单 (退|订单), ขอ in ขอบคุณ: none stands as a word.
        {"cjk-inside-words", QStringLiteral("\u9000\u8BA2\u5355"), {QStringLiteral("\u9000\u8BA2")}},
        {"thai-inside-words", QStringLiteral("\u0E02\u0E2D\u0E1A\u0E04\u0E38\u0E13"), {QStringLiteral("\u0E02\u0E2D")}},
    };
    std::printf("subject phrases, seconds per MB of each shape\n");
    for (const SlowSubject &shape : shapes) {
        for (const int kb : sizesKb) {
            const qsizetype bytes = qsizetype(kb) * 1024;
            const QString subject = shape.piece.repeated(qMax<qsizetype>(1, bytes / shape.piece.toUtf8().size()));
            bool picked = false;
            const auto match = [&] { picked = ProcessEMail::IsBounceSubject(subject, false, shape.phrases); };
            const double seconds = double(bestNanoseconds(match)) / 1e9;
            std::printf("%-18s kb=%-5d seconds=%.3f seconds_per_mb=%.3f picked=%d\n", shape.name, kb, seconds,
                        seconds * 1024.0 / kb, int(picked));
            std::fflush(stdout);
        }
    }
}

qint64 countRows(const QString &path)
{
    if (path.isEmpty())
        return 0;
    Database db = Database::open(path);
    Recordset r = db.openRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM AddressList"));
    return r.value("n").toLongLong();
}

bool run(const char *name, const QList<QByteArray> &mails)
{
    QTemporaryDir folder;
    DovecotPop3 pop(folder.path(), QStringLiteral("tester"), QStringLiteral("s3cret"));
    for (const QByteArray &mail : mails)
        pop.addMessage(mail);
    if (!pop.start()) {
        std::fprintf(stderr, "dovecot: %s\n", qPrintable(pop.failure()));
        return false;
    }
    ProcessEMail processor;
    if (!processor.connectToMailBox(QStringLiteral("127.0.0.1"), QStringLiteral("tester"), QStringLiteral("s3cret"),
                                    pop.port(), false)) {
        std::fprintf(stderr, "%s: no login\n", name);
        return false;
    }
    processor.setSearchVariables(false, false, QStringList{QString()});
    const qint64 before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    DeleteMessageList picked;
    const QString list = processor.processMailBox(true, picked, true);
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("%-16s messages=%lld seconds=%.2f found=%lld peak_above_start_kb=%lld\n", name,
                static_cast<long long>(mails.size()), seconds, static_cast<long long>(countRows(list)),
                static_cast<long long>(statusKb("VmHWM") - before));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PLENVOX_PROMPTS", "stderr");
    QApplication app(argc, argv);
    QList<int> sizesKb{64, 256, 1000};
    if (argc > 1 && qstrcmp(argv[1], "subjects") == 0) {
        QList<int> sizes;
        for (int n = 2; n < argc; ++n)
            sizes << QByteArray(argv[n]).toInt();
        matchSlowSubjects(sizes.isEmpty() ? sizesKb : sizes);
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "notices") == 0) {
        QList<int> sizes;
        QStringList named;
        for (int n = 2; n < argc; ++n) {
            bool number = false;
            const int kb = QByteArray(argv[n]).toInt(&number);
            if (number)
                sizes << kb;
            else
                named << QString::fromLocal8Bit(argv[n]);
        }
        readSlowNotices(sizes.isEmpty() ? sizesKb : sizes, named);
        return 0;
    }
    if (!DovecotPop3::installed()) {
        std::fprintf(stderr, "dovecot is not installed\n");
        return 1;
    }
    TestHome home;
    home.makeDataFolders();
    MailingFixture::makeSystemDatabase();

    QList<QByteArray> many;
    for (int n = 0; n < 5000; ++n)
        many << (n % 5 == 0 ? bounce(QStringLiteral("gone%1@example.com").arg(n), "Hello.") : letter(n));
    QByteArray original;
    while (original.size() < 100 * 1024 * 1024)
        original += QByteArray(76, 'Q') + "\r\n";
    const bool ok = run("5000-messages", many) && run("100MB-bounce", {bounce("big@example.com", original)});
    original.clear();
    const QByteArray unclosed = htmlNotice(false);
    readOne("html-unclosed", unclosed);
    readOne("html-closed", htmlNotice(true));
    if (!ok || !run("html-unclosed", {unclosed}))
        return 1;
    readSlowNotices(sizesKb);
    QList<QByteArray> slow;
    for (const SlowShape &shape : slowShapes())
        slow << slowNotice(shape, qsizetype(sizesKb.last()) * 1024);
    return run("slow-notices", slow) ? 0 : 1;
}
