// The unattended sender as a process whose folder of runs cannot be written,
// or whose descriptors run out: nothing is sent that its record could not
// count.
#include "support/courlaneprocess.h"
#include "support/owndisplay.h"
#include "support/processsignal.h"
#include "support/storedmailing.h"

#include "common/programfolders.h"
#include "platform/timescale.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class CourlaneRunFileTest : public SinkMailingTest
{
  protected:
    CourlaneRunFileTest()
        : SinkMailingTest(3)
    {}
};

int markedSent()
{
    const QList<QString> marks = StoredMailing::sentMarks().values();
    return int(std::count_if(marks.cbegin(), marks.cend(), [](const QString &mark) { return !mark.isEmpty(); }));
}

// The lowest descriptor a process has free: from there on it can open nothing
// once its limit is lowered to it.
int lowestFreeDescriptor(qint64 pid)
{
    QSet<int> open;
    for (const QString &name : QDir(QString("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System))
        open.insert(name.toInt());
    int free = 0;
    while (open.contains(free))
        ++free;
    return free;
}

class CourlaneDescriptorsTest : public SinkMailingTest
{
  protected:
    CourlaneDescriptorsTest()
        : SinkMailingTest(200)
    {}
};

// courlane run as a user of its own, whose processes the system limits to
// `limit` (threads count as processes): a user no other process has, so
// that the limit counts this sender alone. Only root can start it so.
class LimitedCourlane
{
  public:
    LimitedCourlane(const TestHome &home, rlim_t limit)
        : m_uid(uid_t(3000000 + ::getpid()))
    {
        const QString runtime = home.file("runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        giveTo(home.path());
        QProcessEnvironment env = senderEnvironment(home);
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        m_process.setProcessEnvironment(env);
        const uid_t uid = m_uid;
        m_process.setChildProcessModifier([uid, limit] {
            const rlimit processes{limit, limit};
            if (::setrlimit(RLIMIT_NPROC, &processes) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 ||
                ::setuid(uid) != 0)
                ::_exit(120);
        });
    }

    QProcess &process() { return m_process; }

    // Shows the sender's window on the X display named (":12").
    void useDisplay(const QString &display)
    {
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        m_process.setProcessEnvironment(env);
    }

  private:
    // Everything below the folder, the folder too, is the user's.
    void giveTo(const QString &folder) const
    {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), m_uid, m_uid), 0);
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), m_uid, m_uid), 0)
                << it.filePath().toStdString();
    }

    uid_t m_uid;
    QProcess m_process;
};

class CourlaneThreadsTest : public SinkMailingTest
{
  protected:
    CourlaneThreadsTest()
        : SinkMailingTest(3)
    {}
};

} // namespace

// A sender that the system allows no thread beyond its first (its user's
// processes limited) ends its run at its start instead of waiting for ever:
// the reason in the send log between the start and end blocks, on standard
// error and in Errors.log, the failed attempt on the mailing's row, nothing
// sent, and an exit code that is not 0. The same user allowed 64 sends.
TEST_F(CourlaneThreadsTest, ASenderRefusedItsThreadsEndsItsRunSayingWhy)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the sender as a user of its own";
    const QString reason = "The sender could not start its worker threads: the system refused them (too many "
                           "processes or threads for this user, or too little memory).";
    {
        LimitedCourlane limited(home, 1);
        QProcess &courlane = limited.process();
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        ASSERT_TRUE(courlane.waitForStarted(10000));
        const bool ended = endsWithin(courlane, 60000);
        ASSERT_TRUE(ended) << "still waiting for its threads";
        const QString stderrText = QString::fromUtf8(courlane.readAllStandardError());
        EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(courlane.exitCode(), 1) << stderrText.toStdString();
        EXPECT_TRUE(stderrText.contains(reason)) << stderrText.toStdString();
    }
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("*** MAILING STARTS HERE")) << log.toStdString();
    EXPECT_TRUE(log.contains("Reason: " + reason + "\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readFileBytes(home.file("Errors.log"))).contains(reason));
    const QList<ErrorRow> attempts = StoredMailing::failedAttempts(mailingNumber);
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].ErrDescription, reason);
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 0);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    EXPECT_TRUE(sink.dumpedMessages().isEmpty());

    LimitedCourlane allowed(home, 64);
    allowed.process().start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(allowed.process().waitForStarted(10000));
    EXPECT_TRUE(endCourlaneOncePassed(allowed.process(), 3))
        << StoredMailing::sendLog().toStdString() << allowed.process().readAllStandardError().toStdString();
}

