#include "scheduler/schedulerlock.h"

#include "common/programfolders.h"

#include <QDir>

bool SchedulerLock::acquire()
{
    QDir().mkpath(SystemFolder());
    m_lock = std::make_unique<QLockFile>(SystemFolder() + QStringLiteral("horadex.lock"));
    // The lock lasts as long as the scheduler runs.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
