#include "common/programfolderlock.h"

#include "common/programfolders.h"

#include <QDir>

ProgramFolderLock::ProgramFolderLock(QString fileName)
    : m_fileName(std::move(fileName))
{
}

bool ProgramFolderLock::acquire()
{
    QDir().mkpath(SystemFolder());
    m_lock = std::make_unique<QLockFile>(SystemFolder() + m_fileName);
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
