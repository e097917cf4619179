#include "platform/processfilelock.h"

#include "support/testhome.h"

#include "platform/timescale.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// A second holder is refused, in this process as in another, until the first
// lets go or its process ends, however it ends.
TEST_F(HomeTest, AFileLockIsHeldByOneHolderAndEndsWithItsProcess)
{
    const QString path = home.file("Customers.mdb.lock");
    {
        ProcessFileLock first;
        ProcessFileLock second;
        ASSERT_EQ(first.tryLock(path), ProcessFileLock::Locked);
        EXPECT_EQ(second.tryLock(path), ProcessFileLock::Held);
        first.unlock();
        EXPECT_EQ(second.tryLock(path), ProcessFileLock::Locked);
    }
    EXPECT_EQ(ProcessFileLock().tryLock(home.file("no such folder/list.lock")), ProcessFileLock::Unavailable);

    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock is not installed";
    QProcess holder;
    // Without a fork the holder is the process that is killed below, not its parent.
    holder.start(flock, {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path, QStringLiteral("sleep"),
                         QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    ProcessFileLock lock;
    ASSERT_TRUE(waitUntil(
        [&] {
            lock.unlock();
            return lock.tryLock(path) == ProcessFileLock::Held;
        },
        5000));
    holder.kill(); // no chance to let go: the system ends the lock
    holder.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return lock.tryLock(path) == ProcessFileLock::Locked; }, 5000));
}
