#include "platform/processfilelock.h"

#include "support/testhome.h"

#include "platform/db/database.h"
#include "platform/timescale.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t OtherAccount = 65534; // nobody

// What tryLock answers on path in a child process running under another
// account (uid); -1 when the child could not be run so.
int tryLockAs(uid_t uid, const QString &path)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0)
            _exit(100);
        ProcessFileLock lock;
        _exit(lock.tryLock(path));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// The fcntl locks this process holds on a file, range by range, as the
// kernel answers a child process asking about each in turn: a question from
// a descriptor of this process would end the locks when it closes, and
// /proc/locks, read in pieces, can show a line twice or miss it while other
// processes lock and unlock. The answer: the ranges as "start+length".
std::string fcntlLocksOfThisProcessOn(const QString &path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no answer";
    const QByteArray file = QFile::encodeName(path);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int fd = ::open(file.constData(), O_RDONLY);
        for (off_t start = 0; fd >= 0;) {
            struct flock probe
            {
            };
            probe.l_type = F_WRLCK; // met by a read lock and a write lock alike
            probe.l_whence = SEEK_SET;
            probe.l_start = start;
            if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
                break;
            if (probe.l_pid == parent) {
                const off_t range[2] = {probe.l_start, probe.l_len};
                if (write(pipeEnds[1], range, sizeof range) != sizeof range)
                    break;
            }
            if (probe.l_len == 0)
                break; // locked to the end of any file
            start = probe.l_start + probe.l_len;
        }
        _exit(fd >= 0 ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string ranges;
    off_t range[2];
    while (child > 0 && read(pipeEnds[0], range, sizeof range) == sizeof range)
        ranges += std::to_string(range[0]) + '+' + std::to_string(range[1]) + ' ';
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "no answer";
    return ranges;
}

} // namespace

// A second holder is refused, in this process as in another, until the first
// lets go or its process ends, however it ends.
TEST_F(HomeTest, AFileLockIsHeldByOneHolderAndEndsWithItsProcess)
{
    const QString path = home.file("Customers.mdb");
    home.write("Customers.mdb", "list");
    {
        ProcessFileLock first;
        ProcessFileLock second;
        ASSERT_EQ(first.tryLock(path), ProcessFileLock::Locked);
        EXPECT_EQ(second.tryLock(path), ProcessFileLock::Held);
        first.unlock();
        EXPECT_EQ(second.tryLock(path), ProcessFileLock::Locked);
    }
    EXPECT_EQ(ProcessFileLock().tryLock(home.file("no such folder/list.mdb")), ProcessFileLock::Unavailable);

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

// The lock belongs to the file, not to a name of it: a hard link in another
// folder and a path through a symbolic link lead to the same lock.
TEST_F(HomeTest, EveryNameOfAFileLeadsToOneLock)
{
    home.write("AddressLists/Customers.mdb", "list");
    home.write("Other/keep", "");
    const QString path = home.file("AddressLists/Customers.mdb");
    const QString hardLink = home.file("Other/Customers.mdb");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(QFile::link(path, home.file("Other/Linked.mdb")));

    ProcessFileLock first;
    ASSERT_EQ(first.tryLock(hardLink), ProcessFileLock::Locked);
    EXPECT_EQ(ProcessFileLock().tryLock(path), ProcessFileLock::Held);
    EXPECT_EQ(ProcessFileLock().tryLock(home.file("Other/Linked.mdb")), ProcessFileLock::Held);
    first.unlock();
    EXPECT_EQ(ProcessFileLock().tryLock(path), ProcessFileLock::Locked);
}

// A file this account cannot write, made by another account, is locked all
// the same, and a holder under either account is seen by the other.
TEST_F(HomeTest, AReadOnlyFileOfAnotherAccountIsLockedAndItsLockSeen)
{
    home.write("Customers.mdb", "list");
    const QString path = home.file("Customers.mdb");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (geteuid() != 0) {
        // Not run as root: the account's own file, read-only.
        ProcessFileLock lock;
        EXPECT_EQ(lock.tryLock(path), ProcessFileLock::Locked);
        EXPECT_EQ(ProcessFileLock().tryLock(path), ProcessFileLock::Held);
        return;
    }
    // The test folder is open to the other account only as far as reading.
    ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ExeOther));
    ASSERT_EQ(tryLockAs(OtherAccount, path), ProcessFileLock::Locked) << "a reader can lock what it cannot write";
    ProcessFileLock lock;
    ASSERT_EQ(lock.tryLock(path), ProcessFileLock::Locked);
    EXPECT_EQ(tryLockAs(OtherAccount, path), ProcessFileLock::Held);
    lock.unlock();
    EXPECT_EQ(tryLockAs(OtherAccount, path), ProcessFileLock::Locked);
}

// Taking and letting go of a lock leaves the fcntl locks that an open
// database holds on the same file in this process: without them another
// process could take the file's write-ahead log from under it.
TEST_F(HomeTest, ALockLeavesTheDatabaseLocksOfThisProcessOnTheFile)
{
    const QString path = home.file("Customers.mdb");
    Database list = Database::create(path);
    list.execute("CREATE TABLE AddressList (EAddress TEXT)");
    list.scalar("SELECT COUNT(*) FROM AddressList");
    const std::string held = fcntlLocksOfThisProcessOn(path);
    ASSERT_FALSE(held.empty()) << "a database in write-ahead-log mode keeps a shared lock on its file";
    ASSERT_NE(held, "no answer");
    for (int round = 0; round < 2; ++round) {
        ProcessFileLock lock;
        ASSERT_EQ(lock.tryLock(path), ProcessFileLock::Locked);
    }
    EXPECT_EQ(fcntlLocksOfThisProcessOn(path), held);
}
