#pragma once

#include "common/programfolderlock.h"

// One scheduler per program folder.
class SchedulerLock : public ProgramFolderLock
{
  public:
    SchedulerLock()
        : ProgramFolderLock(QStringLiteral("horadex.lock"))
    {
    }
};

// What a second scheduler says before it ends.
inline constexpr auto AlreadyRunningMessage = "Horadex is already running for this program folder.";
