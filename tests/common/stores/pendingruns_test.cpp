// The record of a mailing's run before it is on the mailing's row: kept from
// the run's start, written once, by its program or by the next start of any
// program, and never held up by one file that cannot be read.
#include "common/stores/pendingruns.h"

#include "common/programfolders.h"
#include "common/stores/errortablestore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/systemstore.h"
#include "platform/db/database.h"
#include "platform/vberror.h"
#include "support/mailingfixture.h"
#include "support/storedmailing.h"
#include "support/testhome.h"
#include "support/walcalls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

class PendingRunsTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        MailingFixture::makeSystemDatabase();
        MailingFixture::addList("Customers", "Customers.mdb", StoredMailing::recipients(ListRows), {"City"});
        db = OpenSystemDatabase();
        mailing = MailingStore(db).add({0, "News", "Customers", "Autumn", "Weekly"});
    }

    static constexpr int ListRows = 200;

    Mailing stored() { return *MailingStore(db).find(mailing); }
    Mailing shown()
    {
        Mailing m = stored();
        addPendingRuns(m);
        return m;
    }
    static QStringList keptFiles() { return QDir(SystemFolder() + "PendingRuns").entryList(QDir::Files, QDir::Name); }
    static QString runsFolder() { return SystemFolder() + "PendingRuns/"; }
    // Every name in the folder of runs, whatever it names.
    static QStringList keptNames()
    {
        return QDir(runsFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString errorsLog() const { return QString::fromUtf8(readFileBytes(home.file("Errors.log"))); }
    static void writeFile(const QString &path, const QByteArray &text)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // A run ended and left by its program with this count, as its file holds it.
    void leaveRun(qint32 sent)
    {
        std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"), 50)->end(ended(sent, 0));
    }

    // A run whose program was killed as it sent, with these counts; its file.
    QString leaveCutShort(qint32 addresses, qint32 sent, qint32 failed)
    {
        PendingRun run(mailing, started("Dec 13 2026  07:00 PM"), addresses);
        run.progress(sent, failed);
        return run.file();
    }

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
    PendingRun run(mailing, started("Dec 13 2026  07:00 PM"), 50);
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
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"), 50);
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

// The file's counts are bounded by the addresses the run selected; should
// its program count past them, the file takes a bound that holds the count
// and is never taken for a damaged one.
TEST_F(PendingRunsTest, ACountPastTheAddressesSelectedIsStillRecorded)
{
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"), 2);
    run->progress(2, 0);
    run->progress(3, 1);
    run.reset(); // its program is killed
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 3);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A program that ends between writing a run and removing its file leaves the
// file behind: the next start removes it and counts nothing again.
TEST_F(PendingRunsTest, ARunWrittenBeforeACrashIsNotCountedAgain)
{
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"), 50);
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
        // A count no run can reach: below 0, not whole, beyond the addresses
        // the run selected, or not a number.
        {"negative", R"({"sent": -5, "failed": 0, "mailing": 1, "addresses": 50, "state": "ended"})"},
        {"beyond its addresses", R"({"sent": 999999999, "failed": 0, "mailing": 1, "addresses": 50})"},
        {"huge", R"({"sent": 1e12, "failed": 0, "mailing": 1, "addresses": 50})"},
        {"not whole", R"({"sent": 2.5, "failed": 0, "mailing": 1, "addresses": 50})"},
        {"failed below 0", R"({"sent": 2, "failed": -1, "mailing": 1, "addresses": 50})"},
        {"a text", R"({"sent": "5", "failed": 0, "mailing": 1, "addresses": 50})"},
        {"no bound", R"({"sent": 5, "failed": 0, "mailing": 1})"},
        {"bound too large", R"({"sent": 5, "failed": 0, "mailing": 1, "addresses": 1e12})"},
        {"mailing not whole", R"({"sent": 5, "failed": 0, "mailing": 1.5, "addresses": 50})"},
    };
    int written = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("Errors.log"));
        QDir().mkpath(SystemFolder() + "PendingRuns");
        const QString damaged = SystemFolder() + "PendingRuns/0-1-1-1.run"; // before every run by name
        writeFile(damaged, c.text);
        leaveRun(3);
        written += 3;
        EXPECT_EQ(shown().SentCount, written) << "a damaged file counts nothing";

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

// A left run is recorded as its program wrote it, whatever the rows of its
// list now; a file whose counts, bound or mailing a hand edited (or damage
// changed), or one copied under another run's name, no longer matches its
// seal: it is set aside and named, never added.
TEST_F(PendingRunsTest, ALeftRunCountsAsItsProgramWroteItAndAnEditedOneIsSetAside)
{
    const qint32 other = MailingStore(db).add({0, "Other", "Customers", "Autumn", "Weekly"});
    const struct
    {
        const char *name;
        qint32 sent;
        qint32 failed;
        qint32 addresses;
        QJsonObject edit; // of the file its program left
        bool recorded;
    } cases[] = {
        {"every row", 150, 50, 200, {}, true},
        {"more selected than the list holds now", 120, 0, 300, {}, true},
        {"nothing", 0, 0, 0, {}, true},
        {"999999999 sent of 999999999", 5, 0, 50, {{"sent", 999999999}, {"addresses", 999999999}}, false},
        {"2147483647 sent of 2147483647", 5, 0, 50, {{"sent", 2147483647}, {"addresses", 2147483647}}, false},
        {"250 sent of 250 on 200 rows", 5, 0, 50, {{"sent", 250}, {"addresses", 250}}, false},
        {"41 sent and 199 failed of 240 on 200 rows", 41, 0, 240, {{"failed", 199}}, false},
        {"fewer sent", 41, 0, 50, {{"sent", 40}}, false},
        {"another mailing's", 5, 0, 50, {{"mailing", other}}, false},
    };
    QDir().mkpath(runsFolder());
    qint64 recorded = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("Errors.log"));
        const QString file = leaveCutShort(c.addresses, c.sent, c.failed);
        if (!c.edit.isEmpty()) {
            QJsonObject text = QJsonDocument::fromJson(readFileBytes(file)).object();
            for (auto field = c.edit.begin(); field != c.edit.end(); ++field)
                text[field.key()] = field.value();
            writeFile(file, QJsonDocument(text).toJson());
        }
        recordLeftRuns();
        if (c.recorded)
            recorded += c.sent;
        EXPECT_EQ(stored().SentCount, recorded);
        EXPECT_EQ(MailingStore(db).find(other)->SentCount, 0);
        const QString name = QFileInfo(file).fileName();
        EXPECT_EQ(keptNames(), c.recorded ? QStringList() : QStringList{name + ".unreadable"});
        if (!c.recorded) {
            EXPECT_TRUE(errorsLog().contains(file + ".unreadable")) << errorsLog().toStdString();
        }
        QFile::remove(file + ".unreadable");
    }
}

