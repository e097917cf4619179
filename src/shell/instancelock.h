#pragma once

#include "common/programfolderlock.h"

// One main program per program folder: a second copy's start would empty
// the temp folder under the first copy's unsaved result lists.
class InstanceLock : public ProgramFolderLock
{
  public:
    InstanceLock()
        : ProgramFolderLock(QStringLiteral("plenvox.lock"))
    {
    }
};

// What a second start says before it ends.
QString alreadyRunningMessage();
