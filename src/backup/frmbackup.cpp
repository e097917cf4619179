/*
 * Builds and drives the backup window: a drive list, a folder tree over a file-system model rooted
 * at "/", the current folder's file list, a label naming the backup folder, and two buttons. The
 * BackupController holds the destination. The window passes the user's choice of folder or drive
 * to it through setDestination and redraws from its signals through showDestination. The Backup
 * click waits for cmdBackup_Click to return. A close asked for meanwhile only stops the copy and
 * sets m_closeWhenStopped, and the click handler closes the window once the copy has returned. One
 * pop-up menu serves the white panel and both lists.
 */
#include "backup/frmbackup.h"

#include "backup/backupcontroller.h"
#include "backup/backupcopy.h"

#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStorageInfo>
#include <QTreeView>

namespace {

// Sizes of the window are kept in twips, as its layout was drawn; the folder
// list is wide enough for the names of a user's folders.
QRect twips(int left, int top, int width, int height)
{
    // Converts a layout rectangle from twips to pixels at 15 twips a pixel, truncating: the
    // window's 10800 by 5760 twips come to 720 by 384 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The line above the lists holds three lines of text, so that a report
// naming a long destination is read whole; what lies below moves down by
// the room that adds.
constexpr int ActionLinesGrowth = 510;

// Gives a menu command an object name besides its caption, where "&" marks the access key.
QAction *addCommand(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

// A dialog with only a title and a close box, of fixed size; the controller is a child of the
// window and lives as long as it.
frmBackup::frmBackup(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
    , m_controller(new BackupController(this))
{
    setObjectName(QLatin1String(FormNames::Backup));
    // Closing deletes the window with its controller and models, which is what lets clsBackup let
    // go of it at once.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Backup Manager"));
    // 10800 by 5250 + 510 twips: 720 by 384 pixels.
    setFixedSize(twips(0, 0, 10800, 5250 + ActionLinesGrowth).size());
    buildControls();
    buildMenu();
    // The first destination is shown by hand, since the connections below only follow later
    // changes.
    showDestination(m_controller->destination());
    connect(m_controller, &BackupController::destinationChanged, this, &frmBackup::showDestination);
    connect(m_controller, &BackupController::foldersChanged, this, &frmBackup::refreshLists);
    // Each new caption also moves the focus to the button.
    connect(m_controller, &BackupController::captionChanged, this, [this](const QString &caption) {
        m_cmdOkCancel->setText(caption);
        m_cmdOkCancel->setFocus();
    });
    connect(m_controller, &BackupController::copying, this,
            [this](const QString &name) { showAction(QStringLiteral("Copying ") + name); });
    // Centred on the owner when there is one; otherwise placement is left to the window system.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

frmBackup::~frmBackup() = default;

void frmBackup::buildControls()
{
    auto *picture1 = new QWidget(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    // The white panel ends at 5370 twips (358 pixels), leaving the strip below it for the backup
    // label and the buttons.
    picture1->setGeometry(twips(0, 0, 10800, 4860 + ActionLinesGrowth));
    picture1->setAutoFillBackground(true);
    QPalette white = picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture1->setPalette(white);
    picture1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture1, &QWidget::customContextMenuRequested, this,
            [this, picture1](const QPoint &at) { popupMenu(picture1->mapToGlobal(at)); });

    auto *image1 = new QLabel(picture1);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(twips(240, 210, 1935, 4395 + ActionLinesGrowth));
    image1->setFrameShape(QFrame::Box);
    image1->setAlignment(Qt::AlignCenter);
    // The theme's disk icon, or the style's own when the theme has none, drawn at 96 by 96 with
    // its aspect kept.
    const QIcon drive = QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon));
    image1->setPixmap(drive.pixmap(drive.actualSize(QSize(96, 96)))
                          .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // Read-only text rather than a label: it wraps inside a long path too,
    // and scrolls when even three lines cannot hold it.
    m_frmAction = new QPlainTextEdit(picture1);
    m_frmAction->setObjectName(QStringLiteral("frmAction"));
    m_frmAction->setGeometry(twips(2280, 210, 8280, 300 + ActionLinesGrowth));
    m_frmAction->setReadOnly(true);
    m_frmAction->setFocusPolicy(Qt::NoFocus);
    m_frmAction->setFrameShape(QFrame::NoFrame);
    m_frmAction->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_frmAction->document()->setDocumentMargin(0);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    m_frmAction->setFont(arial);
    m_frmAction->setStyleSheet(QStringLiteral("color: #000080; background: transparent;"));
    // The same prompt returns after a backup that was not made.
    showAction(QStringLiteral("Select a Desination Folder"));

    auto *picture2 = new QWidget(picture1);
    picture2->setObjectName(QStringLiteral("Picture2"));
    // Holds the drive list and the folder tree, placed below the three action lines.
    picture2->setGeometry(twips(2280, 480 + ActionLinesGrowth, 4500, 4125));

    m_drvList = new QComboBox(picture2);
    m_drvList->setObjectName(QStringLiteral("drvList"));
    m_drvList->setGeometry(twips(0, 0, 4500, 315));
    // Only valid, ready volumes are listed, by root path; showDestination later picks one by that
    // same text.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            m_drvList->addItem(volume.rootPath());
    }
    // activated fires only on the user's choice, so the setCurrentIndex in showDestination does
    // not come back here.
    connect(m_drvList, &QComboBox::activated, this, &frmBackup::driveChanged);

    m_folders = new QFileSystemModel(this);
    // Folders only: the tree never lists files, which go to the separate list.
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Rooted at "/" so that any destination path has an index in the tree.
    m_folders->setRootPath(QStringLiteral("/"));
    m_dir1 = new QTreeView(picture2);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setGeometry(twips(0, 480, 4500, 3645));
    m_dir1->setModel(m_folders);
    // Only the name column stays; size, type and date columns are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        m_dir1->hideColumn(c);
    m_dir1->header()->hide();
    // A name longer than the list is wide scrolls rather than being cut.
    m_dir1->header()->setStretchLastSection(false);
    m_dir1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The folders load in the background: the current one comes into view once they are there.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this,
            [this] { m_dir1->scrollTo(m_dir1->currentIndex()); });
    // Enter opens the highlighted folder, as Right and a double click do.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), m_dir1, [this] { m_dir1->expand(m_dir1->currentIndex()); },
                      Qt::WidgetShortcut);
    m_dir1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The folder the list highlights, by click or by key, is the destination.
    connect(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) { m_controller->setDestination(m_folders->filePath(index)); });
    connect(m_dir1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popupMenu(m_dir1->viewport()->mapToGlobal(at)); });

    m_files = new QFileSystemModel(this);
    // Files only; the list's root follows the destination in showDestination.
    m_files->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_fileLst = new QListView(picture1);
    m_fileLst->setObjectName(QStringLiteral("fileLst"));
    m_fileLst->setGeometry(twips(6900, 480 + ActionLinesGrowth, 3660, 4125));
    m_fileLst->setModel(m_files);
    m_fileLst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fileLst, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popupMenu(m_fileLst->viewport()->mapToGlobal(at)); });

    QFont arial9(QStringLiteral("Arial"));
    arial9.setPointSize(9);
    m_lblBackupPath = new QLabel(this);
    m_lblBackupPath->setObjectName(QStringLiteral("lblBackupPath"));
    m_lblBackupPath->setGeometry(twips(240, 4905 + ActionLinesGrowth, 7935, 315));
    m_lblBackupPath->setFont(arial9);
    // The caption comes from the controller and changes through captionChanged.
    m_cmdOkCancel = new QPushButton(m_controller->okCancelCaption(), this);
    m_cmdOkCancel->setObjectName(QStringLiteral("cmdOkCancel"));
    m_cmdOkCancel->setGeometry(twips(8295, 4905 + ActionLinesGrowth, 990, 315));
    m_cmdOkCancel->setFont(arial9);
    // Cancel goes through close(), so a click during a copy takes the stop path in closeEvent.
    connect(m_cmdOkCancel, &QPushButton::clicked, this, &QWidget::close);

    m_cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    m_cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    m_cmdBackup->setGeometry(twips(9465, 4905 + ActionLinesGrowth, 990, 315));
    m_cmdBackup->setFont(arial9);
    connect(m_cmdBackup, &QPushButton::clicked, this, [this] {
        // Disabled while the copy runs, so a second click cannot start another on the same
        // objects.
        m_cmdBackup->setEnabled(false);
        const bool made = m_controller->cmdBackup_Click();
        m_cmdBackup->setEnabled(true);
        // A backup stopped or not made puts the prompt back.
        showAction(made ? m_controller->finishedReport() : QStringLiteral("Select a Desination Folder"));
        // A close asked for during the copy was put off until now; busy() has dropped, so this
        // close goes through.
        if (m_closeWhenStopped)
            close();
    });
}