// A run's file copied under another run's name would count the run twice:
// the copy is set aside, the run itself recorded once.
TEST_F(PendingRunsTest, ARunsFileCopiedUnderAnotherNameCountsNothing)
{
    leaveRun(7);
    const QString file = runsFolder() + keptFiles().value(0);
    const QString copy = runsFolder() + QString("%1-1-1-1.run").arg(mailing);
    ASSERT_TRUE(QFile::copy(file, copy));
    EXPECT_EQ(shown().SentCount, 7) << "a copy counts nothing as it is kept";
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 7);
    EXPECT_EQ(keptNames(), QStringList{QFileInfo(copy).fileName() + ".unreadable"});
}

// Rows the user deletes from the list after a run make it no less real: the
// next start records the run that sent to more rows than the list has now.
TEST_F(PendingRunsTest, RowsDeletedSinceARunDoNotMakeItUnreadable)
{
    leaveCutShort(ListRows, 150, 40);
    Database list = Database::open(ListFolder() + "Customers.mdb");
    list.execute("DELETE FROM [AddressList] WHERE _rowid_ > 10");
    ASSERT_EQ(list.scalar("SELECT COUNT(*) FROM [AddressList]").toInt(), 10);

    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 150);
    EXPECT_TRUE(keptNames().isEmpty());
}

// A list that cannot be read now (its disk not mounted yet, the file moved
// away for a while) keeps nothing from being recorded for good: the run
// stays as it is, Errors.log says why, and a later start records it once
// the list is back.
TEST_F(PendingRunsTest, ALeftRunWaitsWhileItsListCannotBeRead)
{
    const QString file = leaveCutShort(50, 30, 2);
    const QString list = ListFolder() + "Customers.mdb";
    ASSERT_TRUE(QFile::rename(list, list + ".away"));

    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 0);
    EXPECT_EQ(keptNames(), QStringList{QFileInfo(file).fileName()}) << "kept as it is";
    EXPECT_TRUE(errorsLog().contains(QString("The run of mailing %1 (30 sent, 2 failed) waits for its list "
                                             "'Customers', which cannot be read now: ")
                                         .arg(mailing)))
        << errorsLog().toStdString();
    EXPECT_TRUE(errorsLog().contains(file)) << errorsLog().toStdString();
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 0) << "still waiting";

    ASSERT_TRUE(QFile::rename(list + ".away", list));
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 30);
    EXPECT_TRUE(keptNames().isEmpty());
}

