// However the unattended sender ends in the middle of a mailing, the run
// leaves its record: a signal from the system stops it as Stop does and the
// program ends, and a run killed outright is recorded by the next start of a
// program with the counts it had reached.
#include "support/courlaneprocess.h"
#include "support/mailservers.h"
#include "support/processsignal.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "platform/processfilelock.h"
#include "platform/timescale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

int markedSent()
{
    int marked = 0;
    for (const QString &mark : StoredMailing::sentMarks())
        marked += mark.isEmpty() ? 0 : 1;
    return marked;
}

// The messages the server took, as the send log says: the line of each
// message's end, with the stop that came while its answer was awaited
// between the two when a signal came then, and the answer.
qsizetype messagesTakenIn(const QString &log)
{
    static const QRegularExpression taken(QStringLiteral(
        R"(C: <CrLf>\.<CrLf>\r\n(?:Stopping once the mail server answers the message under way\r\n)?S: 250)"));
    return log.count(taken);
}

class SenderEndTest : public SinkMailingTest
{
  protected:
    SenderEndTest()
        : SinkMailingTest(Recipients)
    {
    }
    void SetUp() override
    {
        SinkMailingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A tenth of a second between messages: the mailing is under way for
        // far longer than the test needs to reach it.
        StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 1}});
    }

    void TearDown() override
    {
        courlane.kill();
        courlane.waitForFinished(10000);
    }

    // Starts the mailing and waits until a few messages have been accepted.
    void sendSome()
    {
        courlane.setProcessEnvironment(senderEnvironment(home));
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        ASSERT_TRUE(courlane.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return markedSent() >= 5; }, 60000)) << StoredMailing::sendLog().toStdString();
    }

    static constexpr int Recipients = 200;
    QProcess courlane;
};

} // namespace

// SIGTERM, SIGINT or SIGHUP in the middle of a send: the mailing stops as
// Stop stops it, its send log ends with the reason and the end block, its
// run is on the mailing's row with every address marked, and the program
// ends with success.
TEST_F(SenderEndTest, ASignalStopsTheMailingRecordsItsRunAndEndsTheProgram)
{
    const struct
    {
        int signal;
        const char *name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoredMailing::writeList(StoredMailing::recipients(Recipients));
        Database::open(SystemDatabasePath()).execute("UPDATE MailEvent SET SentCount = 0, DateSent = NULL");
        QFile::remove(home.file("sendlog.log"));
        sendSome();
        ASSERT_TRUE(signalProcess(courlane, c.signal));
        ASSERT_TRUE(courlane.waitForFinished(30000)) << StoredMailing::sendLog().toStdString();
        EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(courlane.exitCode(), 0);

        const QString log = StoredMailing::sendLog();
        EXPECT_TRUE(log.contains(QString("Reason: The program was asked to end (%1).\r\n").arg(c.name)))
            << log.toStdString();
        EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
        const int marked = markedSent();
        EXPECT_LT(marked, Recipients);
        // Every message through is in the log, also those its last moment held.
        EXPECT_EQ(messagesTakenIn(log), marked);
        EXPECT_EQ(StoredMailing::record(mailingNumber).first, marked);
        EXPECT_FALSE(StoredMailing::record(mailingNumber).second.isEmpty()) << "dated as sent";
        EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    }
}

// A signal while the mailing goes as fast as the server takes it: every
// message through is in the send log, also those whose lines the run still
// held, before its reason and end block.
TEST_F(SenderEndTest, ASignalAtFullSpeedLeavesEveryMessageThroughInTheLog)
{
    StoredMailing::writeList(StoredMailing::recipients(5000));
    StoredMailing::setOptions({{"bInsertTimeDelay", 0}});
    sendSome();
    ASSERT_TRUE(signalProcess(courlane, SIGTERM));
    ASSERT_TRUE(courlane.waitForFinished(30000));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.right(2000).toStdString();
    EXPECT_EQ(messagesTakenIn(log), markedSent());
}