void frmBackup::buildMenu()
{
    m_menu = new QMenu(QStringLiteral("Backup Options"), this);
    m_menu->setObjectName(QStringLiteral("mnuBackup"));
    connect(addCommand(m_menu, QStringLiteral("mnuDriveInfo"), QStringLiteral("Di&splay Drive Information")),
            &QAction::triggered, this, [this] {
                // A result of 32 or less is taken as the properties failing to show.
                if (ShowProperties(m_drvList->currentText(), this, true) <= 32)
                    MsgBox(QStringLiteral("Error"), vbOKOnly, {}, this);
            });
    connect(addCommand(m_menu, QStringLiteral("mnuFileAttribute"), QStringLiteral("&Display File Information")),
            &QAction::triggered, this, [this] {
                // Empty when no file is selected, and then the user is warned instead.
                const QString file = selectedFile();
                if (file.isEmpty()) {
                    MsgBox(QStringLiteral("Please select a file"), vbExclamation,
                           QStringLiteral("File Not Selected Error"), this);
                } else if (ShowProperties(file, this) <= 32) {
                    MsgBox(QStringLiteral("Error"), vbCritical, {}, this);
                }
            });
    m_menu->addSeparator();
    QMenu *folderOptions = m_menu->addMenu(QStringLiteral("&Folder Options"));
    folderOptions->menuAction()->setObjectName(QStringLiteral("mnuFolderOptions"));
    connect(addCommand(folderOptions, QStringLiteral("mnuFolderOp"), QStringLiteral("&Folder Specifications")),
            &QAction::triggered, this, [this] {
                if (ShowProperties(m_controller->destination(), this) <= 32)
                    MsgBox(QStringLiteral("Error"), vbCritical, {}, this);
            });
    connect(addCommand(folderOptions, QStringLiteral("mnuNewFolder"), QStringLiteral("&Add New Folder")),
            &QAction::triggered, m_controller, &BackupController::mnuNewFolder_Click);
    connect(addCommand(folderOptions, QStringLiteral("mnuDeleteFolder"), QStringLiteral("&Delete Folder")),
            &QAction::triggered, this, [this] { m_controller->mnuDeleteFolder_Click(m_controller->destination()); });
}

