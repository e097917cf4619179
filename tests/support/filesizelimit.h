#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A full disk for one scope: while it lives, this process cannot write a
// file beyond `bytes` (a write past it fails with EFBIG instead of ending
// the process), so a copy fails part-way as it would when the disk fills.
// Files already larger stay readable.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// SQLite's write, pwrite and pwrite64 replaced while it lives; `system`
// gets the system's own, which the replacements call on.
struct SqliteWriteCalls
{
    sqlite3_syscall_ptr write = nullptr;
    sqlite3_syscall_ptr pwrite = nullptr;
    sqlite3_syscall_ptr pwrite64 = nullptr;
};

class SqliteWritesReplaced
{
  public:
    SqliteWritesReplaced(const SqliteWriteCalls &replacements, SqliteWriteCalls &system)
    {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        system = {vfs->xGetSystemCall(vfs, "write"), vfs->xGetSystemCall(vfs, "pwrite"),
                  vfs->xGetSystemCall(vfs, "pwrite64")};
        vfs->xSetSystemCall(vfs, "write", replacements.write);
        vfs->xSetSystemCall(vfs, "pwrite", replacements.pwrite);
        vfs->xSetSystemCall(vfs, "pwrite64", replacements.pwrite64);
    }
    ~SqliteWritesReplaced()
    {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        vfs->xSetSystemCall(vfs, nullptr, nullptr); // every call back to the system's
    }
    SqliteWritesReplaced(const SqliteWritesReplaced &) = delete;
    SqliteWritesReplaced &operator=(const SqliteWritesReplaced &) = delete;
};

// A disk that fills, as SQLite meets it: the limit above, with SQLite's
// writes past it failing for want of space (ENOSPC) rather than for the
// file's size. SQLite then reports only its own "database or disk is full"
// and forgets the system's error, as on a real full disk.
class SqliteDiskFull
{
  public:
    explicit SqliteDiskFull(rlim_t bytes)
        : m_limit(bytes)
        , m_writes({reinterpret_cast<sqlite3_syscall_ptr>(&write), reinterpret_cast<sqlite3_syscall_ptr>(&pwrite),
                    reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64)},
                   s_system)
    {}

  private:
    static ssize_t noSpace(ssize_t written)
    {
        if (written < 0 && errno == EFBIG)
            errno = ENOSPC;
        return written;
    }
    static ssize_t write(int fd, const void *data, size_t size)
    {
        return noSpace(reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(s_system.write)(fd, data, size));
    }
    static ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
    {
        return noSpace(
            reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(s_system.pwrite)(fd, data, size, at));
    }
    static ssize_t pwrite64(int fd, const void *data, size_t size, off64_t at)
    {
        return noSpace(
            reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(s_system.pwrite64)(fd, data, size, at));
    }

    FileSizeLimit m_limit;
    SqliteWritesReplaced m_writes;
    static inline SqliteWriteCalls s_system;
};

// A disk that fills as a database's closing checkpoint writes into it: while
// it lives, SQLite's writes that would make a file ending in `fileEnd` (a
// database's own file, not its -wal or -shm) longer than it is fail for
// want of space, once that file holds its first page. Its log still takes
// every change, as a disk that fills between the two does.
class SqliteMainFileFull
{
  public:
    explicit SqliteMainFileFull(const char *fileEnd)
        : m_writes(writesFor(fileEnd), s_system)
    {}

  private:
    // The replacements, told which file they fill before they are put in.
    static SqliteWriteCalls writesFor(const char *fileEnd)
    {
        s_fileEnd = fileEnd;
        return {reinterpret_cast<sqlite3_syscall_ptr>(&write), reinterpret_cast<sqlite3_syscall_ptr>(&pwrite),
                reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64)};
    }
    static bool noRoom(int fd, off64_t end)
    {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        if (length <= 0)
            return false;
        target[length] = '\0';
        const std::size_t endLength = std::strlen(s_fileEnd);
        struct stat st = {};
        if (std::size_t(length) < endLength || std::strcmp(target + length - endLength, s_fileEnd) != 0 ||
            ::fstat(fd, &st) != 0)
            return false;
        return st.st_size > 0 && end > st.st_size;
    }
    static ssize_t full()
    {
        errno = ENOSPC;
        return -1;
    }
    static ssize_t write(int fd, const void *data, size_t size)
    {
        if (noRoom(fd, ::lseek(fd, 0, SEEK_CUR) + off64_t(size)))
            return full();
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(s_system.write)(fd, data, size);
    }
    static ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
    {
        if (noRoom(fd, at + off64_t(size)))
            return full();
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(s_system.pwrite)(fd, data, size, at);
    }
    static ssize_t pwrite64(int fd, const void *data, size_t size, off64_t at)
    {
        if (noRoom(fd, at + off64_t(size)))
            return full();
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(s_system.pwrite64)(fd, data, size, at);
    }

    SqliteWritesReplaced m_writes;
    static inline const char *s_fileEnd = "";
    static inline SqliteWriteCalls s_system;
};
