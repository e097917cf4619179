/*
 * Carries out the backup window's commands. cmdBackup_Click refuses a bad destination and asks
 * before overwriting an existing backup. It then runs makeBackup with a per-file callback that
 * emits copying, pumps events and answers false once a stop was asked. On success it sets the
 * report and the Finished caption. m_busy is held true by a scoped rollback only for a run; it
 * turns away a second backup and the folder commands, and only while it is set do stop and
 * stopForTheEnd raise m_stopRequested.
 */
#include "backup/backupcontroller.h"

#include "backup/backupcopy.h"

#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/conversions.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QWidget>

namespace {

const QString CancelCaption = QStringLiteral("&Cancel");
const QString FinishedCaption = QStringLiteral("&Finished");

// Two boxes in turn: the cause first, then a fixed critical notice.
void showBackupFailure(const QString &description, QWidget *owner)
{
    MsgBox(description, vbOKOnly, QString::fromLatin1(VaultkinTitle), owner);
    MsgBox(QStringLiteral("Backup Failed !"), vbCritical | vbOKOnly, QStringLiteral("Backup Application Error"), owner);
}

// What a failed backup left in its folder: the earlier backup, or none.
QString leftBehind(const QString &folder, bool hadBackup)
{
    // Example: for folder X that held a backup, "The earlier backup in X is kept as it was."
    return hadBackup ? QStringLiteral("The earlier backup in ") + folder + QStringLiteral(" is kept as it was.")
                     : QStringLiteral("No backup was made in ") + folder + QStringLiteral(".");
}

// What a backup did, for the window to show once it is done.
QString reportOf(const BackupSummary &summary, const QString &folder)
{
    // Example: 1 gives "1 file"; 0 or 3 give "0 files" or "3 files".
    const auto files = [](int count) -> QString {
        return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    };
    QString report = QStringLiteral("Finished: ") + files(summary.copiedFiles) + QStringLiteral(" of ") +
                     QLatin1String(AppNames::AddressLists) + QStringLiteral(" and ") +
                     QLatin1String(AppNames::SystemFolder) + QStringLiteral(" copied to ") + folder;
    // The part about kept files is added only when there are some.
    if (summary.keptFiles > 0)
        report +=
            QStringLiteral("; ") + files(summary.keptFiles) + QStringLiteral(" found only in the earlier backup kept");
    return report + QLatin1Char('.');
}

QString sizeText(qint64 bytes)
{
    // A fixed US English locale, so sizes read the same under any system locale; 1536 gives "1.50
    // KiB (1536 bytes)".
    return QLocale(QLocale::English, QLocale::UnitedStates).formattedDataSize(bytes) + QStringLiteral(" (") +
           QString::number(bytes) + QStringLiteral(" bytes)");
}

QString propertiesText(const QString &path, bool drive)
{
    if (drive) {
        // For a drive, the volume holding the path is described, not the path itself.
        const QStorageInfo volume(path);
        return QStringLiteral("Drive: ") + volume.rootPath() + QStringLiteral("\nDevice: ") +
               QString::fromLocal8Bit(volume.device()) + QStringLiteral("\nFile system: ") +
               QString::fromLocal8Bit(volume.fileSystemType()) + QStringLiteral("\nCapacity: ") +
               sizeText(volume.bytesTotal()) + QStringLiteral("\nFree space: ") + sizeText(volume.bytesAvailable());
    }
    const QFileInfo info(path);
    QString text = (info.isDir() ? QStringLiteral("Folder: ") : QStringLiteral("File: ")) + info.absoluteFilePath();
    // A folder shows its entry count without "." and "..", a file shows its size.
    if (info.isDir())
        text += QStringLiteral("\nContains: ") +
                QString::number(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()) +
                QStringLiteral(" items");
    else
        text += QStringLiteral("\nSize: ") + sizeText(info.size());
    // Read-only is "Yes" whenever this process cannot write the path.
    text += QStringLiteral("\nModified: ") + formatGeneralDate(info.lastModified()) +
            QStringLiteral("\nRead-only: ") + (info.isWritable() ? QStringLiteral("No") : QStringLiteral("Yes"));
    return text;
}

} // namespace

