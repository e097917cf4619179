// The unattended sender as a process: a stored mailing of a few dozen
// recipients sent to postfix's smtp-sink on loopback, every dumped message
// read back by Python's e-mail parser.
#include "support/mailboxforms.h"
#include "support/courlaneprocess.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "common/generalprocedures.h"
#include "common/programfolders.h"
#include "common/settingssection.h"
#include "common/stores/errortablestore.h"
#include "engine/sendlog.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "sender/clsmain.h"
#include "support/mailservers.h"
#include "support/scriptedserver.h"
#include "support/mimeparse.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Makes the database file again with the sqlite3 shell, from its own dump, as
// a user's tool would: the new file is in rollback-journal mode.
bool remakeWithSqliteShell(const QString &path)
{
    QProcess dump;
    dump.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    if (!dump.waitForFinished(30000) || dump.exitCode() != 0)
        return false;
    const QString made = path + QStringLiteral(".shell");
    QProcess load;
    load.start(QStringLiteral("sqlite3"), {made});
    load.write(dump.readAllStandardOutput());
    load.closeWriteChannel();
    if (!load.waitForFinished(30000) || load.exitCode() != 0)
        return false;
    if (!QFile::remove(path) || !QFile::rename(made, path))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(20).at(18) == 1; // rollback-journal mode
}

// The lines of a log in which every message stands whole: each "Ready for
// Send" is followed by its message's exchange, or by the end of its mailing.
// Returns the first line where another line came between.
QString firstCutIntoMessage(const QString &log)
{
    static const QStringList message{"C: MAIL FROM:", "S: 250", "C: RCPT TO:",      "S: 250",
                                     "C: DATA",       "S: 354", "C: <CrLf>.<CrLf>", "S: 250"};
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QLatin1String("Ready for Send") || lines.value(i + 1).startsWith("Mailing Complete"))
            continue;
        for (qsizetype step = 0; step < message.size(); ++step) {
            if (!lines.value(i + 1 + step).startsWith(message[step]))
                return QString::number(i + 1 + step) + ": " + lines.value(i + 1 + step);
        }
    }
    return {};
}

} // namespace

TEST_F(HomeTest, CourlaneSendsAStoredMailingThroughSmtpSink)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();

    const auto recipients = StoredMailing::recipients(36);
    const qint32 mailingNumber = StoredMailing::create(recipients);
    StoredMailing::useServer(sink.port());
    StoredMailing::setMessage({{"SendType", 2},
                               {"HTMLText", "<html><body><p>Hello &lt;&lt;FirstName&gt;&gt; of &lt;&lt;City&gt;&gt;</p>"
                                            "</body></html>"},
                               {"UseGreetingManager", -1},
                               {"GreetingType", 1}});

    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber),
                                           [&] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); });
    EXPECT_FALSE(stderrText.contains("PROMPT")) << stderrText.toStdString();
    ASSERT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      36\r\n"))
        << StoredMailing::sendLog().toStdString();

    // Every dumped message parses cleanly and carries its recipient's own merge.
    QMap<QString, MailingFixture::ListRow> byAddress;
    for (const auto &r : recipients)
        byAddress.insert(r["EAddress"].toString(), r);
    QSet<QString> seen;
    const QStringList messages = sink.dumpedMessages();
    EXPECT_EQ(messages.size(), recipients.size());
    QList<QByteArray> raw;
    for (const QString &message : messages)
        raw << message.toUtf8();
    // One run of the parser for all: it starts slowly on a busy machine.
    const QJsonArray parsedMessages = parseAllWithPythonEmail(raw);
    ASSERT_EQ(parsedMessages.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString &message = messages[i];
        const QJsonObject parsed = parsedMessages[i].toObject();
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.left(400).toStdString();
        const QString to = parsed["headers"].toObject()["To"].toArray().first().toString();
        const qsizetype open = to.indexOf('<');
        const QString address = to.mid(open + 1, to.indexOf('>') - open - 1);
        ASSERT_TRUE(byAddress.contains(address)) << to.toStdString();
        EXPECT_FALSE(seen.contains(address));
        seen.insert(address);
        const QString first = byAddress[address]["FirstName"].toString();
        const QString city = byAddress[address]["City"].toString();
        const QString text = partTexts(parsed["body"].toObject()).join('\n');
        for (const QString &merged :
             QStringList{"Hello " + first + ",", "our store in " + city, "Hello " + first + " of " + city})
            EXPECT_TRUE(text.contains(merged)) << address.toStdString() << ": " << merged.toStdString();
    }

    for (const QString &mark : StoredMailing::sentMarks())
        EXPECT_EQ(mark, "SentNov5");
}

