// The scheduler as a process: it starts the unattended sender for the
// mailing that is due, which sends it to postfix's smtp-sink, and a second
// scheduler on the same program folder refuses to run.
#include "schedulefixture.h"

#include "scheduler/schedulecontroller.h"
#include "support/mailingfixture.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "support/heldanswer.h"
#include "support/mailservers.h"
#include "support/owndisplay.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <cstring>

namespace {

// The scheduler's environment, its windows on the X display named, or
// headless.
QProcessEnvironment schedulerEnvironment(const TestHome &home, const QString &display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLENVOX_HOME", home.path());
    env.insert("PLENVOX_PROMPTS", "stderr");
    env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    env.remove("SESSION_MANAGER");
    env.insert("PLENVOX_TIME_SCALE", "0.01"); // a poll every 100 ms
    return env;
}

// Makes the mailing due in this minute, away from its end so the due minute
// lasts through the scheduler's start.
void scheduleForThisMinute(qint32 mailing)
{
    ASSERT_TRUE(waitUntil([] { return QTime::currentTime().second() < 40; }, 30000));
    const QDateTime now = QDateTime::currentDateTime();
    Database db = Database::open(SystemDatabasePath());
    db.execute("UPDATE MailEvent SET Active = -1, MailingSent = 0, ScheduledDate = ?, ScheduledTime = ? "
               "WHERE MailEventName = ?",
               {now.date(), QTime(now.time().hour(), now.time().minute()), mailing});
}

// The unattended senders the scheduler started for this program folder:
// detached, so the test finds them by their program and environment.
QList<qint64> sendersOf(const TestHome &home)
{
    QList<qint64> pids;
    const QString courlane = QFileInfo(binPath("courlane")).canonicalFilePath();
    const QByteArray homeEntry = "PLENVOX_HOME=" + home.path().toUtf8();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != courlane)
            continue;
        QFile environ("/proc/" + entry + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(homeEntry))
            pids.append(pid);
    }
    return pids;
}

class SchedulerProcess
{
  public:
    explicit SchedulerProcess(const TestHome &home, const QString &display = {})
    {
        m_process.setProcessEnvironment(schedulerEnvironment(home, display));
        m_process.start(binPath("horadex"), {});
    }
    ~SchedulerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

  private:
    QProcess m_process;
};

} // namespace

TEST_F(HomeTest, HoradexStartsTheDueMailingOnceAndASecondSchedulerRefuses)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    const qint32 due = StoredMailing::create(StoredMailing::recipients(3));
    StoredMailing::useServer(sink.port());
    ASSERT_NO_FATAL_FAILURE(scheduleForThisMinute(due));
    const QDateTime now = QDateTime::currentDateTime();
    const qint32 later = ScheduleFixture::addMailing(
        "Customers", {{"ScheduledDate", now.date()}, {"ScheduledTime", now.addSecs(2 * 3600).time()}});

    SchedulerProcess first(home);
    SchedulerProcess second(home);
    ASSERT_TRUE(waitUntil([&] { return !first.running() || !second.running(); }, 60000));
    SchedulerProcess &refused = first.running() ? second : first;
    SchedulerProcess &scheduler = first.running() ? first : second;
    EXPECT_EQ(refused.process().exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(refused.process().readAllStandardError())
                    .contains("PROMPT Horadex: Horadex is already running for this program folder."));

    // The sender adds its counts to the mailing's row when the mailing ends.
    const bool ended = waitUntil(
        [&] {
            return StoredMailing::sendLog().contains("*** MAILING ENDS HERE ") &&
                   ScheduleFixture::column(due, "SentCount").toInt() > 0;
        },
        120000);
    // Further polls of the same minute start nothing more.
    waitUntil([] { return false; }, 1500);
    const QList<qint64> senders = sendersOf(home);
    for (qint64 pid : senders)
        ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(ended) << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(scheduler.running());
    EXPECT_EQ(senders.size(), 1);
    EXPECT_EQ(StoredMailing::sendLog().count("*** MAILING ENDS HERE "), 1);
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      3\r\n")) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), 3);
    EXPECT_NE(ScheduleFixture::column(due, "MailingSent").toInt(), 0);
    EXPECT_EQ(ScheduleFixture::column(due, "SentCount").toInt(), 3);
    EXPECT_FALSE(ScheduleFixture::column(due, "DateSent").toString().isEmpty());
    EXPECT_EQ(ScheduleFixture::column(later, "MailingSent").toInt(), 0);
    EXPECT_TRUE(ScheduleFixture::column(later, "DateSent").isNull());
    EXPECT_TRUE(ScheduleFixture::errorRows().isEmpty());
}

