// Builds the personalised messages of one stored mailing (HTML with a text
// alternative, a greeting, two merge fields and one embedded 20 KB image)
// from a list file, the way the send session asks for them, and prints the
// messages built per second and the memory taken. Then sends as many
// prebuilt messages of the same mailing through clsSocket to smtp-sink on
// loopback, so building can be set against sending.
//
//   bench_engine_build [rows ...]     (default: 1000 10000)
//
// Each size runs in a fresh program folder; the resident memory after the
// selection is read shows what the list costs (its keys), the peak after the
// build what building costs on top.

#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/messagecomposer.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "platform/db/database.h"
#include "socketsession.h"
#include "support/personalizedmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Reads the process's current resident memory in kB from the VmRSS line of /proc/self/status, or 0
// if the file cannot be opened or has no such line.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For a line such as "VmRSS:   51234 kB", mid(6) drops the "VmRSS:" label, and the first
    // blank-separated word of the rest, 51234, is the number returned.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// ru_maxrss is the peak resident size over the whole life of the process, in kB on Linux, so after
// several sizes it is the highest of them all so far, not the peak of one run.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the whole stored mailing under home: the folders, the system database, the picture, a
// list database of rows addresses, and the list, profile and message rows that name them.
void makeMailing(const QString &home, int rows)
{
    SetupFolders();
    CreateSystemDatabase(SystemDatabasePath(), true, false);
    QFile image(home + QStringLiteral("/Attach/picture.jpg"));
    image.open(QIODevice::WriteOnly);
    QByteArray bytes(20 * 1024, '\0');
    // Because 131 is odd, each run of 256 bytes holds every byte value once, so the picture is not
    // one repeated byte.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) % 256);
    bytes.replace(0, 4, "\xff\xd8\xff\xe0"); // a JPEG by its first bytes, as only pictures are embedded
    image.write(bytes);
    image.close();

    Database list = Database::create(ListFolder() + QStringLiteral("bench.mdb"));
    QList<ColumnDef> columns;
    for (const char *name :
         {"EAddress", "FirstName", "LastName", "Title", "Sent", "Date", "Keyword1", "Keyword2", "City"})
        columns.append(ColumnDef(QLatin1String(name)));
    list.createTable(QStringLiteral("AddressList"), columns, QStringLiteral("MyPrKey"), {QStringLiteral("EAddress")});
    // All rows go in under one transaction and are committed together at the end.
    list.beginTrans();
    for (int i = 0; i < rows; ++i) {
        list.execute(
            QStringLiteral("INSERT INTO AddressList (EAddress, FirstName, LastName, City) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("person%1@example%2.com").arg(i).arg(i % 50), QStringLiteral("First%1").arg(i),
             QStringLiteral("Last%1").arg(i), QStringLiteral("City%1").arg(i % 97)});
    }
    list.commitTrans();
    list.close();

    Database db = Database::open(SystemDatabasePath());
    // ListPath names the file relative to the list folder, the same bench.mdb created above.
    db.execute(QStringLiteral("INSERT INTO List (ListName, ListPath) VALUES ('Bench', 'bench.mdb')"));
    db.execute(QStringLiteral("INSERT INTO Profile (ProfileName, bSendFiltered) VALUES ('All', 0)"));
    // The merge fields appear escaped as &lt;&lt;...&gt;&gt; in the HTML part and plain in the
    // text part and subject; the img src is the absolute path of the picture written above.
    db.execute(
        QStringLiteral("INSERT INTO Message (MessageName, Subject, SendType, HTMLText, MessageText, [From], XPlenvox, "
                       "UseGreetingManager, UseFName, UseLName, MissingFNameOption, MissingLNameOption, Salutation, "
                       "Punctuation, AddressType, GreetingType, HTMLGreeting) VALUES ('Bench', ?, 2, ?, ?, "
                       "'Shop News', 'x', -1, -1, -1, -1, -1, 'Dear', ',', 1, 1, ?)"),
        QVariantList{
            QStringLiteral("News for <<FirstName>>"),
            QString(QStringLiteral(
                        "<html><body bgcolor=\"#ffffff\"><p>We are glad to tell you, &lt;&lt;FirstName&gt;&gt;, that "
                        "our new store in &lt;&lt;City&gt;&gt; opens next week.</p><p><img src=\"") +
                    home + QStringLiteral("/Attach/picture.jpg\"></p><p>Come and see us.</p></body></html>")),
            QStringLiteral("We are glad to tell you, <<FirstName>>, that our new store in <<City>> opens next week.\r\n"
                           "Come and see us.\r\n"),
            QStringLiteral("<html><body><p>{Prefix}{Salutation}</p></body></html>")});
    db.close();
}

