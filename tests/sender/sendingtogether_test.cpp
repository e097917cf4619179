// The unattended sender beside other programs on one program folder: a
// mailing's record when another program holds the system database, one list
// file reached through two program folders, and two mailings of one list
// started together.
#include "support/courlaneprocess.h"
#include "support/mailservers.h"
#include "support/processsignal.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "common/programfolders.h"
#include "common/stores/pendingruns.h"
#include "platform/db/database.h"
#include "platform/timescale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

class SendingTogetherTest : public SinkMailingTest
{
  protected:
    SendingTogetherTest()
        : SinkMailingTest(Recipients)
    {
    }

    QProcess *startCourlane(qint32 mailing, const QString &folder = {})
    {
        auto *courlane = new QProcess;
        started.emplace_back(courlane);
        QProcessEnvironment env = senderEnvironment(home);
        if (!folder.isEmpty())
            env.insert("PLENVOX_HOME", folder);
        courlane->setProcessEnvironment(env);
        courlane->start(binPath("courlane"), {courlaneArgument(mailing)});
        EXPECT_TRUE(courlane->waitForStarted(10000));
        return courlane;
    }

    void TearDown() override
    {
        for (const auto &courlane : started) {
            courlane->kill();
            courlane->waitForFinished(10000);
        }
    }

    static constexpr int Recipients = 10;
    std::vector<std::unique_ptr<QProcess>> started;
};

} // namespace

// Another connection holds the system database's write lock across the end
// of a send: the run is not lost. The sender says in its log that the record
// waits and writes it once the lock goes; a sender ended while it waits
// leaves the run kept, and the next program to start writes it.
TEST_F(SendingTogetherTest, ARunIsRecordedOnceTheSystemDatabaseIsFreeAlsoAfterItsSenderEnded)
{
    const QString waits = "The record of this mailing waits";
    Database holder = Database::open(SystemDatabasePath());
    holder.execute("BEGIN IMMEDIATE");
    QProcess *courlane = startCourlane(mailingNumber);
    ASSERT_TRUE(waitUntil([&] { return StoredMailing::sendLog().contains(waits); }, 60000))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), Recipients);
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 0);
    EXPECT_EQ(StoredMailing::pendingRuns().size(), 1);
    holder.execute("ROLLBACK");
    ASSERT_TRUE(waitUntil([&] { return StoredMailing::record(mailingNumber).first == Recipients; }, 30000));
    EXPECT_FALSE(StoredMailing::record(mailingNumber).second.isEmpty()) << "dated as sent";
    EXPECT_TRUE(waitUntil([&] { return StoredMailing::sendLog().contains("has been written"); }, 10000));
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    courlane->kill();
    courlane->waitForFinished();

    // Ended while it waits: the kept run is written by the next start.
    QFile::remove(home.file("sendlog.log"));
    holder.execute("BEGIN IMMEDIATE");
    courlane = startCourlane(mailingNumber);
    ASSERT_TRUE(waitUntil([&] { return StoredMailing::sendLog().contains(waits); }, 60000));
    ASSERT_TRUE(signalProcess(*courlane, SIGTERM));
    ASSERT_TRUE(courlane->waitForFinished(30000));
    holder.execute("ROLLBACK");
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, Recipients);
    ASSERT_EQ(StoredMailing::pendingRuns().size(), 1);
    recordLeftRuns();
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 2 * Recipients);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
}

// One list file in two program folders (a hard link), each with a mailing of
// the addresses not yet marked: the sender of the second folder waits while
// the first sends, then finds every address marked; every recipient gets one
// message.
TEST_F(SendingTogetherTest, AListHardLinkedIntoTwoProgramFoldersIsSentByOneSenderAtATime)
{
    StoredMailing::setOptions({{"bSendInBlocks", -1},
                               {"SendBlockSize", 1000},
                               {"bIfNotYetFlagged", -1},
                               {"SentFlagToCheck", "SentNov5"},
                               {"bInsertTimeDelay", -1},
                               {"TimeDelay", 5}});
    QTemporaryDir second;
    QProcess copy;
    copy.start("cp", {"-a", home.path() + "/.", second.path()});
    ASSERT_TRUE(copy.waitForFinished() && copy.exitCode() == 0);
    const QString secondList = second.filePath("AddressLists/Customers.mdb");
    ASSERT_TRUE(QFile::remove(secondList));
    ASSERT_EQ(::link(QFile::encodeName(StoredMailing::listPath()).constData(), QFile::encodeName(secondList).constData()),
              0);

    QProcess *first = startCourlane(mailingNumber);
    ASSERT_TRUE(waitUntil([&] { return !sink.dumpedMessages().isEmpty(); }, 20000));
    startCourlane(mailingNumber, second.path());
    const auto secondLog = [&] { return QString::fromUtf8(readFileBytes(second.filePath("sendlog.log"))); };
    EXPECT_TRUE(waitUntil([&] { return secondLog().contains("Waiting: the list 'Customers' is being sent now"); },
                          30000))
        << secondLog().toStdString();
    EXPECT_TRUE(endCourlaneOncePassed(*first, Recipients)) << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(waitUntil([&] { return secondLog().contains("*** MAILING ENDS HERE"); }, 30000))
        << secondLog().toStdString();
    EXPECT_FALSE(secondLog().contains("C: RCPT TO:")) << secondLog().toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), Recipients);
    EXPECT_EQ(toLinesOf(sink.dumpedMessages()).size(), Recipients);
}
