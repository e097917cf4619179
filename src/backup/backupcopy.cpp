#include "backup/backupcopy.h"

#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/durablefile.h"
#include "platform/vberror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

// The new folders of the backups being made, while their copies run.
QList<QTemporaryDir *> g_beingMade;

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

// The system's own folders: every folder at the top of the file system,
// and all that lies in the folders that hold the system's programs,
// settings and state. Removable disks mounted under /run/media stay free.
bool isSystemFolder(const QString &canonicalPath)
{
    static const char *const SystemTrees[] = {"/bin",  "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64",
                                              "/libx32", "/proc", "/root", "/run", "/sbin", "/sys", "/usr", "/var"};
    if (QFileInfo(canonicalPath).absolutePath() == QLatin1String("/") || canonicalPath == QLatin1String("/"))
        return true;
    if (isWithin(canonicalPath, QStringLiteral("/run/media")) && canonicalPath != QLatin1String("/run/media"))
        return false;
    for (const char *tree : SystemTrees) {
        if (isWithin(canonicalPath, QString::fromLatin1(tree)))
            return true;
    }
    return false;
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

[[noreturn]] void raiseReadFailure(const QFile &source)
{
    raiseFileAccessError(QStringLiteral("could not read '") + source.fileName() + QStringLiteral("' (") +
                      source.errorString() + QStringLiteral(")."));
}

// A file's bytes as they lie; the copy goes into a new folder, so no file
// is replaced here. A failure names the file that could not be read or
// written, and why.
void copyAsFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        raiseReadFailure(source);
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        raiseFileAccessError(writeFailure(to, target));
    constexpr qint64 BlockSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(BlockSize);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            raiseReadFailure(source);
        if (!writeAll(target, block))
            raiseFileAccessError(writeFailure(to, target));
    }
    target.setPermissions(source.permissions() & PrivateFileAccess);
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

// The backup's folders are as private as the program's own.
void makeFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkdir(path, PrivateFolderAccess))
        raiseFileAccessError(writeFailure(path, errno));
}

// Copies the files of `source` that `target` lacks, through `copy`; the
// number copied, or nothing when progress asked to stop.
std::optional<int> copyMissingFiles(const QString &source, const QString &target, const BackupProgress &progress,
                                    void (*copy)(const QString &, const QString &))
{
    if (!QFileInfo(source).isDir())
        raiseError(VbErr::PathNotFound, QStringLiteral("Path not found: ") + source);
    makeFolder(target);
    int copied = 0;
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString to = target + QLatin1Char('/') + QDir(source).relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            makeFolder(to);
        } else if (!isWorkingFile(entry.fileName()) && !QFileInfo::exists(to)) {
            if (progress && !progress(entry.fileName()))
                return std::nullopt;
            copy(entry.filePath(), to);
            ++copied;
        }
    }
    return copied;
}

// Where the backup folder really lies. A link to it, or to a folder above
// it, is followed: the new backup is made beside the real folder and takes
// its place there, and the link stays a link.
QString realFolder(const QString &backupFolder)
{
    const QFileInfo backup(backupFolder);
    if (backup.isSymLink() && !backup.exists())
        raiseError(VbErr::PathNotFound, QStringLiteral("Path not found: ") + backup.symLinkTarget());
    return backup.exists() ? backup.canonicalFilePath()
                           : canonical(backup.absolutePath()) + QLatin1Char('/') + backup.fileName();
}

BackupSummary copyInto(const QString &made, const QString &earlier, const BackupProgress &progress)
{
    BackupSummary summary;
    for (const char *name : CopiedFolders) {
        const QString folder = QString::fromLatin1(name);
        const std::optional<int> copied =
            copyMissingFiles(appFile(folder), made + QLatin1Char('/') + folder, progress, copyProgramFile);
        if (!copied)
            return {};
        summary.copiedFiles += *copied;
    }
    // Nothing has an earlier backup's files open: they are copied as they lie.
    if (QFileInfo(earlier).isDir()) {
        const std::optional<int> kept = copyMissingFiles(earlier, made, progress, copyAsFile);
        if (!kept)
            return {};
        summary.keptFiles = *kept;
    }
    summary.made = true;
    return summary;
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

BackupSummary makeBackup(const QString &backupFolder, const BackupProgress &progress)
{
    const QFileInfo backup(realFolder(backupFolder));
    // Made beside the backup, so that it takes the backup's place by a rename.
    QTemporaryDir made(backup.absolutePath() + QStringLiteral("/.") + backup.fileName() + QStringLiteral("-XXXXXX"));
    if (!made.isValid())
        raiseFileAccessError(writeFailure(backup.absolutePath(), errno));
    g_beingMade.append(&made);
    const auto noLongerBeingMade = qScopeGuard([&made] { g_beingMade.removeOne(&made); });
    try {
        const BackupSummary summary = copyInto(made.path(), backup.filePath(), progress);
        if (!summary.made)
            return summary;
        // The temporary folder is private, as the backup stays.
        if (const QString failure = replaceWith(made.path(), backup.filePath()); !failure.isEmpty())
            raiseFileAccessError(failure);
        return summary;
    } catch (const VbError &error) {
        // The user knows the backup folder, not the hidden one it is made in.
        raiseError(error.number(), QString(error.description()).replace(made.path(), backupFolder), error.source());
    }
}

void removeBackupsBeingMade()
{
    for (QTemporaryDir *made : std::exchange(g_beingMade, {}))
        made->remove();
}

QString entryAt(const QString &path)
{
    QString entry = path;
    // "link/" would name the folder the link leads to.
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    const QFileInfo info(entry);
    if (!info.isSymLink())
        return canonical(entry);
    return QDir(canonical(info.absolutePath())).filePath(info.fileName());
}

QString whyProtected(const QString &path)
{
    const QString target = entryAt(path);
    // A data folder may itself be a link: its name is protected as well as
    // the folder it leads to.
    const auto holds = [&target](const QString &folder) {
        return isWithin(canonical(folder), target) || isWithin(entryAt(folder), target);
    };
    if (holds(AppPath()))
        return QStringLiteral("This folder holds Plenvox or its data");
    for (const char *name : DataFolders) {
        if (holds(appFile(QString::fromLatin1(name))))
            return QStringLiteral("This folder holds Plenvox or its data");
    }
    if (holds(QDir::homePath()))
        return QStringLiteral("This folder holds your home folder");
    if (isSystemFolder(target))
        return QStringLiteral("This is a folder of the system");
    return QString();
}
