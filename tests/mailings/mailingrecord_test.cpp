// The recorder of a program's runs: each run kept in a file from before its
// first message, and counted on its mailing's row once, whatever fails.
#include "mailings/mailingrecord.h"

#include "common/programfolders.h"
#include "common/stores/mailingstore.h"
#include "common/stores/pendingruns.h"
#include "common/stores/systemstore.h"
#include "platform/db/database.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class MailingRecordTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        MailingFixture::makeSystemDatabase();
        db = OpenSystemDatabase();
        mailing = MailingStore(db).add({0, "News", "Customers", "Autumn", "Weekly"});
    }

    qint32 sentCount() { return MailingStore(db).find(mailing)->SentCount; }
    static QString runsFolder() { return SystemFolder() + "PendingRuns"; }

    MailingOutcome completed(qint32 passed) const
    {
        MailingOutcome outcome;
        outcome.mailEventId = mailing;
        outcome.end = MailingOutcome::Completed;
        outcome.passed = passed;
        return outcome;
    }

    Database db;
    qint32 mailing = 0;
};

} // namespace

// A run whose end cannot be written into its file (a folder in the way of
// the file's new copy) goes onto its row under its own identity all the
// same: the file, should it stay behind, adds nothing at the next start.
TEST_F(MailingRecordTest, ARunWhoseEndCannotBeKeptIsCountedOnce)
{
    ScriptedPrompts prompts;
    MailingRunRecorder recorder;
    ASSERT_EQ(recorder.begin(mailing, "Dec 13 2026  07:00 PM", "Courlane", 10), QString());
    recorder.progress(mailing, 7, 0);
    const QStringList files = QDir(runsFolder()).entryList({"*.run"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    ASSERT_TRUE(QDir(runsFolder()).mkdir(files[0] + ".new"));

    EXPECT_TRUE(recorder.record(completed(7), "Dec 13 2026  07:00 PM", "Courlane"));
    EXPECT_EQ(sentCount(), 7);
    recordLeftRuns();
    EXPECT_EQ(sentCount(), 7);
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// A run that no file can keep does not start: the recorder says why, naming
// the folder of the runs and the system's reason.
TEST_F(MailingRecordTest, ARunThatCannotBeKeptSaysWhereAndWhy)
{
    ASSERT_TRUE(QDir(runsFolder()).removeRecursively());
    home.write("system/PendingRuns", "a file in the folder's place");
    MailingRunRecorder recorder;
    const QString why = recorder.begin(mailing, "Dec 13 2026  07:00 PM", "Courlane", 10);
    EXPECT_TRUE(why.contains("'" + QDir::toNativeSeparators(runsFolder()) + "'")) << why.toStdString();
    EXPECT_TRUE(why.contains("(Not a directory)")) << why.toStdString();
}
