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
#include <QSignalSpy>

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

// A run whose file has a folder in the way of its new copy goes onto its row
// once: the folder is set aside, and the file, should it stay behind, adds
// nothing at the next start.
TEST_F(MailingRecordTest, ARunWithAFolderInTheWayOfItsFileIsCountedOnce)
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

// A run kept in its file waits while the system database cannot be opened,
// for whatever reason: no box says that it could not be recorded, the line
// told says that it waits and why, and once the database is back it is
// written, and said to be.
TEST_F(MailingRecordTest, ARunThatWaitsForTheDatabaseSaysSoAndIsWrittenLater)
{
    ScriptedPrompts prompts; // a box would fail the test
    MailingRunRecorder recorder;
    QStringList told;
    QObject::connect(&recorder, &MailingRunRecorder::told, [&](const QString &line) { told << line; });
    QSignalSpy recorded(&recorder, &MailingRunRecorder::recorded);
    ASSERT_EQ(recorder.begin(mailing, "Dec 13 2026  07:00 PM", "Courlane", 10), QString());
    const QString away = SystemDatabasePath() + ".away";
    ASSERT_TRUE(QFile::rename(SystemDatabasePath(), away));

    EXPECT_FALSE(recorder.record(completed(7), "Dec 13 2026  07:00 PM", "Courlane"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("The record of this mailing waits: the Plenvox database cannot be written now ("))
        << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("another program holds it")) << told[0].toStdString();
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.messages().join("\n").toStdString();

    ASSERT_TRUE(QFile::rename(away, SystemDatabasePath()));
    ASSERT_TRUE(recorded.wait(10000));
    EXPECT_EQ(told.last(), QString("The record of mailing %1 has been written.").arg(mailing));
    EXPECT_EQ(sentCount(), 7);
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.messages().join("\n").toStdString();
}
