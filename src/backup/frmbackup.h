#pragma once

#include <QWidget>

class BackupController;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

// The backup window "Backup Manager": a drive list, a folder list (whose
// current folder, by click or key, is the destination; a folder opens on
// Right, Enter or a double click) and the file list of that folder, the
// backup folder named under them, the buttons "&Backup" and "&Cancel", and
// the pop-up menu "Backup Options". Once a backup is made, the lines above
// the lists say, whole, what it copied where. It
// deletes itself when closed; closed during a copy, it stops the copy and
// closes once the copy has stopped.
class frmBackup : public QWidget
{
    Q_OBJECT

  public:
    explicit frmBackup(QWidget *owner = nullptr);
    ~frmBackup() override;

    BackupController &controller() const { return *m_controller; }
    QMenu *optionsMenu() const { return m_menu; }
    // The file selected in the file list (full path), or the empty text.
    QString selectedFile() const;
    // The backup folder the window names under its lists: where "&Backup"
    // copies to.
    QString destinationShown() const;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void buildControls();
    void buildMenu();
    void showDestination(const QString &folder);
    // The line above the lists: what the window waits for, copies or did.
    void showAction(const QString &text);
    void driveChanged(int index);
    void popupMenu(const QPoint &globalPos);
    void refreshLists();

    BackupController *m_controller = nullptr;
    QPlainTextEdit *m_frmAction = nullptr;
    QLabel *m_lblBackupPath = nullptr;
    QComboBox *m_drvList = nullptr;
    QTreeView *m_dir1 = nullptr;
    QListView *m_fileLst = nullptr;
    QPushButton *m_cmdOkCancel = nullptr;
    QPushButton *m_cmdBackup = nullptr;
    QMenu *m_menu = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QFileSystemModel *m_files = nullptr;
    bool m_closeWhenStopped = false; // closed during a copy
};
