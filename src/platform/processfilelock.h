#pragma once

#include <QString>

// An exclusive lock on a file, held by this object until it goes or lets it
// go: another holder in this process or in another one is refused. The
// operating system ends the lock with the process that holds it, so a
// program that is killed leaves no lock behind. The lock file stays where it
// is: deleting it could let two holders lock two different files.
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
        Unavailable, // the file cannot be opened or made
    };
    // Takes the lock on the file at path (made when missing) without
    // waiting. A lock held before is let go first.
    Result tryLock(const QString &path);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};