void run(int rows, QTextStream &out)
{
    QTemporaryDir dir;
    // PLENVOX_HOME points at the fresh folder before makeMailing builds the mailing there, so each
    // size starts from an empty program folder.
    qputenv("PLENVOX_HOME", dir.path().toLocal8Bit());
    makeMailing(dir.path(), rows);

    // Taken before the list manager exists, so afterSelection minus before is what opening the
    // mailing and its selection added.
    const long before = residentKb();
    clsListMgr mailing;
    mailing.setAddrListName(QStringLiteral("Bench"));
    mailing.setMsgName(QStringLiteral("Bench"));
    mailing.setMailOptionsName(QStringLiteral("All"));
    QElapsedTimer timer;
    timer.start();
    // The timer already runs, so the build time includes opening the mailing as well as composing
    // every message.
    if (!mailing.InitMailingDBSupport()) {
        out << "the mailing could not be opened\n";
        return;
    }
    const long afterSelection = residentKb();
    MessageComposer composer;
    const MessageContent content = messageContentFromRow(mailing.CurMessageRS());
    composer.prepare({QStringLiteral("news@shop.example"), {}, {}, {}}, content, mailing.listColumns(), SendSettings(),
                     QDateTime::currentDateTime());
    qint64 bytes = 0;
    int built = 0;
    // At most 200 composed messages are kept as text; the sending half cycles through them with n
    // % kept.size().
    QStringList kept; // a sample of prebuilt messages for the sending half
    forEachPersonalizedMessage(mailing, composer, content.greeting, [&](const PersonalizedMessage &message) {
        bytes += message.composed.size();
        if (kept.size() < 200)
            kept.append(wholeText(message.composed));
        ++built;
    });
    // Time stops before EndMailingDBSupport, so closing the mailing is not counted.
    const double seconds = timer.nsecsElapsed() / 1e9;
    mailing.EndMailingDBSupport();

    out << QStringLiteral("rows %1: built %2 messages (%3 MB) in %4 s: %5 messages/s\n")
               .arg(rows)
               .arg(built)
               .arg(bytes / 1e6, 0, 'f', 1)
               .arg(seconds, 0, 'f', 2)
               .arg(built / seconds, 0, 'f', 0);
    out << QStringLiteral("  resident memory: %1 KB before, +%2 KB after the selection; peak so far %3 KB\n")
               .arg(before)
               .arg(afterSelection - before)
               .arg(peakKb());
    // Flushed here so the building figures appear before the sending half, which may stop early or
    // take long.
    out.flush();

    if (!SmtpSink::installed()) {
        out << "  smtp-sink is not installed (postfix): sending not measured\n";
        return;
    }
    SmtpSink sink;
    if (!sink.start()) {
        out << "  smtp-sink did not start: " << sink.failure() << "\n";
        return;
    }
    int accepted = 0;
    // Sends built messages, one for each that was composed, and returns messages per second;
    // accepted is filled by the call.
    const double sent = socketSendRate(
        sink, built, [&](int n) { return kept.at(n % kept.size()); }, accepted);
    const double buildRate = built / seconds;
    out << QStringLiteral(
               "  sending %1 prebuilt messages through clsSocket to smtp-sink: %2 messages/s (%3 accepted)\n")
               .arg(built)
               .arg(sent, 0, 'f', 0)
               .arg(accepted);
    // Building n messages takes n / buildRate seconds and sending them n / sent, so the share is
    // sent / buildRate: sending 500/s against building 5000/s gives 10%.
    out << QStringLiteral("  building takes %1% of the sending time (target: under 20%)\n")
               .arg(100.0 * sent / buildRate, 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setEngineHost(mainProgramEngineHost());
    QList<int> sizes;
    // Each argument is a row count; one that is not a number reads as 0.
    for (const QString &arg : app.arguments().mid(1))
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    QTextStream out(stdout);
    for (const int rows : sizes)
        run(rows, out);
    return 0;
}