// A left run of a mailing that no longer exists adds nothing anywhere and
// is dropped with a word in Errors.log; one whose list is no longer in
// Plenvox is recorded, as no marks of that list are left to keep.
TEST_F(PendingRunsTest, ALeftRunOfAGoneMailingIsNamedAndOneOfAGoneListRecorded)
{
    auto run = std::make_unique<PendingRun>(mailing, started("Dec 13 2026  07:00 PM"), 50);
    run->progress(3, 1);
    const QString file = run->file();
    run.reset(); // its program is killed
    ASSERT_TRUE(MailingStore(db).remove(mailing));
    recordLeftRuns();
    EXPECT_TRUE(keptNames().isEmpty());
    EXPECT_TRUE(errorsLog().contains(
        QString("The run of mailing %1 (3 sent, 1 failed) is not recorded: the mailing no longer exists.")
            .arg(mailing)))
        << errorsLog().toStdString();
    EXPECT_TRUE(errorsLog().contains(file)) << errorsLog().toStdString();
    EXPECT_TRUE(ErrorTableStore(db).rows().isEmpty()) << "no failed attempt of a mailing that is gone";

    mailing = MailingStore(db).add({0, "News", "Gone", "Autumn", "Weekly"});
    leaveRun(3);
    const QString name = keptFiles().value(0);
    ASSERT_FALSE(name.isEmpty());
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 3);
    EXPECT_TRUE(keptNames().isEmpty());
}

// A folder where a run's copy is made keeps no run from being written: it
// is set aside and named, whether a run meets it as it writes or a start
// finds it left. A write that fails all the same is named in Errors.log.
TEST_F(PendingRunsTest, AFolderInTheWayOfARunsCopyIsSetAsideAndAFailedWriteNamed)
{
    PendingRun run(mailing, started("Dec 13 2026  07:00 PM"), 50);
    const QString copy = run.file() + ".new";
    ASSERT_TRUE(QDir().mkdir(copy));
    run.end(ended(4, 0));
    EXPECT_EQ(shown().SentCount, 4) << "the end is in the run's file";
    EXPECT_TRUE(QFileInfo(copy + ".unreadable").isDir());
    EXPECT_TRUE(errorsLog().contains(copy + ".unreadable")) << errorsLog().toStdString();

    const QString left = runsFolder() + "1-1-1-1.run.new";
    ASSERT_TRUE(QDir().mkdir(left));
    recordLeftRuns();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(left + ".unreadable").isDir());
    EXPECT_TRUE(errorsLog().contains(left + ".unreadable")) << errorsLog().toStdString();

    // A folder that cannot be moved aside either: the write fails, and says so.
    ASSERT_TRUE(QDir().mkdir(copy));
    home.write(QDir(home.path()).relativeFilePath(copy + ".unreadable/kept"), "the user's");
    EXPECT_THROW(run.end(ended(5, 0)), VbError);
    EXPECT_TRUE(errorsLog().contains("The record of a mailing's run could not be written: "))
        << errorsLog().toStdString();
    EXPECT_TRUE(errorsLog().contains(run.file())) << errorsLog().toStdString();
}