// A setting present with an empty value reads as its default, as a missing
// one does; delivery options that name no server send through MailServer.
TEST_F(HomeTest, CourlaneSendsWithEmptySettingsAndThroughTheDefaultServer)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    const struct
    {
        const char *name;
        QMap<QString, QString> settings;
        QString optionsServer;
    } cases[] = {
        {"empty settings", {{"WordWrapSize", ""}, {"GroupMailBlockSize", ""}, {"MailServer", ""}}, "127.0.0.1"},
        {"blank server", {{"MailServer", "127.0.0.1"}}, " "},
    };
    SmtpSink sink;
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    StoredMailing::create(StoredMailing::recipients(4));
    StoredMailing::useServer(sink.port());
    for (const auto &c : cases) {
        StoredMailing::writeList(StoredMailing::recipients(4));
        const qint32 mailingNumber = StoredMailing::addMailing();
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it)
            StoredMailing::setSetting(it.key(), it.value());
        StoredMailing::setOptions({{"SmtpServer", c.optionsServer}});
        QFile::remove(appFile(AppNames::SendLog));

        const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), [] {
            return StoredMailing::sendLog().contains("*** MAILING ENDS HERE ");
        });
        EXPECT_FALSE(stderrText.contains("PROMPT")) << c.name << ": " << stderrText.toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      4\r\n"))
            << c.name << ": " << StoredMailing::sendLog().toStdString();
        EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(4, "SentNov5")) << c.name;
    }
}

// The port too: empty, it is the default port 25, not a conversion error.
TEST_F(HomeTest, EmptySendingSettingsReadAsTheirDefaults)
{
    for (const char *key : {"WordWrapSize", "SMTPPort", "GroupMailBlockSize", "ServerWantsBracket", "BracketOnFrom",
                            "CheckIfDomainWantsTextOnly", "SelectionTimeout"})
        StoredMailing::setSetting(key, "");
    const SendSettings read = readSenderSettings(appFile(AppNames::SettingsFile)).send;
    const SendSettings defaults;
    EXPECT_EQ(read.WordWrapSize, 76);
    EXPECT_EQ(read.SMTPPort, 25);
    EXPECT_EQ(read.GroupMailBlockSize, 10);
    EXPECT_EQ(read.ServerWantsBracket, defaults.ServerWantsBracket);
    EXPECT_EQ(read.BracketOnFrom, defaults.BracketOnFrom);
    EXPECT_EQ(read.CheckIfDomainWantsTextOnly, defaults.CheckIfDomainWantsTextOnly);
    EXPECT_EQ(read.SelectionTimeout, 30);
}

TEST_F(HomeTest, CourlaneRefusesABadCommandLine)
{
    const struct
    {
        QString argument;
        QString prompt;
    } cases[] = {
        {";12;db;err", "Invalid Parameter count."},
        {";12;db;err;XYZ", "Invalid Key value.XYZ"},
        {";99;db;err;PVX", "This MailEvent does not exist:  99"},
        {";abc;db;err;PVX", "An Error occured: 13\\nType mismatch"},
    };
    StoredMailing::create(StoredMailing::recipients(3));
    for (const auto &c : cases) {
        const QString stderrText = runCourlane(home, c.argument, [] { return false; });
        EXPECT_TRUE(stderrText.contains(c.prompt)) << c.argument.toStdString() << ": " << stderrText.toStdString();
    }
}

