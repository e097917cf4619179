#include "platform/processfilelock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProcessFileLock::~ProcessFileLock()
{
    unlock();
}

ProcessFileLock::Result ProcessFileLock::tryLock(const QString &path)
{
    unlock();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Unavailable;
    // flock belongs to the open file, not to the process: a second holder in
    // the same process is refused as well.
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Held : Unavailable;
    }
    m_fd = fd;
    return Locked;
}

void ProcessFileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing lets the lock go
    m_fd = -1;
}
