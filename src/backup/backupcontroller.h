#pragma once

#include "common/programend.h"

#include <QObject>
#include <QString>

class QWidget;

// The rules of the backup window, callable without a click: the destination
// folder, the backup itself with its questions and messages, the button's
// caption, and the folder commands of the "Backup Options" menu. frmBackup
// is a view over it. Its boxes are owned by `owner`.
class BackupController : public QObject, private WorkUnderWay
{
    Q_OBJECT

  public:
    explicit BackupController(QWidget *owner = nullptr);

    // The folder list's current folder: where PlenvoxBKUP is made. It starts
    // at the program folder.
    QString destination() const { return m_destination; }
    void setDestination(const QString &folder);

    // "&Backup": copies the list and system folders into the backup folder,
    // asking first when one exists. True when the copy was made; a stopped
    // or failed copy leaves the earlier backup as it was.
    bool cmdBackup_Click();
    bool busy() const { return m_busy; }
    // Stops a running backup after the file being copied.
    void stop();
    // The program's end stops it so too; once the display has gone, whose
    // loss ends the program before the copy returns, its new folder is
    // removed at once and the backup named in the error log as not made.
    void stopForTheEnd(const QString &reason) override;
    // "&Cancel", or "&Finished" once a backup was made.
    QString okCancelCaption() const { return m_caption; }
    // What the last backup made copied, and where; empty before one is made.
    QString finishedReport() const { return m_report; }

    // The folder commands do nothing while a backup runs.
    // "&Add New Folder": a folder "New Folder" in the destination, unless one exists.
    void mnuNewFolder_Click();
    // "&Delete Folder": deletes the folder after asking (a link: the link
    // alone, never what it leads to); the program folder,
    // its data folders, the home folder, any folder above them and the
    // system's folders are refused. True when deleted.
    bool mnuDeleteFolder_Click(const QString &folder);

  signals:
    void destinationChanged(const QString &folder);
    // A file is about to be copied.
    void copying(const QString &fileName);
    // The folders changed (a backup, a new or deleted folder): lists re-read.
    void foldersChanged();
    void captionChanged(const QString &caption);

  private:
    // Names in the error log the backup that the program's end stopped.
    void nameTheBackupNotMade() const;

    QWidget *m_owner;
    QString m_destination;
    QString m_caption;
    QString m_report;
    bool m_busy = false;
    bool m_stopRequested = false;
    // The backup folder being made, and whether it held an earlier backup.
    QString m_folder;
    bool m_hadBackup = false;
};

// The properties of a drive, file or folder, shown in a box owned by the
// window. Returns more than 32 when shown, 32 or less when it could not be
// (2: the path does not exist).
int ShowProperties(const QString &path, QWidget *owner, bool drive = false);

// The title of the backup manager's boxes.
inline constexpr auto VaultkinTitle = "Vaultkin";