// Two scheduled mailings that fail: one whose server is down, after an
// earlier send that worked, and one whose list was deleted. Each sender
// ends its log with the reason and the end block; the earlier send's date
// and counts stay, nothing untried is counted failed, and each attempt is
// recorded, so that the scheduler lists both as failed.
TEST_F(HomeTest, HoradexRecordsFailedScheduledAttemptsAndKeepsTheEarlierSend)
{
    const qint32 serverDown = StoredMailing::create(StoredMailing::recipients(3));
    StoredMailing::useServer(freeLoopbackPort()); // nothing listens there
    MailingFixture::addList("Gone", "Gone.mdb", StoredMailing::recipients(2), {"City"});
    const qint32 listDeleted = StoredMailing::addMailing("Gone", "Weekly");
    ASSERT_TRUE(waitUntil([] { return QTime::currentTime().second() < 40; }, 30000));
    const QDateTime now = QDateTime::currentDateTime();
    {
        Database db = Database::open(SystemDatabasePath());
        db.execute("UPDATE MailEvent SET Active = -1, MailingSent = 0, ScheduledDate = ?, ScheduledTime = ?",
                   {now.date(), QTime(now.time().hour(), now.time().minute())});
        db.execute("UPDATE MailEvent SET DateSent = 'Dec 01 2026  09:30 AM', SentCount = 5, SentCountFailed = 0 "
                   "WHERE MailEventName = ?",
                   {serverDown});
        db.execute("DELETE FROM List WHERE ListName = 'Gone'");
    }

    SchedulerProcess scheduler(home);
    const auto attempts = [] {
        int count = 0;
        for (const ErrorRow &row : ScheduleFixture::errorRows())
            count += row.ErrFunction == "SendMail" ? 1 : 0;
        return count;
    };
    const bool recorded = waitUntil(
        [&] { return attempts() == 2 && StoredMailing::sendLog().count("*** MAILING ENDS HERE ") == 2; }, 120000);
    for (qint64 pid : sendersOf(home))
        ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(recorded) << StoredMailing::sendLog().toStdString();

    const QString log = StoredMailing::sendLog();
    const qsizetype gone = log.indexOf("Reason: The 'Gone' mailing list has been deleted from Plenvox.\r\n");
    ASSERT_GE(gone, 0) << log.toStdString();
    EXPECT_TRUE(log.mid(gone).section("\r\n", 1, 4).startsWith("*****")) << "the end block follows the reason";
    EXPECT_EQ(log.count("Reason: "), 2) << log.toStdString();

    EXPECT_EQ(ScheduleFixture::column(serverDown, "DateSent").toString(), "Dec 01 2026  09:30 AM");
    EXPECT_EQ(ScheduleFixture::column(serverDown, "SentCount").toInt(), 5);
    EXPECT_EQ(ScheduleFixture::column(serverDown, "SentCountFailed").toInt(), 0);
    EXPECT_TRUE(ScheduleFixture::column(listDeleted, "DateSent").isNull());
    for (const qint32 number : {serverDown, listDeleted})
        EXPECT_NE(ScheduleFixture::column(number, "MailingSent").toInt(), 0) << "launched once";
    for (const ScheduledMailing &listed : MailingStore().scheduled(true, {}))
        EXPECT_EQ(scheduleRowTexts(listed).at(ColSent), "Failed") << listed.number;
    EXPECT_TRUE(scheduler.running());
}

