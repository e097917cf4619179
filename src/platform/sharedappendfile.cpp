#include "platform/sharedappendfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path that others delete and make again without pause is given up on
// after this many tries, rather than tried for ever. A writer kept waiting
// for the lock on a busy machine may find the file begun again several times
// over by the others: that alone never makes it give up.
constexpr int MaxReopens = 64;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int lockExclusive(int fd)
{
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

SharedAppendFile::SharedAppendFile(const QString &path, qint64 maxSize)
    : m_path(path)
    , m_nativePath(QFile::encodeName(path))
    , m_maxSize(maxSize)
{
    restartIfTooLong();
}

SharedAppendFile::~SharedAppendFile()
{
    closeHandle();
}

void SharedAppendFile::closeHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SharedAppendFile::openHandle()
{
    m_fd = ::open(m_nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0 && ::fstat(m_fd, &m_held) == 0)
        return true;
    closeHandle();
    return false;
}

bool SharedAppendFile::lockCurrentFile()
{
    for (int attempt = 0; attempt < MaxReopens; ++attempt) {
        // The file a handle names never changes: it is asked once, as the
        // handle is opened, not at every append.
        if (m_fd < 0 && !openHandle())
            return false;
        if (lockExclusive(m_fd) != 0) {
            closeHandle();
            return false;
        }
        // The same file at the path, its size is the handle's.
        struct stat atPath = {};
        if (::stat(m_nativePath.constData(), &atPath) == 0 && sameFile(m_held, atPath)) {
            if (m_maxSize <= 0 || atPath.st_size <= m_maxSize)
                return true;
            // Under the lock no other process is part way through a write.
            // A file that cannot be deleted is appended to as it is.
            if (::unlink(m_nativePath.constData()) != 0)
                return true;
        }
        // Closing lets the lock go; the next open finds the file now there.
        closeHandle();
    }
    return false;
}

bool SharedAppendFile::append(const QByteArray &bytes)
{
    if (!lockCurrentFile())
        return false;
    const bool written = writeAll(m_fd, bytes);
    ::flock(m_fd, LOCK_UN);
    return written;
}
