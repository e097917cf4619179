/*
 * Opens a file for reading only after judging it twice by the same refusalOf rules: lstat on the
 * name before the open, fstat on the descriptor after it, as the name can be replaced in between.
 * Each refusal or failure goes through refuse, which closes any descriptor and records the state
 * and reason. readAll uses pread from offset 0, so the descriptor's position plays no part.
 */
#include "platform/ownfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file that is not a regular one of this user's within the bound is
// refused; the empty text when it is one.
QString refusalOf(const struct stat &st, qint64 maxSize)
{
    // A link is checked first: only lstat reports one, and the later fstat sees what O_NOFOLLOW
    // let through.
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file but a folder, pipe, device or socket");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (st.st_size > maxSize)
        return QStringLiteral("it is larger than %1 bytes").arg(maxSize);
    return {};
}

} // namespace

OwnFile::OwnFile(const QString &path, qint64 maxSize)
    : m_path(QFile::encodeName(path))
    , m_maxSize(maxSize)
{
    // Looked at before it is opened, so that a device is never opened; what
    // is opened is looked at again, as the name may lead elsewhere by then.
    struct stat named = {};
    if (::lstat(m_path.constData(), &named) != 0) {
        // Nothing by the name is no refusal: the state stays Missing, with no reason.
        if (errno == ENOENT)
            return;
        refuse(Failed, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (const QString reason = refusalOf(named, maxSize); !reason.isEmpty()) {
        refuse(Refused, reason);
        return;
    }
    // O_NOFOLLOW makes a link planted since the lstat fail with ELOOP, and O_NONBLOCK keeps a FIFO
    // from holding the open until a writer comes.
    m_fd = ::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno == ENOENT)
            return;
        if (errno == ELOOP)
            refuse(Refused, QStringLiteral("it is a link"));
        else
            refuse(Failed, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    struct stat opened = {};
    if (::fstat(m_fd, &opened) != 0) {
        refuse(Failed, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (const QString reason = refusalOf(opened, maxSize); !reason.isEmpty()) {
        refuse(Refused, reason);
        return;
    }
    m_size = opened.st_size;
    m_state = Open;
}

OwnFile::~OwnFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OwnFile::refuse(State state, const QString &reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = state;
    m_refusal = reason;
}

bool OwnFile::isAtItsPath() const
{
    struct stat opened = {}, named = {};
    return m_fd >= 0 && ::fstat(m_fd, &opened) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
           opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

QByteArray OwnFile::readAll() const
{
    QByteArray text;
    if (m_fd < 0)
        return text;
    // The buffer is sized to the bound and cut to what was read: with a bound of 4096 and a
    // 100-byte file, pread gives 100 then 0, so 100 bytes are returned.
    text.resize(m_maxSize);
    qint64 done = 0;
    while (done < m_maxSize) {
        const ssize_t got = ::pread(m_fd, text.data() + done, size_t(m_maxSize - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    text.truncate(done);
    return text;
}

int openOwnFileToAppend(const char *path)
{
    // O_NONBLOCK makes a FIFO with no reader fail the open at once instead of waiting; 0666 is
    // narrowed by the umask.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