// Two mailings of one list scheduled in the same minute: the scheduler starts
// both, the second waits while the first sends and then goes; each is sent
// once, one after the other, and neither is recorded as failed.
TEST_F(HomeTest, TwoMailingsOfOneListScheduledInOneMinuteAreBothSentInTurn)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    constexpr int Recipients = 4;
    const qint32 first = StoredMailing::create(StoredMailing::recipients(Recipients));
    const qint32 second = StoredMailing::addMailing();
    StoredMailing::useServer(sink.port());
    // Slow enough that the second sender starts while the first sends (0.9 s
    // a message: too short for the scheduler's time scale to shorten).
    StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 9}});
    ASSERT_TRUE(waitUntil([] { return QTime::currentTime().second() < 40; }, 30000));
    const QDateTime now = QDateTime::currentDateTime();
    {
        Database db = Database::open(SystemDatabasePath());
        db.execute("UPDATE MailEvent SET Active = -1, MailingSent = 0, ScheduledDate = ?, ScheduledTime = ?",
                   {now.date(), QTime(now.time().hour(), now.time().minute())});
    }

    SchedulerProcess scheduler(home);
    // A run's row is written before its log's end block: both are waited for.
    const auto bothEnded = [] { return StoredMailing::sendLog().count("*** Total Passed:      4\r\n") == 2; };
    const bool sent = waitUntil(
        [&] {
            return ScheduleFixture::column(first, "SentCount").toInt() == Recipients &&
                   ScheduleFixture::column(second, "SentCount").toInt() == Recipients && bothEnded();
        },
        120000);
    for (qint64 pid : sendersOf(home))
        ::kill(pid_t(pid), SIGTERM);
    const QString log = StoredMailing::sendLog();
    ASSERT_TRUE(sent) << log.toStdString();
    EXPECT_TRUE(log.contains("Waiting: the list 'Customers' is being sent now by another mailing")) << log.toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), 2 * Recipients);
    EXPECT_TRUE(ScheduleFixture::errorRows().isEmpty());
    // The second waited while the first was being sent.
    EXPECT_LT(log.indexOf("Waiting: the list"), log.indexOf("*** MAILING ENDS HERE "));
}

namespace {

class HoradexEnd : public HomeTest, public ::testing::WithParamInterface<int>
{};

} // namespace

// The system asks the scheduler to end (a logout, a shutdown, Ctrl-C): it
// ends as Close Horadex ends it, with exit code 0 as the other programs.
TEST_P(HoradexEnd, ASignalEndsTheSchedulerAsCloseHoradexDoes)
{
    StoredMailing::create(StoredMailing::recipients(1));
    SchedulerProcess scheduler(home);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(SystemFolder() + "horadex.lock") || !scheduler.running(); },
                          60000));
    ASSERT_TRUE(scheduler.running()) << scheduler.process().readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(scheduler.process().processId()), GetParam()), 0);
    ASSERT_TRUE(scheduler.process().waitForFinished(60000));
    EXPECT_EQ(scheduler.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scheduler.process().exitCode(), 0);
    // Ending is what was asked: nobody is asked whether to stop the events.
    EXPECT_FALSE(QString::fromUtf8(scheduler.process().readAllStandardError())
                     .contains("PROMPT Exit Horadex!: All Scheduled Events will be STOPPED !"));
}

INSTANTIATE_TEST_SUITE_P(Signals, HoradexEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });

// The display goes (a logout, the desktop's end) while the sender that the
// scheduler started waits for the server's answer to the message in
// flight: the scheduler ends as at a signal, the sender awaits the answer,
// marks and counts the message by it and records its run, both name the
// end in Errors.log, and the resume mails nobody twice.
TEST_F(HomeTest, TheDisplayGoesUnderTheSchedulerAndTheSenderItStarted)
{
    OwnDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    HeldSecondAnswer mailing;
    ASSERT_NO_FATAL_FAILURE(scheduleForThisMinute(mailing.mailingNumber));
    SchedulerProcess scheduler(home, display.name());
    ASSERT_TRUE(waitUntil([&] { return mailing.secondMessageSent() || !scheduler.running(); }, 120000));
    ASSERT_TRUE(mailing.secondMessageSent()) << scheduler.process().readAllStandardError().toStdString();
    ASSERT_EQ(sendersOf(home).size(), 1);

    ::kill(pid_t(display.serverPid()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return HeldSecondAnswer::awaited() || sendersOf(home).isEmpty(); }, 30000));
    ASSERT_TRUE(HeldSecondAnswer::awaited()) << StoredMailing::sendLog().toStdString();
    mailing.server.release();
    ASSERT_TRUE(scheduler.process().waitForFinished(30000)) << "the scheduler ends";
    EXPECT_EQ(scheduler.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scheduler.process().exitCode(), 0) << scheduler.process().readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return sendersOf(home).isEmpty(); }, 30000)) << "the sender ends";

    mailing.expectTheRunRecorded(2, "The display was lost.");
    const QString errors = QString::fromUtf8(readFileBytes(home.file("Errors.log")));
    EXPECT_EQ(errors.count("Called From: runProgramLoop in programend\r\n0 - The display was lost."), 2)
        << errors.toStdString();
    mailing.expectTheResumeToMailTheRestOnce(home);
}
