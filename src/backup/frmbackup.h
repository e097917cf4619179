#pragma once

#include <QWidget>

class BackupController;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QTreeView;

// The backup window "Backup Manager": a drive list, a folder list (whose
// current folder is the destination) and the file list of that folder, the
// buttons "&Backup" and "&Cancel", and the pop-up menu "Backup Options". It
// deletes itself when closed.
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

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void buildControls();
    void buildMenu();
    void showDestination(const QString &folder);
    void driveChanged(int index);
    void popupMenu(const QPoint &globalPos);
    void refreshLists();

    BackupController *m_controller = nullptr;
    QLabel *m_frmAction = nullptr;
    QComboBox *m_drvList = nullptr;
    QTreeView *m_dir1 = nullptr;
    QListView *m_fileLst = nullptr;
    QPushButton *m_cmdOkCancel = nullptr;
    QPushButton *m_cmdBackup = nullptr;
    QMenu *m_menu = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QFileSystemModel *m_files = nullptr;
};