// Senders started together by the scheduler on databases another tool made
// (each mailing to a list of its own: one list is sent by one mailing at a
// time): each switches the system database to WAL while the others open it,
// and the first to log begins the over-long send log again under the others'
// feet.
TEST_F(HomeTest, FourCourlanesStartedTogetherAllSendAndLogTheirEnds)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    SmtpSink sink;
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();

    constexpr int Senders = 4;
    constexpr int Recipients = 12;
    QList<qint32> mailings{StoredMailing::create(StoredMailing::recipients(Recipients))};
    QStringList lists{StoredMailing::listPath()};
    while (mailings.size() < Senders) {
        const QString name = QStringLiteral("Customers%1").arg(mailings.size());
        MailingFixture::addList(name, name + ".mdb", StoredMailing::recipients(Recipients), {"City"});
        lists << ListFolder() + name + ".mdb";
        mailings << StoredMailing::addMailing(name);
    }
    StoredMailing::useServer(sink.port());
    ASSERT_TRUE(remakeWithSqliteShell(SystemDatabasePath()));
    for (const QString &list : std::as_const(lists))
        ASSERT_TRUE(remakeWithSqliteShell(list));
    // Room for a line or two, less than a start block: the log is begun again
    // as the four start, before any of them can have ended (a run holds its
    // messages' lines for a moment, and a short one writes them with its end).
    home.write(QStringLiteral("sendlog.log"), QByteArray(SendLog::MaxSize - 200, 'x'));

    std::vector<std::unique_ptr<QProcess>> senders;
    for (qint32 mailing : mailings) {
        auto courlane = std::make_unique<QProcess>();
        courlane->setProcessEnvironment(senderEnvironment(home));
        courlane->start(binPath("courlane"), {courlaneArgument(mailing)});
        senders.push_back(std::move(courlane));
    }
    // Each sender records its counts on its mailing's row just before it
    // writes its end banner.
    const auto recorded = [] {
        Database db = Database::open(SystemDatabasePath());
        return db.scalar("SELECT count(*) FROM MailEvent WHERE SentCount > 0").toInt();
    };
    const auto ends = [] { return StoredMailing::sendLog().count(QStringLiteral("*** MAILING ENDS HERE ")); };
    waitUntil([&] { return recorded() == Senders; }, 60000);
    waitUntil([&] { return ends() == Senders; }, 60000);
    for (const auto &courlane : senders) {
        if (courlane->state() != QProcess::NotRunning) {
            courlane->kill();
            courlane->waitForFinished(10000);
        }
        const QString stderrText = QString::fromUtf8(courlane->readAllStandardError());
        EXPECT_FALSE(stderrText.contains("PROMPT")) << stderrText.toStdString();
    }

    const QString log = StoredMailing::sendLog();
    EXPECT_FALSE(log.contains(QString(100, 'x'))) << "the over-long log was not begun again";
    EXPECT_EQ(ends(), Senders) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("*** Total Passed:      %1\r\n").arg(Recipients)), Senders);
    // Each message's lines go to the shared log in one write.
    EXPECT_EQ(firstCutIntoMessage(log).toStdString(), "");
    for (const QString &list : std::as_const(lists)) {
        Database db = Database::open(list);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM AddressList WHERE Sent = 'SentNov5'").toInt(), Recipients)
            << list.toStdString();
    }
}

namespace {

// The error table's failed attempts of a mailing, by their reasons.
QStringList failedAttempts(qint32 mailingNumber)
{
    QStringList reasons;
    for (const ErrorRow &row : StoredMailing::failedAttempts(mailingNumber))
        reasons << row.ErrDescription;
    return reasons;
}

} // namespace