// An address of this machine that is not a loopback one, with a port
// nothing listens on there; none when the machine has no such address.
std::optional<std::pair<QString, quint16>> closedPortOutsideLoopback()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        QTcpServer probe;
        if (probe.listen(address, 0))
            return std::pair{address.toString(), probe.serverPort()};
    }
    return std::nullopt;
}

// How a limited sender's run went: its send log once the run has ended, and
// how the program ended, by itself or on SIGTERM sent then.
struct LimitedRun
{
    QString log;
    bool ended = false; // within 30 s of the signal, or before it
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString errors; // standard error
};

LimitedRun runUntilItsEndThenSignal(LimitedCourlane &limited, qint32 mailingNumber)
{
    QProcess &courlane = limited.process();
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    EXPECT_TRUE(courlane.waitForStarted(10000));
    LimitedRun run;
    EXPECT_TRUE(waitUntil(
        [&] {
            return StoredMailing::sendLog().contains("*** MAILING ENDS HERE") || courlane.state() != QProcess::Running;
        },
        60000));
    run.log = StoredMailing::sendLog();
    signalProcess(courlane, SIGTERM);
    run.ended = courlane.waitForFinished(30000);
    if (!run.ended) {
        courlane.kill();
        courlane.waitForFinished(10000);
    }
    run.status = courlane.exitStatus();
    run.exitCode = courlane.exitCode();
    run.errors = QString::fromUtf8(courlane.readAllStandardError());
    return run;
}

// A sender allowed its worker threads and not one thread more: a server given
// by its name is looked up without a thread of its own and every message goes
// out; a server outside this machine's loopback is reached without asking
// for the system's proxy (whose lookup takes a thread of its own), and the
// run ends with the server's refusal as its reason. Either way the program
// then ends on a signal.
TEST_F(CourlaneThreadsTest, ASenderAllowedItsWorkersAloneReachesItsServerAndEndsOnASignal)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the sender as a user of its own";
    const struct
    {
        const char *name;
        QString server;
        quint16 port;
        QString logged; // the send log's words on how the run ended
        int delivered;  // messages the sink took in the run
    } byName{"by name", "localhost", sink.port(), "*** Total Passed:      3\r\n", 3};
    std::vector cases{byName};
    if (const auto outside = closedPortOutsideLoopback())
        cases.push_back({"outside the loopback", outside->first, outside->second,
                         "Reason: Connection is forcefully rejected\r\n", 0});
    else
        std::cout << "This machine has no address outside its loopback: only the server by name is tried.\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoredMailing::setOptions({{"SmtpServer", c.server}});
        StoredMailing::useServer(c.port);
        QFile::remove(home.file("sendlog.log"));
        const qsizetype deliveredBefore = sink.dumpedMessages().size();
        // The program's own thread and the pool's workers.
        LimitedCourlane limited(home, rlim_t(QThread::idealThreadCount() + 1));
        const LimitedRun run = runUntilItsEndThenSignal(limited, mailingNumber);
        EXPECT_TRUE(run.log.contains(c.logged)) << run.log.toStdString();
        EXPECT_EQ(sink.dumpedMessages().size() - deliveredBefore, c.delivered);
        EXPECT_TRUE(run.ended) << "still running after SIGTERM";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
}

// A server's name whose lookup never answers (name servers that keep silent)
// holds the worker it runs on; a signal then ends the sender at once, its
// run's end in the send log, instead of waiting for the name servers.
TEST_F(CourlaneThreadsTest, ASignalEndsTheSenderWhileTheServersNameIsLookedUp)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    StoredMailing::setOptions({{"SmtpServer", "mail.held.test"}});
    const QString lookupBegun = home.file("lookup-begun");
    QProcessEnvironment env = senderEnvironment(home);
    env.insert("LD_PRELOAD", HELD_LOOKUPS_LIBRARY);
    env.insert("HELD_LOOKUPS_MARK", lookupBegun);
    QProcess courlane;
    courlane.setProcessEnvironment(env);
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(lookupBegun); }, 60000));
    signalProcess(courlane, SIGTERM);
    const bool ended = endsWithin(courlane, 30000);
    EXPECT_TRUE(ended) << "still running after SIGTERM";
    EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(courlane.exitCode(), 0) << courlane.readAllStandardError().toStdString();
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Reason: The program was asked to end (SIGTERM).\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
    EXPECT_TRUE(sink.dumpedMessages().isEmpty());
}

