#pragma once

#include <QString>

#include <sys/types.h>

// An exclusive lock on a file itself, held by this object until it goes or
// lets it go: another holder in this process or in another one is refused.
// Every name of the file (a hard link in another folder, a path through a
// link) leads to the one lock, and the file is opened read-only for it, so
// whoever can read the file can lock it, whichever account made it. The lock
// is flock's, which SQLite's own record locks (fcntl) do not touch, and the
// operating system ends it with the process that holds it, however that ends.
//
// Closing any descriptor of a file ends every fcntl lock this process holds
// on it, SQLite's included: the descriptor a lock opens is therefore kept for
// the life of the process (one per file) and closed only once the file has
// been deleted (no name of it is left) and no holder here holds it.
class ProcessFileLock
{
  public:
    ProcessFileLock() = default;
    ~ProcessFileLock();
    ProcessFileLock(const ProcessFileLock &) = delete;
    ProcessFileLock &operator=(const ProcessFileLock &) = delete;

    enum Result {
        Locked,      // this object holds the lock now
        Held,        // another holder has it
        Unavailable, // the file cannot be read
    };
    // Takes the lock on the file at path without waiting; a file of its own
    // for the lock is made when missing (makeMissing). A lock held before is
    // let go first.
    Result tryLock(const QString &path, bool makeMissing = false);
    void unlock();
    bool isLocked() const { return m_held; }

    // Closes the descriptors kept for files deleted since they were locked;
    // whoever deletes a file that may have been locked calls it.
    static void releaseDeletedFiles();

  private:
    bool m_held = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