// kill -9 in the middle of a send: the run is known from its start, and the
// next start of a program (here a sender refusing its command line) records
// the counts it had reached, at most the marked addresses and short by no
// more than the message in flight, and the failed attempt.
TEST_F(SenderEndTest, ARunKilledOutrightIsRecordedByTheNextStart)
{
    sendSome();
    courlane.kill();
    ASSERT_TRUE(courlane.waitForFinished(10000));
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 0);
    ASSERT_EQ(StoredMailing::pendingRuns().size(), 1);

    QProcess next;
    next.setProcessEnvironment(senderEnvironment(home));
    next.start(binPath("courlane"), {";1;x;y;WRONGKEY"});
    ASSERT_TRUE(next.waitForFinished(30000));
    const int marked = markedSent();
    const auto [sent, dateSent] = StoredMailing::record(mailingNumber);
    EXPECT_LE(sent, marked);
    EXPECT_GE(sent, marked - 1);
    EXPECT_FALSE(dateSent.isEmpty()) << "dated as sent";
    EXPECT_EQ(StoredMailing::failedAttempts(mailingNumber).size(), 1);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
}

// A signal wherever the run waits, for a server that holds its answer (to
// the connection or, past the few seconds it is given, to a message's end),
// for the delay before a message or for a list that another sender sends:
// the run ends, the message under way abandoned and its recipient unmarked,
// with the signal named as the reason, the end block and the record of what
// the server accepted, and the program ends with success.
TEST_F(HomeTest, ASignalEndsTheRunAtOnceWhateverItWaitsFor)
{
    constexpr int Recipients = 10;
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
    const struct
    {
        const char *name;
        int signal;
        const char *signalName;
        std::function<void(ScriptedServer &)> script;
        QVariantMap options;
        bool listBusy; // another sender holds the list
        std::function<bool(const ScriptedServer &)> reached;
        int passed;
    } cases[] = {
        {"the greeting held",
         SIGTERM,
         "SIGTERM",
         [](ScriptedServer &server) { server.silent(); },
         {},
         false,
         [](const ScriptedServer &server) { return server.connectionCount() == 1; },
         0},
        {"the answer to the sixth message's end held",
         SIGTERM,
         "SIGTERM",
         [](ScriptedServer &server) {
             server.greet();
             server.accept(5);
             server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").silent();
         },
         {},
         false,
         // HELO, four lines for each of five messages, and the sixth's
         // sender, recipient, DATA and body.
         [](const ScriptedServer &server) { return server.received().size() == 1 + 5 * 4 + 4; },
         5},
        {"the delay before the first message",
         SIGINT,
         "SIGINT",
         [](ScriptedServer &server) { server.greet(); },
         {{"bInsertTimeDelay", -1}, {"TimeDelay", 600}},
         false,
         [](const ScriptedServer &server) { return server.received().size() == 1; },
         0},
        {"the wait for a list another sender sends",
         SIGTERM,
         "SIGTERM",
         [](ScriptedServer &) {},
         {},
         true,
         [](const ScriptedServer &) { return StoredMailing::sendLog().contains("Waiting: the list 'Customers'"); },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        c.script(server);
        StoredMailing::writeList(StoredMailing::recipients(Recipients));
        StoredMailing::useServer(server.port());
        StoredMailing::setOptions({{"bInsertTimeDelay", 0}, {"TimeDelay", 0}});
        StoredMailing::setOptions(c.options);
        Database::open(SystemDatabasePath()).execute("UPDATE MailEvent SET SentCount = 0, DateSent = NULL");
        QFile::remove(home.file("sendlog.log"));
        auto otherSender = std::make_unique<ProcessFileLock>();
        if (c.listBusy) {
            ASSERT_EQ(otherSender->tryLock(StoredMailing::listPath()), ProcessFileLock::Locked);
        }

        QProcess courlane;
        courlane.setProcessEnvironment(senderEnvironment(home));
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        ASSERT_TRUE(courlane.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return c.reached(server); }, 30000)) << StoredMailing::sendLog().toStdString();
        ASSERT_TRUE(signalProcess(courlane, c.signal));
        // Without the signal, each of these waits lasts from a minute to ten.
        const bool ended = courlane.waitForFinished(30000);
        otherSender.reset();
        const QString log = StoredMailing::sendLog();
        if (!ended) {
            courlane.kill();
            courlane.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << log.toStdString();
        EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(courlane.exitCode(), 0);

        EXPECT_TRUE(log.contains(QString("Reason: The program was asked to end (%1).\r\n").arg(c.signalName)))
            << log.toStdString();
        EXPECT_FALSE(log.contains("Reason: The list")) << log.toStdString();
        EXPECT_FALSE(log.contains("Server Timeout.")) << log.toStdString();
        EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
        const QString told = QString::fromUtf8(courlane.readAllStandardError());
        EXPECT_FALSE(told.contains("is being sent now")) << told.toStdString();
        EXPECT_EQ(markedSent(), c.passed);
        EXPECT_EQ(StoredMailing::record(mailingNumber).first, c.passed);
        EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    }
}