// What courlane reaches, and what it says when it does not: a missing
// attachment refuses the start with nothing sent; an invalid address is
// counted failed; a list whose write lock another connection holds ends
// the mailing after its first message, with the failure logged.
TEST_F(HomeTest, CourlaneCountsEveryRecipientOrRefusesTheStart)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(3));
    StoredMailing::useServer(sink.port());
    const auto ended = [] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); };

    // A missing attachment: nothing is sent.
    const QString missing = home.file("gone/price list.pdf");
    StoredMailing::setMessage({{"Attachments", missing}});
    QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), refusedAndTold);
    EXPECT_TRUE(stderrText.contains(missing)) << stderrText.toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains(
        "Reason: Files of the message are missing or cannot be read: " + missing + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(sink.dumpedMessages().isEmpty());
    EXPECT_EQ(failedAttempts(mailingNumber).size(), 1);
    StoredMailing::setMessage({{"Attachments", QString()}});

    // A pipe named as a picture: never opened, so the start is refused at
    // once instead of waiting for a writer with the list's lock held.
    const QString pipe = home.file("Attach/logo.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    StoredMailing::setMessage(
        {{"SendType", 1}, {"HTMLText", QString("<html><body><img src=\"" + pipe + "\"></body></html>")}});
    QFile::remove(appFile(AppNames::SendLog));
    stderrText = runCourlane(home, courlaneArgument(mailingNumber), refusedAndTold);
    EXPECT_TRUE(stderrText.contains(pipe)) << stderrText.toStdString();
    EXPECT_TRUE(
        StoredMailing::sendLog().contains("Reason: Files of the message are not regular files: " + pipe + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(sink.dumpedMessages().isEmpty());
    EXPECT_EQ(failedAttempts(mailingNumber).size(), 2);
    QFile::remove(pipe);
    StoredMailing::setMessage({{"SendType", 0}, {"HTMLText", QVariant()}});

    // Invalid addresses among valid ones, and cells that are no one mailbox
    // (words or specials inside angle brackets, two mailboxes): none is
    // offered to the server rebuilt or cut to one of its mailboxes.
    const QList<RefusedForm> &refusedForms = refusedMailboxForms();
    auto rows = StoredMailing::recipients(3 + int(refusedForms.size()));
    rows[1]["EAddress"] = "nobody.example.com";
    for (qsizetype i = 0; i < refusedForms.size(); ++i)
        rows[2 + i]["EAddress"] = refusedForms.at(i).written;
    const QString lastValid = rows.last()["EAddress"].toString();
    StoredMailing::writeList(rows);
    QFile::remove(appFile(AppNames::SendLog));
    stderrText = runCourlane(home, courlaneArgument(mailingNumber), ended);
    EXPECT_FALSE(stderrText.contains("PROMPT")) << stderrText.toStdString();
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Invalid address, not sent: nobody.example.com\r\n")) << log.toStdString();
    for (const RefusedForm &form : refusedForms)
        EXPECT_TRUE(log.contains(
            (form.twoAddresses ? "Address holds two addresses, not sent: " : "Invalid address, not sent: ") +
            mailboxAddress(form.written) + "\r\n"))
            << form.written.toStdString();
    EXPECT_EQ(log.count("C: RCPT TO:"), 2) << log.toStdString();
    EXPECT_TRUE(log.contains("C: RCPT TO:<" + lastValid + ">")) << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("*** Total Passed:      2\r\n*** Total Failed:      %1\r\n").arg(1 + refusedForms.size())))
        << log.toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), 2);

    // The list's write lock held by another connection: the first mark fails.
    StoredMailing::writeList(StoredMailing::recipients(3));
    QFile::remove(appFile(AppNames::SendLog));
    QFile::remove(appFile(AppNames::ErrorLog));
    Database holder = Database::open(StoredMailing::listPath());
    holder.execute("BEGIN IMMEDIATE");
    stderrText = runCourlane(home, courlaneArgument(mailingNumber), ended);
    holder.execute("ROLLBACK");
    const QString lockedLog = StoredMailing::sendLog();
    EXPECT_TRUE(lockedLog.contains("Reason: The sent mark could not be written to the list Customers.\r\n"))
        << lockedLog.toStdString();
    EXPECT_TRUE(lockedLog.contains("*** Total Passed:      1\r\n")) << lockedLog.toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), 3);
    QFile errors(appFile(AppNames::ErrorLog));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly)) << "courlane keeps its engine's failures in Errors.log";
    EXPECT_TRUE(errors.readAll().contains("Called From: UpdateSuccessfulSentFlag in SendMDBList"));
    EXPECT_EQ(failedAttempts(mailingNumber).size(), 3); // the missing attachment, the pipe, the locked list
}