// Under a windowing system Qt serves the session bus, which the window's
// accessibility asks for, on a thread of its own: a sender allowed its
// workers and the display's thread but not that one ends its start with the
// reason instead of waiting for ever; allowed one more, it sends every
// message and ends on a signal.
TEST_F(CourlaneThreadsTest, UnderAWindowingSystemTheStartCoversTheSessionBusThread)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the sender as a user of its own";
    OwnDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    const QString refused = "Reason: The sender could not start its worker threads: the system refused them (too "
                            "many processes or threads for this user, or too little memory).\r\n";
    const struct
    {
        const char *name;
        int threads; // beside the program's own and the pool's workers
        QString logged;
        int exitCode;
    } cases[] = {
        {"the display's thread", 1, refused, 1},
        {"the display's and the bus's threads", 2, "*** Total Passed:      3\r\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("sendlog.log"));
        LimitedCourlane limited(home, rlim_t(QThread::idealThreadCount() + 1 + c.threads));
        limited.useDisplay(display.name());
        const LimitedRun run = runUntilItsEndThenSignal(limited, mailingNumber);
        EXPECT_TRUE(run.log.contains(c.logged)) << run.log.toStdString() << run.errors.toStdString();
        EXPECT_TRUE(run.ended) << "still running after SIGTERM";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    }
}

// A plain file where the folder of runs should be: the start is refused
// before anything is sent, the prompt and the send log's reason
// naming the folder and the system's reason, and the failed attempt is on
// the mailing's row.
TEST_F(CourlaneRunFileTest, AStartWhoseRunCannotBeKeptSendsNothing)
{
    const QString folder = SystemFolder() + "PendingRuns";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    home.write("system/PendingRuns", "a file in the folder's place");

    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), refusedAndTold);
    const QString reason = "The record of this mailing's run cannot be kept: Path/File access error: Could not "
                           "write '" +
                           QDir::toNativeSeparators(folder) + "' (Not a directory).";
    EXPECT_TRUE(stderrText.contains("PROMPT Run Not Recorded: ")) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QDir::toNativeSeparators(folder))) << stderrText.toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(sink.dumpedMessages().isEmpty());
    for (const QString &mark : StoredMailing::sentMarks())
        EXPECT_EQ(mark, "");
    const QList<ErrorRow> attempts = StoredMailing::failedAttempts(mailingNumber);
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].ErrDescription, reason);
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 0);
}

// The descriptors of a sender run out in the middle of a mailing (its limit
// lowered to those it has): the run ends before its next message, with the
// reason and the end block in the send log, instead of the program ending on
// the spot; its run is recorded, by the sender or at the next start, with
// every address it marked.
TEST_F(CourlaneDescriptorsTest, ARunWhoseDescriptorsRunOutEndsWithItsReason)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 1}});
    QProcess courlane;
    courlane.setProcessEnvironment(senderEnvironment(home));
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return markedSent() >= 5; }, 60000)) << StoredMailing::sendLog().toStdString();
    const rlim_t limit = rlim_t(lowestFreeDescriptor(courlane.processId()));
    const rlimit lowered{limit, limit};
    ASSERT_EQ(::prlimit(pid_t(courlane.processId()), RLIMIT_NOFILE, &lowered, nullptr), 0);

    const bool ended = waitUntil(
        [&] {
            return StoredMailing::sendLog().contains("*** MAILING ENDS HERE") || courlane.state() != QProcess::Running;
        },
        60000);
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(ended) << log.toStdString();
    EXPECT_EQ(courlane.state(), QProcess::Running) << "exit code " << courlane.exitCode() << "\n"
                                                   << courlane.readAllStandardError().toStdString();
    EXPECT_TRUE(log.contains("Reason: No more files can be opened (Too many open files).\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
    const int marked = markedSent();
    EXPECT_LT(marked, 200);
    ASSERT_TRUE(signalProcess(courlane, SIGTERM));
    ASSERT_TRUE(courlane.waitForFinished(30000));
    EXPECT_EQ(courlane.exitCode(), 0);

    QProcess next; // its record, should it not have been written yet
    next.setProcessEnvironment(senderEnvironment(home));
    next.start(binPath("courlane"), {";1;x;y;WRONGKEY"});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, marked);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
}
