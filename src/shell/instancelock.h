#pragma once

#include <QLockFile>
#include <QString>

// One main program per program folder: a second copy's start would empty
// the temp folder under the first copy's unsaved result lists. The lock is a
// file in the system folder, held for the whole run; a lock left by a copy
// that no longer runs is taken over.
class InstanceLock
{
  public:
    InstanceLock();
    // True when this process now holds the lock.
    bool acquire();

    static QString lockPath();

  private:
    QLockFile m_lock;
};

// What a second start says before it ends.
QString alreadyRunningMessage();
