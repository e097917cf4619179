/*
 * Detects that a file changed while it was read by stat-ing it when the watch is made and again in
 * checkAtEnd, then raising the disk-or-network error with a source that changedWhileRead
 * recognises. A watch made from an open QFile stamps its descriptor, so the end check takes size
 * and times from the open file and uses the path only to see whether the name still leads to it; a
 * watch made from a path uses the path for both. The QFile must still be open when checkAtEnd
 * runs.
 */
#include "platform/filestamp.h"

#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

#include <QFile>
#include <QLocale>

#include <sys/stat.h>

namespace {

// The error's source, not its number, marks it as this check's: changedWhileRead compares only
// this text.
const QString ChangedSource = QStringLiteral("FileReadWatch");

FileStamp stampOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, qint64(st.st_size), st.st_mtim, st.st_ctim};
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode;
}

QString bytes(qint64 count)
{
    return QLocale::c().toString(count) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

// What became of the file, in words; empty when it is as it was.
QString changeOf(const FileStamp &start, const std::optional<FileStamp> &open, const std::optional<FileStamp> &atPath,
                 qint64 endPosition)
{
    // Checks run from coarsest to finest and only the first hit is reported: another file at the
    // name, then a size change, then a short read, then new times. E.g. a 500-byte file read to
    // 400 gives "its reading ended after 400 bytes of its 500 bytes".
    if (!atPath || !sameFile(start, *atPath))
        return QStringLiteral("another file, or none, took its place");
    if (!open || open->size != start.size)
        return QStringLiteral("it held %1 when reading began and %2 at the end")
            .arg(bytes(start.size), bytes(open ? open->size : atPath->size));
    if (endPosition >= 0 && endPosition < start.size)
        return QStringLiteral("its reading ended after %1 of its %2").arg(bytes(endPosition), bytes(start.size));
    if (!sameTime(open->modified, start.modified) || !sameTime(open->changed, start.changed))
        return QStringLiteral("it was written to");
    return {};
}

} // namespace

std::optional<FileStamp> FileStamp::ofDescriptor(int fd)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::ofPath(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

FileReadWatch::FileReadWatch(const QFile &file)
    : m_path(file.fileName())
    , m_fd(file.handle())
    , m_start(FileStamp::ofDescriptor(m_fd))
{}

FileReadWatch::FileReadWatch(const QString &path)
    : m_path(path)
    , m_fd(-1)
    , m_start(FileStamp::ofPath(path))
{}

void FileReadWatch::checkAtEnd(qint64 endPosition) const
{
    if (!m_start)
        return; // nothing to hold the file against: not a file one can stat
    const std::optional<FileStamp> atPath = FileStamp::ofPath(m_path);
    // Without a descriptor, the stamp at the path stands for the open file as well.
    const QString change = changeOf(*m_start, m_fd >= 0 ? FileStamp::ofDescriptor(m_fd) : atPath, atPath, endPosition);
    if (change.isEmpty())
        return;
    raiseError(JetErr::DiskOrNetworkError,
               QStringLiteral("'%1' changed while it was read: %2. Try again once no other program writes to it.")
                   .arg(m_path, change),
               ChangedSource);
}

bool changedWhileRead(const VbError &error)
{
    return error.source() == ChangedSource;
}
