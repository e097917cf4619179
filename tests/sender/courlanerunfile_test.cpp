// The unattended sender as a process whose folder of runs cannot be written,
// or whose descriptors run out: nothing is sent that its record could not
// count.
#include "support/courlaneprocess.h"
#include "support/processsignal.h"
#include "support/storedmailing.h"

#include "common/programfolders.h"
#include "platform/timescale.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>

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

} // namespace

// A plain file where the folder of runs should be: the start is refused
// before anything is sent, the prompt and the send log's reason
// naming the folder and the system's reason, and the failed attempt is on
// the mailing's row.
TEST_F(CourlaneRunFileTest, AStartWhoseRunCannotBeKeptSendsNothing)
{
    const QString folder = SystemFolder() + "PendingRuns";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    home.write("system/PendingRuns", "a file in the folder's place");

    const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber),
                                           [] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); });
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
