#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One program of a kind per program folder: a lock file in the system
// folder, held for the whole run, however long; a lock left by a process
// that no longer runs is taken over.
class ProgramFolderLock
{
  public:
    explicit ProgramFolderLock(QString fileName);
    // True when this process now holds the lock.
    bool acquire();

  private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};
