#include "shell/instancelock.h"

#include "common/programfolders.h"

InstanceLock::InstanceLock()
    : m_lock(lockPath())
{
    // The lock lasts the whole run, however long.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::acquire()
{
    return m_lock.tryLock(0);
}

QString InstanceLock::lockPath()
{
    return SystemFolder() + QStringLiteral("plenvox.lock");
}

QString alreadyRunningMessage()
{
    return QStringLiteral("Plenvox is already running from this folder.\r\nOnly one copy of Plenvox can work with "
                          "its lists and messages at a time.");
}
