// A backup taken while the unattended sender is marking its list: the copied
// databases are whole and hold every row committed before the copy.
#include "backup/backupcontroller.h"

#include "platform/db/database.h"
#include "platform/timescale.h"
#include "support/mailservers.h"
#include "support/scriptedprompts.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the rows of AddressList whose Sent column holds 'SentNov5', opening the database anew on
// each call so every poll reads what the sender has committed by then.
int sentMarks(const QString &listPath)
{
    Database list = Database::open(listPath);
    return list.scalar("SELECT COUNT(*) FROM AddressList WHERE Sent = 'SentNov5'").toInt();
}

// Returns the text of SQLite's integrity_check, which is "ok" for a sound database and otherwise
// lists what it found wrong.
QString integrity(const QString &path)
{
    Database db = Database::open(path);
    return db.scalar("PRAGMA integrity_check").toString();
}

} // namespace

TEST_F(HomeTest, ABackupWhileCourlaneSendsHoldsWholeDatabases)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    // Four hundred recipients give the sender enough work to still be running at backup time, and
    // they set the upper bound checked on the copied list.
    const qint32 mailing = StoredMailing::create(StoredMailing::recipients(400));
    StoredMailing::useServer(sink.port());
    // A tenth of a second before each message keeps the sender busy for a while.
    StoredMailing::setOptions({{"bInsertTimeDelay", true}, {"TimeDelay", 1}});

    QProcess courlane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLENVOX_HOME", home.path());
    env.insert("PLENVOX_PROMPTS", "stderr");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    courlane.setProcessEnvironment(env);
    // The mailing's id goes into the second field of the single semicolon-separated argument the
    // sender reads.
    courlane.start(binPath("courlane"), {QString(";%1;plenvox.pvf;Errors.log;PVX").arg(mailing)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    const QString list = StoredMailing::listPath();
    // Waiting for at least five marked rows makes the backup start in the middle of the send; on a
    // timeout the send log is printed to show why.
    ASSERT_TRUE(waitUntil([&] { return sentMarks(list) >= 5; }, 60000)) << StoredMailing::sendLog().toStdString();

    // Counted just before the copy, so every mark it sees was committed before the backup and must
    // also be in the copy.
    const int before = sentMarks(list);
    QTemporaryDir target;
    BackupController backup;
    backup.setDestination(target.path());
    ScriptedPrompts prompts;
    const bool copied = backup.cmdBackup_Click();
    // Read before the kill: if the end marker is already in the log, the mailing finished before
    // the copy did, and the test would not show a backup taken during sending.
    const bool stillSending = !StoredMailing::sendLog().contains("*** MAILING ENDS HERE ");
    // The sender is killed before any ASSERT, so a failing assertion that leaves the test early
    // never leaves it running.
    courlane.kill();
    courlane.waitForFinished(10000);
    ASSERT_TRUE(copied) << prompts.messages().join('\n').toStdString();
    EXPECT_TRUE(stillSending);

    const QString copy = target.path() + "/PlenvoxBKUP/";
    EXPECT_EQ(integrity(copy + "system/plenvox.pvf"), "ok");
    EXPECT_EQ(integrity(copy + "AddressLists/Customers.mdb"), "ok");
    const int copiedMarks = sentMarks(copy + "AddressLists/Customers.mdb");
    EXPECT_GE(copiedMarks, before);
    EXPECT_LE(copiedMarks, 400);
    Database system = Database::open(copy + "system/plenvox.pvf");
    // The copied system database must hold exactly the one mail event the test made.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM MailEvent").toInt(), 1);
}
