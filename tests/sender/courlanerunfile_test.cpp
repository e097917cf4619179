// The unattended sender as a process whose folder of runs cannot be written:
// nothing is sent that its record could not count.
#include "support/courlaneprocess.h"
#include "support/storedmailing.h"

#include "common/programfolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class CourlaneRunFileTest : public SinkMailingTest
{
  protected:
    CourlaneRunFileTest()
        : SinkMailingTest(3)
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