QString frmBackup::selectedFile() const
{
    const QModelIndex index = m_fileLst->currentIndex();
    // The current index alone is not enough: a file that only holds the focus without being
    // selected gives the empty text.
    return index.isValid() && m_fileLst->selectionModel()->isSelected(index) ? m_files->filePath(index) : QString();
}

QString frmBackup::destinationShown() const
{
    // The tooltip holds the whole path, while the label's text may be shortened.
    return m_lblBackupPath->toolTip();
}

void frmBackup::showDestination(const QString &folder)
{
    const QString backupFolder = backupFolderFor(folder);
    m_lblBackupPath->setToolTip(backupFolder);
    // Shortened in the middle to the label's width, so the start of the path and the backup
    // folder's name stay visible.
    m_lblBackupPath->setText(m_lblBackupPath->fontMetrics().elidedText(QStringLiteral("Backup to: ") + backupFolder,
                                                                       Qt::ElideMiddle, m_lblBackupPath->width()));
    // Opens the folders above the destination; the scroll is repeated on directoryLoaded, since
    // the model loads folders in the background.
    const QModelIndex index = m_folders->index(folder);
    m_dir1->setCurrentIndex(index);
    // The folders above come open so that the destination shows; the
    // destination itself opens only when the user asks (Right, Enter, a
    // double click), so the arrow keys move along the folders they see.
    for (QModelIndex open = index.parent(); open.isValid(); open = open.parent())
        m_dir1->expand(open);
    m_dir1->scrollTo(index);
    // setRootPath returns the folder's index in the file model, which becomes the list's root.
    m_fileLst->setRootIndex(m_files->setRootPath(folder));
    // The combo moves to the destination's volume; findText gives -1 for a volume not listed, and
    // the combo then keeps its choice.
    const int drive = m_drvList->findText(QStorageInfo(folder).rootPath());
    if (drive >= 0)
        m_drvList->setCurrentIndex(drive);
}

void frmBackup::showAction(const QString &text)
{
    m_frmAction->setPlainText(text);
}

void frmBackup::driveChanged(int index)
{
    // A volume that is not ready is refused: the display goes back to the controller's
    // destination, and the combo to its drive.
    const QString root = m_drvList->itemText(index);
    if (QStorageInfo(root).isReady())
        m_controller->setDestination(root);
    else
        showDestination(m_controller->destination());
}

void frmBackup::popupMenu(const QPoint &globalPos)
{
    m_menu->popup(globalPos);
}

// Connected to foldersChanged.
void frmBackup::refreshLists()
{
    // The file-system models follow the disk by themselves; the lists only
    // need to show the destination again.
    showDestination(m_controller->destination());
}

// Cancel, Escape and the close box all come here: during a copy the window
// stays until the copy has stopped, since the copy runs on its objects.
void frmBackup::closeEvent(QCloseEvent *event)
{
    // The event is ignored while the controller is busy; the Backup click handler closes the
    // window once cmdBackup_Click returns.
    if (m_controller->busy()) {
        m_closeWhenStopped = true;
        m_controller->stop();
        event->ignore();
        return;
    }
    // Only when termination was requested and the window is still on screen.
    if (terminationRequested() && isVisible())
        nameWindowClosedForTheEnd(objectName(), windowTitle());
    QWidget::closeEvent(event);
}

void frmBackup::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close() like Cancel, so it too stops a running copy before the window
    // goes.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
