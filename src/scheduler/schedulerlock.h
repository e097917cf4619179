#pragma once

#include <QLockFile>

#include <memory>

// One scheduler per program folder: a lock file in the system folder, held
// while the scheduler runs (a lock left by a scheduler that died is taken
// over).
class SchedulerLock
{
  public:
    // True when this process now holds the lock.
    bool acquire();

  private:
    std::unique_ptr<QLockFile> m_lock;
};

// What a second scheduler says before it ends.
inline constexpr auto AlreadyRunningMessage = "Horadex is already running for this program folder.";