// A signal while the server holds its answer to a message's end (a logout,
// or a session manager's SIGHUP): the server may have taken the message, so
// the run waits for that answer, marks and logs the message by it, then ends
// as a signal ends it. The next run to the addresses not yet marked sends
// none that the server took.
TEST_F(HomeTest, ASignalWhileTheServerHoldsAMessagesEndMarksItByItsAnswer)
{
    constexpr int Recipients = 10;
    constexpr int Through = 5; // messages taken before the held one
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
    StoredMailing::setOptions({{"bInsertTimeDelay", 0},
                               {"bSendInBlocks", -1},
                               {"SendBlockSize", 1000},
                               {"bIfNotYetFlagged", -1},
                               {"SentFlagToCheck", "SentNov5"}});
    const struct
    {
        const char *name;
        int signal;
        const char *signalName;
        QString answer;
        bool taken;
    } cases[] = {
        {"taken, SIGTERM", SIGTERM, "SIGTERM", "250 2.0.0 queued as 4711", true},
        {"taken, SIGHUP", SIGHUP, "SIGHUP", "250 2.0.0 queued as 4711", true},
        {"refused, SIGTERM", SIGTERM, "SIGTERM", "554 5.7.1 Message refused", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoredMailing::writeList(StoredMailing::recipients(Recipients));
        Database::open(SystemDatabasePath()).execute("UPDATE MailEvent SET SentCount = 0, DateSent = NULL");
        QFile::remove(home.file("sendlog.log"));
        ScriptedServer server;
        server.greet();
        server.accept(Through);
        server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyWhenReleased(c.answer);
        StoredMailing::useServer(server.port());

        QProcess courlane;
        courlane.setProcessEnvironment(senderEnvironment(home));
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        ASSERT_TRUE(courlane.waitForStarted(10000));
        // HELO, four lines for each message through, and the held one's four.
        ASSERT_TRUE(server.waitForReceived(1 + (Through + 1) * 4, 30000)) << StoredMailing::sendLog().toStdString();
        ASSERT_TRUE(signalProcess(courlane, c.signal));
        const bool waiting =
            waitUntil([] { return StoredMailing::sendLog().contains("Stopping once the mail server answers"); }, 30000);
        server.release();
        const bool ended = endsWithin(courlane, 30000);
        const QString log = StoredMailing::sendLog();
        ASSERT_TRUE(waiting) << log.toStdString();
        ASSERT_TRUE(ended) << log.toStdString();
        EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(courlane.exitCode(), 0);

        const int accepted = Through + (c.taken ? 1 : 0);
        // In the order it happened: the message's end went out, the signal
        // came, the answer came.
        EXPECT_TRUE(log.contains("C: <CrLf>.<CrLf>\r\nStopping once the mail server answers the message under "
                                 "way\r\nS: " +
                                 c.answer + "\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QString("Reason: The program was asked to end (%1).\r\n").arg(c.signalName)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QString("*** Total Passed:      %1\r\n").arg(accepted))) << log.toStdString();
        EXPECT_FALSE(log.contains("The mailing ended before the server took the message")) << log.toStdString();
        EXPECT_EQ(markedSent(), accepted);
        EXPECT_EQ(StoredMailing::record(mailingNumber).first, accepted);
        EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());

        // The resume offers the server only what it has not taken.
        ScriptedServer resumed;
        resumed.greet();
        resumed.accept(Recipients - accepted);
        resumed.reply("221 bye");
        StoredMailing::useServer(resumed.port());
        runCourlane(home, courlaneArgument(mailingNumber),
                    [] { return StoredMailing::sendLog().count("*** MAILING ENDS HERE") == 2; });
        QStringList offered;
        for (QString line : resumed.received().filter("RCPT TO:"))
            offered << line.remove("RCPT TO:").remove('<').remove('>');
        QStringList rest;
        for (int i = accepted; i < Recipients; ++i)
            rest << QString("r%1@example.com").arg(i, 3, 10, QChar('0'));
        EXPECT_EQ(offered, rest);
        EXPECT_EQ(markedSent(), Recipients);
    }
}

// A signal while the server holds its answer to a message's end, and the
// server closes the connection instead of answering: the run ends for the
// signal alone, one "Reason:" line naming it, the message counted failed.
TEST_F(HomeTest, TheServerClosingWhileTheRunStoppedForASignalAwaitsItsAnswerGivesNoSecondReason)
{
    constexpr int Recipients = 4;
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
    ScriptedServer server;
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyWhenReleased("250 queued");
    StoredMailing::useServer(server.port());

    QProcess courlane;
    courlane.setProcessEnvironment(senderEnvironment(home));
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    // HELO, and the four lines of each of two messages.
    ASSERT_TRUE(server.waitForReceived(1 + 2 * 4, 30000)) << StoredMailing::sendLog().toStdString();
    ASSERT_TRUE(signalProcess(courlane, SIGTERM));
    const bool waiting =
        waitUntil([] { return StoredMailing::sendLog().contains("Stopping once the mail server answers"); }, 30000);
    server.hangUpNow();
    const bool ended = endsWithin(courlane, 30000);
    const QString log = StoredMailing::sendLog();
    ASSERT_TRUE(waiting) << log.toStdString();
    ASSERT_TRUE(ended) << log.toStdString();
    EXPECT_EQ(courlane.exitCode(), 0);
    EXPECT_EQ(log.count("Reason: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Reason: The program was asked to end (SIGTERM).\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("The mailing ended before the server took the message")) << log.toStdString();
    EXPECT_TRUE(log.contains("*** Total Passed:      1\r\n")) << log.toStdString();
    EXPECT_EQ(markedSent(), 1);
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 1);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
}

// A session's end sends SIGHUP and then SIGTERM: Errors.log names the
// sender's end and the send window the end closed, each once, with the
// first signal.
TEST_F(SenderEndTest, TheEndAndTheWindowItClosesAreNamedOnceWithTheFirstSignal)
{
    StoredMailing::writeList(StoredMailing::recipients(Recipients));
    sendSome();
    const auto errorLog = [this] {
        QFile file(home.file("Errors.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(signalProcess(courlane, SIGHUP));
    ASSERT_TRUE(waitUntil([&] { return errorLog().contains("endProgramAsItsCloseBoxesDo in programend"); }, 30000))
        << "the end is in Errors.log";
    signalProcess(courlane, SIGTERM); // while its mailing stops, or once it has gone
    ASSERT_TRUE(courlane.waitForFinished(30000)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(courlane.exitCode(), 0);

    const QString log = errorLog();
    const QString reason = "The program was asked to end (SIGHUP).";
    EXPECT_EQ(log.count("Called From: endProgramAsItsCloseBoxesDo in programend\r\n0 - " + reason + "\r\n"), 1)
        << log.toStdString();
    EXPECT_EQ(log.count("[window] frmSendMail"), 1) << log.toStdString();
    EXPECT_EQ(log.count(reason + " Closed as its close box closes it, answering Cancel: PROMPT "), 1)
        << log.toStdString();
    EXPECT_FALSE(log.contains("SIGTERM")) << log.toStdString();
}