// The destination starts at the program folder and the caption at "&Cancel".
BackupController::BackupController(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_destination(AppPath())
    , m_caption(CancelCaption)
{
}

void BackupController::setDestination(const QString &folder)
{
    // An empty or unchanged folder is ignored, so destinationChanged is emitted only on a real
    // change.
    if (folder.isEmpty() || folder == m_destination)
        return;
    m_destination = folder;
    emit destinationChanged(folder);
}

bool BackupController::cmdBackup_Click()
{
    // A second click, which DoEvents lets in during a run, returns false and does nothing.
    if (m_busy)
        return false;
    // The rollback restores m_busy to false on every return, the exception path included.
    QScopedValueRollback<bool> busy(m_busy, true);
    // Clears any stop left from an earlier run.
    m_stopRequested = false;
    const QString refusal = refusedDestination(m_destination);
    if (!refusal.isEmpty()) {
        showBackupFailure(refusal, m_owner);
        return false;
    }
    const QString folder = backupFolderFor(m_destination);
    // Read before the copy creates the folder; it decides both the question and the failure text.
    const bool hadBackup = QFileInfo(folder).isDir();
    // Kept in members because nameTheBackupNotMade may run from stopForTheEnd, outside this call.
    m_folder = folder;
    m_hadBackup = hadBackup;
    // Declining the overwrite returns false before anything is copied.
    if (hadBackup && MsgBox(QStringLiteral("A Backup from ") + formatGeneralDate(QFileInfo(folder).lastModified()) +
                                QStringLiteral(" Already Exist! Do you wish to overwrite the existing"),
                            vbOKCancel, QStringLiteral("Folder Exists"), m_owner) != vbOK)
        return false;
    BackupSummary summary;
    try {
        summary = makeBackup(folder, [this](const QString &name) {
            emit copying(name);
            // Long copies keep the window (and, in the scheduler, its poll)
            // alive; a Cancel pressed meanwhile stops before the next file.
            DoEvents();
            // False tells makeBackup to stop before its next file.
            return !m_stopRequested;
        });
    } catch (const VbError &error) {
        // Only a VbError from makeBackup is caught here; its text is followed by what the failed
        // backup left in the folder.
        showBackupFailure(error.description() + QStringLiteral("\n\n") + leftBehind(folder, hadBackup), m_owner);
        return false;
    }
    // A stopped copy is reported only at the program's end; a Cancel from the window ends quietly.
    if (!summary.made) {
        // The user asked for it, and the end of the program stopped it:
        // nobody sees the window say so.
        if (terminationRequested())
            nameTheBackupNotMade();
        return false;
    }
    // Report and caption change only when a backup was made, and foldersChanged makes the lists
    // re-read.
    m_report = reportOf(summary, folder);
    m_caption = FinishedCaption;
    emit captionChanged(m_caption);
    emit foldersChanged();
    return true;
}

void BackupController::stop()
{
    // Outside a run the call does nothing.
    if (m_busy)
        m_stopRequested = true;
}

void BackupController::stopForTheEnd(const QString &)
{
    if (!m_busy)
        return;
    m_stopRequested = true;
    // While the display lasts, the run's callback sees the flag and cmdBackup_Click ends the run
    // itself.
    if (!displayLost())
        return;
    // The copy never returns to remove its folder and say so.
    removeBackupsBeingMade();
    nameTheBackupNotMade();
    // A repeated call now returns at once.
    m_busy = false; // nothing more to stop, should the end be asked again
}

void BackupController::nameTheBackupNotMade() const
{
    // Uses the folder and earlier-backup state stored by the last cmdBackup_Click.
    nameUndoneForTheEnd(QStringLiteral("The backup was not made: its copy stopped. ") +
                        leftBehind(m_folder, m_hadBackup));
}

void BackupController::mnuNewFolder_Click()
{
    if (m_busy)
        return;
    // A fixed name: if it already exists, nothing is made and no signal is emitted.
    const QString folder = m_destination + QStringLiteral("/New Folder");
    if (QFileInfo::exists(folder))
        return;
    QDir().mkdir(folder);
    // Emitted whenever the name was free, so the folder lists re-read.
    emit foldersChanged();
}

bool BackupController::mnuDeleteFolder_Click(const QString &folder)
{
    // QFileInfo follows links, so a link to a folder passes this check and is handled below.
    if (m_busy || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString entry = entryAt(folder);
    // A non-empty reason means a protected folder: it is shown with the entry and the delete is
    // refused.
    if (const QString protection = whyProtected(entry); !protection.isEmpty()) {
        MsgBox(protection + QStringLiteral(" and cannot be deleted:\n") + entry, vbExclamation,
               QString::fromLatin1(VaultkinTitle), m_owner);
        return false;
    }
    const QFileInfo info(entry);
    const bool link = info.isSymLink();
    const QString question =
        link ? QString(QStringLiteral("Delete the link ") + entry + QStringLiteral("?\nThe folder it leads to, ") +
                       info.canonicalFilePath() + QStringLiteral(", is kept as it is."))
             : QString(QStringLiteral("Delete the folder ") + entry + QStringLiteral(" and everything in it?"));
    // vbDefaultButton2 makes No the default, so Enter does not delete.
    if (MsgBox(question, vbYesNo | vbQuestion | vbDefaultButton2, QString::fromLatin1(VaultkinTitle), m_owner) != vbYes)
        return false;
    // A link goes by its name alone; unlinking never follows it.
    const bool removed = link ? QFile::remove(entry) : QDir(entry).removeRecursively();
    // If the destination went with the deleted folder, it moves to that entry's parent; deleting
    // /a/b while at /a/b/c moves it to /a.
    if (removed && !QFileInfo::exists(m_destination))
        setDestination(info.absolutePath());
    emit foldersChanged();
    return removed;
}

// Returns 2 for an empty or missing path and 42 once the box was shown, matching the header's rule
// of more than 32 when shown.
int ShowProperties(const QString &path, QWidget *owner, bool drive)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 2;
    MsgBox(propertiesText(path, drive), vbInformation, QStringLiteral("Properties"), owner);
    return 42;
}
