// The record of a mailing's run before it is on the mailing's row: kept from
// the run's start, written once, by its program or by the next start of any
// program, and never held up by one file that cannot be read.
#include "common/stores/pendingruns.h"

#include "common/programfolders.h"
#include "common/stores/errortablestore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/systemstore.h"
#include "platform/db/database.h"
#include "support/mailingfixture.h"
#include "support/testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PendingRunsTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        MailingFixture::makeSystemDatabase();
        db = OpenSystemDatabase();
        mailing = MailingStore(db).add({0, "News", "Customers", "Autumn", "Weekly"});
    }

    Mailing stored() { return *MailingStore(db).find(mailing); }
    Mailing shown()
    {
        Mailing m = stored();
        addPendingRuns(m);
        return m;
    }
    static QStringList keptFiles() { return QDir(SystemFolder() + "PendingRuns").entryList(QDir::Files, QDir::Name); }

    static MailingRun started(const QString &dateSent)
    {
        MailingRun run;
        run.dateSent = dateSent;
        run.program = "Courlane";
        return run;
    }

    static MailingRun ended(qint32 sent, qint32 failed)
    {
        MailingRun run = started("Dec 13 2026  08:00 PM");
        run.sent = sent;
        run.failed = failed;
        run.when = QDateTime::currentDateTime();
        return run;
    }

    Database db;
    qint32 mailing = 0;
};

} // namespace

// An ended run is written once: while the write lock of the database is held
// elsewhere it stays and nothing is waited for, and meanwhile it counts on
// the mailing as read; a start of another program leaves a run whose program
// lives alone.
TEST_F(PendingRunsTest, AnEndedRunIsWrittenOnceAndCountsUntilThen)
{
    PendingRun run(mailing, started("Dec 13 2026  07:00 PM"));
    MailingRun end = ended(4, 1);
    end.failedAttempt = true;
    end.reason = "The server went away.";
    run.end(end);
    EXPECT_EQ(shown().SentCount, 4);
    EXPECT_EQ(shown().DateSent, end.dateSent);

    Database holder = Database::open(SystemDatabasePath());
    holder.execute("BEGIN IMMEDIATE");
    Database writer = Database::open(SystemDatabasePath());
    writer.failAtOnceWhenLocked();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run.write(writer));
    EXPECT_LT(clock.elapsed(), 2000) << "the lock is not waited for";
    holder.execute("ROLLBACK");

    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 0) << "its program still holds it";
    ASSERT_TRUE(run.write(writer));
    EXPECT_TRUE(keptFiles().isEmpty());
    const Mailing written = stored();
    EXPECT_EQ(written.SentCount, 4);
    EXPECT_EQ(written.DateSent, end.dateSent);
    EXPECT_TRUE(written.lastFailedAttempt.isValid()) << "the failed attempt is recorded";
    EXPECT_TRUE(run.write(writer)) << "written already";
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 4) << "once";
}

// A run whose program died while it sent (its lock gone with it) is known
// from its start: it counts as it goes, and the next start records the
// counts it reached, dated by its start, as a failed attempt. Opening the
// system database writes nothing.
TEST_F(PendingRunsTest, ARunCutShortIsRecordedByTheNextStartWithTheCountsItReached)
{
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"));
    EXPECT_EQ(shown().SentCount, 0);
    run->progress(44, 1);
    EXPECT_EQ(shown().SentCount, 44);
    EXPECT_EQ(shown().DateSent, "Dec 13 2026  07:00 PM");
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 0) << "a live run is not recorded";

    run.reset(); // its program is killed
    OpenSystemDatabase();
    EXPECT_EQ(stored().SentCount, 0) << "an open is only an open";
    recordLeftRuns();
    const Mailing written = stored();
    EXPECT_EQ(written.SentCount, 44);
    EXPECT_EQ(written.DateSent, "Dec 13 2026  07:00 PM");
    ASSERT_TRUE(written.lastFailedAttempt.isValid());
    EXPECT_EQ(written.lastFailedAttempt.totalMailed, 44);
    EXPECT_EQ(ErrorTableStore(db).rows().value(0).ErrDescription,
              "The program sending the mailing ended before the mailing did.");
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A program that ends between writing a run and removing its file leaves the
// file behind: the next start removes it and counts nothing again.
TEST_F(PendingRunsTest, ARunWrittenBeforeACrashIsNotCountedAgain)
{
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"));
    run->end(ended(40, 0));
    const QString file = run->file();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    ASSERT_TRUE(run->write(db));
    EXPECT_EQ(stored().SentCount, 40);

    QFile again(file); // as it was when the program died
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(text);
    again.close();
    EXPECT_EQ(shown().SentCount, 80) << "counted as kept until the next start";
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 40);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A file that cannot be read as a run is moved aside, kept for the user and
// named in Errors.log; the runs after it are written all the same.
TEST_F(PendingRunsTest, AnUnreadableRunIsSetAsideAndTheOthersAreWritten)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"cut", R"({"mailing": 2, "sent": 4)"},
        {"not a run", R"({"sent": 4})"},
        {"not text", QByteArray("\x00\xff\x01", 3)},
    };
    int written = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("Errors.log"));
        QDir().mkpath(SystemFolder() + "PendingRuns");
        const QString damaged = SystemFolder() + "PendingRuns/0-1-1-1.run"; // before every run by name
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.text);
        out.close();
        std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"))->end(ended(3, 0));
        written += 3;

        recordLeftRuns();
        EXPECT_EQ(stored().SentCount, written);
        EXPECT_EQ(keptFiles(), QStringList({"0-1-1-1.run.unreadable"}));
        QFile aside(damaged + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.text);
        QFile log(home.file("Errors.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(damaged + ".unreadable"));
        aside.remove();
    }
}
