/*
 * Writes files so that they last through a crash. SaveFile writes through a QSaveFile, commits it
 * and flushes the folder holding it. replaceWith flushes a new file or a whole folder tree, moves
 * it over the target and flushes the target's folder. Failures come back as message text, empty on
 * success, built by writeFailure from errno or a QFileDevice, with a full disk named apart.
 */
#include "platform/durablefile.h"

#include "platform/vberror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString writeFailureText(const QString &path, bool diskFull, const QString &reason)
{
    const QString named = QStringLiteral("'") + QDir::toNativeSeparators(path) + QStringLiteral("'");
    return (diskFull ? QStringLiteral("The disk is full: could not write ") : QStringLiteral("Could not write ")) +
           named + QStringLiteral(" (") + reason + QStringLiteral(").");
}

// The two folders change places; where the file system cannot do that in
// one step, the earlier one is moved aside, the new one takes the name, and
// the earlier one takes the new one's former name.
QString exchange(const QString &from, const QString &to)
{
    const QByteArray made = nativePath(from);
    const QByteArray earlier = nativePath(to);
    // RENAME_EXCHANGE swaps both names in one step, so no moment exists where the target name is
    // missing.
    if (renameat2(AT_FDCWD, made.constData(), AT_FDCWD, earlier.constData(), RENAME_EXCHANGE) == 0)
        return {};
    const QByteArray aside = made + ".earlier";
    // If the target cannot be moved aside, nothing has changed yet.
    if (std::rename(earlier.constData(), aside.constData()) != 0)
        return writeFailure(to, errno);
    if (std::rename(made.constData(), earlier.constData()) != 0) {
        const int error = errno;
        // Puts the earlier folder back under its own name.
        std::rename(aside.constData(), earlier.constData());
        return writeFailure(to, error);
    }
    // As after a swap, the earlier folder now carries the new one's former name.
    std::rename(aside.constData(), made.constData());
    return {};
}

} // namespace

QString flushToDisk(const QString &path)
{
    // Read-only suffices for fsync and lets folders be opened too.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return writeFailure(path, errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems keep nothing to flush for a folder, and say so.
    if (rc != 0 && error != EINVAL && error != EROFS)
        return writeFailure(path, error);
    return {};
}

QString flushTree(const QString &folder)
{
    // Hidden entries are included and links not followed; every entry is flushed before the folder
    // itself.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QString failure = flushToDisk(it.next()); !failure.isEmpty())
            return failure;
    }
    return flushToDisk(folder);
}

QString replaceWith(const QString &from, const QString &to)
{
    const QFileInfo target(to);
    const bool folders = QFileInfo(from).isDir();
    // The new data is on disk before any rename can show it under the target name.
    if (QString failure = folders ? flushTree(from) : flushToDisk(from); !failure.isEmpty())
        return failure;
    // rename() cannot put a folder over a non-empty folder, so two folders are swapped instead.
    if (folders && target.isDir()) {
        if (QString failure = exchange(from, to); !failure.isEmpty())
            return failure;
    } else if (std::rename(nativePath(from).constData(), nativePath(to).constData()) != 0) {
        return writeFailure(to, errno);
    }
    // Flushing the folder makes the rename itself durable.
    return flushToDisk(folderOf(to));
}

bool writeAll(QFileDevice &file, const QByteArray &data)
{
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        // A partial write goes round again; 0 or -1 ends the loop as a failure.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

SaveFile::SaveFile(const QString &path)
    : m_file(path)
{
}

bool SaveFile::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
    return m_failure.isEmpty();
}

void SaveFile::write(const QByteArray &data)
{
    // After the first failure, later writes are skipped so its reason is kept.
    if (m_failure.isEmpty() && !writeAll(m_file, data))
        fail();
}

QString SaveFile::commit()
{
    if (!m_failure.isEmpty())
        return m_failure;
    // Closing the file forgets the reason of a write that failed in it.
    if (!m_file.flush())
        fail();
    else if (!m_file.commit())
        fail();
    else
        m_failure = flushToDisk(folderOf(m_file.fileName()));
    return m_failure;
}

void SaveFile::fail()
{
    m_failure = writeFailure(m_file.fileName(), m_file);
}

QString writeFailure(const QString &path, int error)
{
    // Both ENOSPC and EDQUOT count as a full disk.
    return writeFailureText(path, error == ENOSPC || error == EDQUOT, QString::fromLocal8Bit(std::strerror(error)));
}

QString writeFailure(const QString &path, const QFileDevice &file)
{
    return writeFailureText(path, file.error() == QFileDevice::ResourceError, file.errorString());
}

QString writeFailure(const QString &path, const QString &reason)
{
    return writeFailureText(path, false, reason);
}

void raiseFileAccessError(const QString &failure, const QString &source)
{
    raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + failure, source);
}