// Whatever else has a run's name is set aside and named, never read
// through: a link (even to a good run), a pipe, a device, a folder, a file
// too large to be a run. No start reads without end or waits, a link is
// moved as a link and what it leads to stays as it was; the good runs are
// written all the same.
TEST_F(PendingRunsTest, WhatIsNotARunsFileIsSetAsideWithoutBeingRead)
{
    QTemporaryDir elsewhere;
    const QString fifo = elsewhere.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    leaveRun(2);
    const QString goodRun = keptFiles().value(0);
    const QString outside = elsewhere.filePath(goodRun);
    ASSERT_TRUE(QFile::rename(runsFolder() + goodRun, outside)) << "a good run, outside the folder";
    writeFile(elsewhere.filePath("large"), QByteArray(200 * 1024, ' '));

    const struct
    {
        const char *name; // in the folder of runs
        std::function<bool(const QString &)> plant;
    } cases[] = {
        {"1-1-1-1.run", [](const QString &at) { return QFile::link("/dev/zero", at); }},
        {"1-1-1-2.run", [&](const QString &at) { return QFile::link(fifo, at); }},
        {"1-1-1-3.run", [&](const QString &at) { return QFile::link(outside, at); }},
        {"1-1-1-4.run", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"1-1-1-5.run", [](const QString &at) { return QDir().mkdir(at); }},
        {"1-1-1-6.run", [&](const QString &at) { return QFile::copy(elsewhere.filePath("large"), at); }},
        {"1-1-1-7.run", [](const QString &at) { return QFile::link("/nowhere/at/all", at); }},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(c.plant(runsFolder() + c.name)) << c.name;
    leaveRun(3);

    EXPECT_EQ(shown().SentCount, 3) << "read without waiting, and only the run";
    recordLeftRuns();
    EXPECT_EQ(stored().SentCount, 3);
    QStringList asides;
    for (const auto &c : cases)
        asides << QString(c.name) + ".unreadable";
    EXPECT_EQ(keptNames(), asides);
    for (const auto &c : cases)
        EXPECT_TRUE(errorsLog().contains(runsFolder() + c.name + ".unreadable")) << c.name;
    EXPECT_TRUE(QFileInfo(runsFolder() + "1-1-1-3.run.unreadable").isSymLink()) << "the link itself is moved";
    EXPECT_TRUE(QFileInfo::exists(outside)) << "what it leads to stays";
    EXPECT_TRUE(errorsLog().contains("it is a link"));
    EXPECT_TRUE(errorsLog().contains("it is larger than"));
}

// A run's file is written through nothing another hand put under its copy's
// name: a link there is removed, never written through. A copy left by a
// program that died while it wrote it goes at the next start, and so does a
// link by such a name (itself); an empty one, maybe being made now, stays.
TEST_F(PendingRunsTest, AWriteGoesThroughNoLinkAndLeftCopiesGo)
{
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath("precious.txt");
    writeFile(precious, "kept as it was");

    PendingRun run(mailing, started("Dec 13 2026  07:00 PM"), 50);
    ASSERT_TRUE(QFile::link(precious, run.file() + ".new"));
    run.end(ended(4, 0));
    EXPECT_EQ(readFileBytes(precious), "kept as it was");
    EXPECT_FALSE(QFileInfo(run.file() + ".new").isSymLink());
    EXPECT_EQ(shown().SentCount, 4) << "the end is in the run's file";

    const QString leftByACrash = runsFolder() + "1-1-1-1.run.new";
    writeFile(leftByACrash, R"({"sent": 4)");
    const QString aLink = runsFolder() + "1-1-1-2.run.new";
    ASSERT_TRUE(QFile::link(precious, aLink));
    const QString beingMade = runsFolder() + "1-1-1-3.run.new";
    writeFile(beingMade, "");
    recordLeftRuns();
    EXPECT_FALSE(QFileInfo::exists(leftByACrash));
    EXPECT_FALSE(QFileInfo(aLink).isSymLink());
    EXPECT_EQ(readFileBytes(precious), "kept as it was");
    EXPECT_TRUE(QFileInfo::exists(beingMade));
    EXPECT_EQ(stored().SentCount, 0) << "the live run is its program's to write";
}

// The commit that records a run is on the disk before the run's file goes,
// that file being its only other record: a power cut between the two would
// lose both. Whoever records a run forces the write-ahead log to the disk;
// the connection's other commits do not wait for it.
TEST_F(PendingRunsTest, ARunIsOnTheDiskBeforeItsFileGoes)
{
    const WalCalls calls;
    Database writer = Database::open(SystemDatabasePath());
    PendingRun run(mailing, started("Dec 13 2026  07:00 PM"), 50);
    run.end(ended(4, 0));
    WalCalls::watch(run.file());
    ASSERT_TRUE(run.write(writer));
    EXPECT_GE(WalCalls::syncsWhileWatched("plenvox.pvf-wal"), 1) << "by its own program";

    leaveRun(3);
    WalCalls::watch(runsFolder() + keptFiles().value(0));
    recordLeftRuns();
    EXPECT_GE(WalCalls::syncsWhileWatched("plenvox.pvf-wal"), 1) << "by the next start";
    EXPECT_EQ(stored().SentCount, 7);
    EXPECT_EQ(writer.scalar("PRAGMA synchronous").toInt(), 1) << "the connection's other commits wait for no disk";
}