// Two senders started a moment apart on one mailing of the addresses not yet
// marked, with a delay between messages: the second is refused before it
// sends anything, says that this mailing is being sent now, and is recorded
// as a failed attempt; every recipient gets one message.
TEST_F(HomeTest, ASecondCourlaneOnTheSameMailingIsRefusedAndNobodyGetsTwoMessages)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    constexpr int Recipients = 20;
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
    StoredMailing::useServer(sink.port());
    StoredMailing::setOptions({{"bSendInBlocks", -1},
                               {"SendBlockSize", 1000},
                               {"bIfNotYetFlagged", -1},
                               {"SentFlagToCheck", "SentNov5"},
                               {"bInsertTimeDelay", -1},
                               {"TimeDelay", 2}});

    QProcess first;
    first.setProcessEnvironment(senderEnvironment(home));
    first.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(waitUntil([&] { return !sink.dumpedMessages().isEmpty(); }, 20000));
    const QString reason = QString("This mailing (number %1, to the list 'Customers') is being sent now by another "
                                   "run of it.")
                               .arg(mailingNumber);
    // Its end block, which the first sender's run has not written yet, is
    // the refused sender's: until it is in, the sender is not done.
    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), [&](const QString &said) {
        return StoredMailing::sendLog().contains("Reason: " + reason) && refusedAndTold(said);
    });
    EXPECT_TRUE(stderrText.contains("PROMPT Mailing Being Sent: ")) << stderrText.toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), QStringList{reason});

    EXPECT_TRUE(endCourlaneOncePassed(first, Recipients)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), Recipients);
    EXPECT_EQ(toLinesOf(sink.dumpedMessages()).size(), Recipients);
    EXPECT_EQ(StoredMailing::sendLog().count("*** MAILING ENDS HERE "), 2);
}

// The settings file's first-run placeholder as the server, and delivery
// options that name none: nothing is connected to, and the log and the error
// table say why and where the server is set.
TEST_F(HomeTest, CourlaneRefusesAMailingWithoutAMailServer)
{
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(2));
    StoredMailing::setSetting("MailServer", PlaceholderMailServer);
    StoredMailing::setOptions({{"SmtpServer", " "}});
    const QString reason = "No mail server is set. Set it in Tools > Options, or in the delivery options 'Weekly'.";
    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), refusedAndTold);
    EXPECT_TRUE(stderrText.contains("PROMPT No Mail Server: ")) << stderrText.toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), QStringList{reason});
}

// A refused start's box may wait for ever: the unattended sender's window
// stays until someone comes. The send log ends on the reason and the end
// block before the box waits, so a sender killed outright meanwhile (kill
// -9) has lost none of it.
TEST_F(HomeTest, CourlaneEndsTheLogOfARefusedStartBeforeItsBoxWaits)
{
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(2));
    StoredMailing::setOptions({{"From", PlaceholderSenderAddress}});
    const QString reason = "The 'From' address of the delivery options 'Weekly' is a placeholder. Enter your own in "
                           "step 3 of the Delivery Options wizard.";
    QProcessEnvironment environment = senderEnvironment(home);
    environment.remove("PLENVOX_PROMPTS"); // the box waits for an answer, as on a desktop
    QProcess courlane;
    courlane.setProcessEnvironment(environment);
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    const bool ended = waitUntil([] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); }, 30000);
    courlane.kill();
    courlane.waitForFinished(10000);

    const QString log = StoredMailing::sendLog();
    ASSERT_TRUE(ended) << log.toStdString();
    const qsizetype said = log.indexOf("Reason: " + reason + "\r\n");
    EXPECT_GE(said, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("*** MAILING ENDS HERE ", said), said) << log.toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), QStringList{reason});
}

// Delivery options that still send from the first start's placeholder: the
// unattended sender connects to nothing, and says why and where the sender
// is set.
TEST_F(HomeTest, CourlaneSendsNothingFromAPlaceholderSender)
{
    ScriptedServer server;
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(2));
    StoredMailing::useServer(server.port());
    StoredMailing::setOptions({{"From", PlaceholderSenderAddress}});
    const QString reason = "The 'From' address of the delivery options 'Weekly' is a placeholder. Enter your own in "
                           "step 3 of the Delivery Options wizard.";
    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), refusedAndTold);
    EXPECT_TRUE(stderrText.contains("PROMPT Placeholder Address: ")) << stderrText.toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), QStringList{reason});
    EXPECT_EQ(server.connectionCount(), 0);
}
