#include "backup/backupcopy.h"

#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/vberror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>

namespace {

// The folders a backup copies, by their names in the program folder.
const char *const CopiedFolders[] = {AppNames::AddressLists, AppNames::SystemFolder};
const char *const DataFolders[] = {AppNames::SystemFolder, AppNames::AddressLists, AppNames::Templates,
                                   AppNames::Attach,       AppNames::MailEventProfiles, AppNames::Mailboxes,
                                   AppNames::Mailings,     AppNames::SearchFiles,  AppNames::Temp};

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
}

// True when inner is outer or lies below it (whole path components).
bool isWithin(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(outer.endsWith('/') ? outer : outer + QLatin1Char('/'));
}

bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The companions SQLite keeps beside an open database, and the scheduler's
// lock: they belong to the running programs, not to the backup.
bool isWorkingFile(const QString &name)
{
    return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")) ||
           name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String(".lock"));
}

// A file's bytes as they lie; the copy goes into a new folder, so no file
// is replaced here.
void copyAsFile(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + from);
}

// The program's databases go through the data layer, so that a copy is
// consistent while another program has them open.
void copyProgramFile(const QString &from, const QString &to)
{
    if (isSqliteFile(from))
        Database::copyFile(from, to);
    else
        copyAsFile(from, to);
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + path);
}

// Copies the files of `source` that `target` lacks, through `copy`; false
// when progress asked to stop.
bool copyMissingFiles(const QString &source, const QString &target, const BackupProgress &progress,
                      void (*copy)(const QString &, const QString &))
{
    if (!QFileInfo(source).isDir())
        raiseError(VbErr::PathNotFound, QStringLiteral("Path not found: ") + source);
    makeFolder(target);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString to = target + QLatin1Char('/') + QDir(source).relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            makeFolder(to);
        } else if (!isWorkingFile(entry.fileName()) && !QFileInfo::exists(to)) {
            if (progress && !progress(entry.fileName()))
                return false;
            copy(entry.filePath(), to);
        }
    }
    return true;
}

// Puts the whole new backup in the place of the earlier one, which then
// lies at `made` to go with it; in one step where the file system can.
void swapIn(const QString &made, const QString &backupFolder)
{
    const QByteArray from = QFile::encodeName(made);
    const QByteArray to = QFile::encodeName(backupFolder);
    if (!QFileInfo::exists(backupFolder)) {
        if (std::rename(from.constData(), to.constData()) != 0)
            raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + backupFolder);
        return;
    }
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return;
    const QByteArray aside = from + ".earlier";
    if (std::rename(to.constData(), aside.constData()) != 0)
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + backupFolder);
    if (std::rename(from.constData(), to.constData()) != 0) {
        std::rename(aside.constData(), to.constData());
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + backupFolder);
    }
    std::rename(aside.constData(), from.constData());
}

} // namespace

QString backupFolderFor(const QString &destination)
{
    QString folder = destination;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + QLatin1String(BackupFolderName);
}

QString refusedDestination(const QString &destination)
{
    const QString target = canonical(destination);
    for (const char *name : CopiedFolders) {
        if (isWithin(target, canonical(appFile(QString::fromLatin1(name)))))
            return QStringLiteral("A backup cannot be placed inside the folder it copies: ") + destination;
    }
    return QString();
}

bool makeBackup(const QString &backupFolder, const BackupProgress &progress)
{
    const QFileInfo backup(backupFolder);
    // Made beside the backup, so that it takes the backup's place by a rename.
    QTemporaryDir made(backup.absolutePath() + QStringLiteral("/.") + backup.fileName() + QStringLiteral("-XXXXXX"));
    if (!made.isValid())
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error: ") + backup.absolutePath());
    for (const char *name : CopiedFolders) {
        const QString folder = QString::fromLatin1(name);
        if (!copyMissingFiles(appFile(folder), made.path() + QLatin1Char('/') + folder, progress, copyProgramFile))
            return false;
    }
    // Nothing has an earlier backup's files open: they are copied as they lie.
    if (backup.isDir() && !copyMissingFiles(backupFolder, made.path(), progress, copyAsFile))
        return false;
    // The temporary folder is private; the backup gets the earlier one's
    // access, or that of a folder made the usual way.
    const QString usual = made.path() + QLatin1Char('/') + QLatin1String(CopiedFolders[0]);
    QFile::setPermissions(made.path(), backup.isDir() ? backup.permissions() : QFileInfo(usual).permissions());
    swapIn(made.path(), backupFolder);
    return true;
}

bool isProtectedFolder(const QString &path)
{
    const QString target = canonical(path);
    if (isWithin(canonical(AppPath()), target))
        return true;
    for (const char *name : DataFolders) {
        if (isWithin(canonical(appFile(QString::fromLatin1(name))), target))
            return true;
    }
    return false;
}
