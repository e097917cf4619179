#include "listwin/frmlist.h"

#include "listwin/frmfindreplace.h"
#include "listwin/listgridrules.h"
#include "listwin/listgridview.h"

#include "common/mainwindowservices.h"
#include "listwin/listcolumns.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/menukeys.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kMissingFileTitle = QStringLiteral("List File Missing");

QString missingFileText(const QString &path)
{
    return QStringLiteral("The file of this list is no longer there; it was deleted or moved:\r\n") + path +
           QStringLiteral("\r\n\r\n");
}

// A write waiting for another program's lock holds the window: the pointer
// and the status bar say so.
void showLockWait(bool waiting)
{
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setStatusText(1, QStringLiteral("Locked: waiting"));
    } else {
        QApplication::restoreOverrideCursor();
        setStatusText(1, QString());
    }
}

} // namespace

// The grid as the list engine's column commands reach it.
class frmList::GridAdapter : public ListGrid
{
  public:
    explicit GridAdapter(frmList &window)
        : m_window(window)
    {}
    void ClearFields() override {}
    void Refresh() override { m_window.m_grid->viewport()->update(); }
    void ReBind() override { m_window.showRecordPosition(); }
    QList<int> SelectedColumns() const override { return m_window.m_grid->selectedColumnIndexes(); }
    QString columnCaption(int index) const override { return m_window.m_ctl.model().fieldNames().value(index); }

  private:
    frmList &m_window;
};

frmList::frmList(ListSaveChooser saveChooser, mdiMain *frame, QWidget *parent)
    : DocumentWindow(QString::fromLatin1(FormNames::List), parent)
    , m_frame(frame)
    , m_ctl(std::move(saveChooser))
    , m_gridAdapter(std::make_unique<GridAdapter>(*this))
{
    m_ctl.setAskingWindow(this);
    buildControls();
    buildColumnMenu();
    setWindowTitle(m_ctl.caption());
    connect(&m_ctl, &ListWindowController::captionChanged, this, [this](const QString &caption) {
        if (windowTitle() != caption)
            setWindowTitle(caption);
    });
    // A chooser that reopened the stored list has closed this window already.
    // The window the save opened on the stored list, in front, takes the
    // keys at the cell the user was at here.
    connect(&m_ctl, &ListWindowController::closeRequested, this, [this] {
        const QModelIndex at = m_grid->currentIndex();
        if (Forms::loaded().contains(this))
            close();
        QMdiSubWindow *front = m_frame ? m_frame->mdiArea()->currentSubWindow() : nullptr;
        if (auto *stored = qobject_cast<frmList *>(front); stored && stored != this)
            stored->takeKeyboardAt(at.row(), at.column());
    });
    connect(&m_ctl, &ListWindowController::pasteProgress, this, [this](int done, int total) {
        if (done < total)
            showProgress(done, total);
        else
            hideProgress();
    });
    connect(&m_ctl.model(), &ListTableModel::rowsChanged, this, &frmList::showRecordPosition);
    connect(&m_ctl.model(), &ListTableModel::writeRefused, m_grid, &ListGridView::keepRefusedEdit);
    connect(&m_ctl.model(), &ListTableModel::blankAddressRefused, m_grid, &ListGridView::keepRevertedEdit);
    connect(&m_ctl.model(), &ListTableModel::fileMissing, this, &frmList::queueOfferToKeepRows);
    m_ctl.model().setLockWaitNotice(showLockWait);
    connect(&m_ctl.model(), &ListTableModel::modelReset, this, [this] {
        // Addresses are the longest values a list holds as a rule.
        if (const int address = m_ctl.model().addressColumn(); address >= 0)
            m_grid->setColumnWidth(address, 2 * m_grid->horizontalHeader()->defaultSectionSize());
        if (m_ctl.model().rowCount() > 0)
            m_grid->setCurrentIndex(m_ctl.model().index(0, 0));
    });
    connect(this, &QMdiSubWindow::aboutToActivate, this, &frmList::activate);
    // A closed window lets its file go at once, not when it is deleted later:
    // the file may be replaced or deleted next. The list-mode indicator
    // follows the lists that stay open.
    connect(this, &DocumentWindow::unloaded, this, [this] {
        m_ctl.model().closeDatabase();
        if (m_frame)
            m_frame->imgList_Click();
    });
}

frmList::~frmList() = default;

void frmList::buildControls()
{
    auto *body = new QWidget(this);
    auto *top = new QHBoxLayout;
    auto label = [body](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), body);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    top->addWidget(label("Label1", "Records:"));
    m_lblCurRecord = label("lblCurRecord", "0");
    top->addWidget(m_lblCurRecord);
    top->addWidget(label("Label3", "of"));
    m_lblRecCount = label("lblRecCount", "0");
    top->addWidget(m_lblRecCount);
    m_prgDelete = new QProgressBar(body);
    m_prgDelete->setObjectName(QStringLiteral("prgDelete"));
    m_prgDelete->hide();
    top->addWidget(m_prgDelete, 1);
    top->addStretch();
    m_cmdWizReturn = new QPushButton(QStringLiteral("Save && Return"), body);
    m_cmdWizReturn->setObjectName(QStringLiteral("cmdWizReturn"));
    m_cmdWizReturn->setVisible(programState().mailingWizardOpen);
    connect(m_cmdWizReturn, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(m_cmdWizReturn);

    m_grid = new ListGridView(body);
    m_grid->setModel(&m_ctl.model());
    m_grid->setKeyHandler([this](int keyCode, int shift) { return handleKeyDown(keyCode, shift); });
    m_grid->setMoveRule([this](int keyCode, int shift) { return keyTarget(keyCode, shift); });
    m_grid->setPasteHandler([this](int row, int column, const QString &text) { pasteAt(row, column, text); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup = [this](const QPoint &globalPos) {
        prepareColumnMenu();
        m_columnMenu->popup(globalPos);
    };
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup(m_grid->viewport()->mapToGlobal(pos)); });
    connect(m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup(m_grid->horizontalHeader()->mapToGlobal(pos)); });
    // Shift+F10 as well as the Menu key, at the current cell.
    openMenuOnKeys(m_grid, popup);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        showRecordPosition();
        QTimer::singleShot(0, this, &frmList::moveToAddressColumnOfEmptyRow);
    });
    // A new row is written once the user leaves it (the grid has already
    // written its open cell); until then Escape abandons it whole.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                if (previous.isValid() && m_ctl.model().isNewRowLine(previous.row()))
                    m_ctl.model().writeNewRow();
            });

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    setWidget(body);
    setFocusProxy(m_grid);
    setWindowIcon(QApplication::windowIcon());
    resize(640, 400);
}

void frmList::buildColumnMenu()
{
    m_columnMenu = new QMenu(QStringLiteral("LeftColClick"), this);
    m_columnMenu->setObjectName(QStringLiteral("mnu_LeftColClick"));
    auto item = [this](const char *name, const char *caption) {
        QAction *action = m_columnMenu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m_ascending = item("mnu_Asscending", "Ascending");
    m_descending = item("mnu_Desscending", "Descending");
    m_columnMenu->addSeparator();
    m_addColumn = item("mnuAddColumn", "Add a Column");
    m_removeColumn = item("mnuRemoveColumn", "Remove a Column");
    connect(m_ascending, &QAction::triggered, this, [this] { sortOnSelectedColumn(true); });
    connect(m_descending, &QAction::triggered, this, [this] { sortOnSelectedColumn(false); });
    connect(m_addColumn, &QAction::triggered, this, [this] { AddListColumn(*this, m_ctl.model()); });
    connect(m_removeColumn, &QAction::triggered, this, [this] { RemoveListColumns(*this, m_ctl.model()); });
}

ListGrid &frmList::grdAddresstarget()
{
    return *m_gridAdapter;
}

// The main window sets the tools for a list window as it becomes active.
void frmList::activate()
{
    if (m_activated)
        return;
    m_activated = true;
    m_ctl.ListInit();
    showRecordPosition();
    if (m_frame) {
        m_frame->imgList_Click();
        m_frame->armRefresh();
    }
}

void frmList::showChangesOfOthers()
{
    m_ctl.model().readChanges();
}

void frmList::takeKeyboardAt(int row, int column)
{
    if (const QModelIndex cell = m_ctl.model().index(row, column); cell.isValid())
        m_grid->setCurrentIndex(cell);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void frmList::UpdateCount()
{
    if (m_ctl.model().isOpen()) {
        showRecordPosition();
        if (m_frame)
            m_frame->setupActiveMenus(QString::fromLatin1(FormNames::List));
    }
    if (m_frame)
        m_frame->imgList_Click();
}

void frmList::showRecordPosition()
{
    if (!m_ctl.model().isOpen())
        return;
    m_lblRecCount->setText(QString::number(m_ctl.countRecords()));
    m_lblCurRecord->setText(m_ctl.positionText(m_grid->currentIndex().row()));
}

// A row without an address is started in its address cell.
int frmList::startColumn(int row, int column) const
{
    const int address = m_ctl.model().addressColumn();
    if (address < 0 || !m_ctl.model().value(row, address).toString().isEmpty())
        return column;
    return address;
}

void frmList::moveToAddressColumnOfEmptyRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || m_grid->isEditing())
        return;
    if (const int column = startColumn(current.row(), current.column()); column != current.column())
        m_grid->setCurrentIndex(m_ctl.model().index(current.row(), column));
}

QModelIndex frmList::keyTarget(int keyCode, int shift)
{
    ListTableModel &model = m_ctl.model();
    const QModelIndex current = m_grid->currentIndex();
    std::optional<GridCell> to = gridKeyMove(keyCode, shift, {current.row(), current.column()}, model.recordCount(),
                                             model.columnCount(), m_grid->rowAt(0));
    if (!to)
        return {};
    // Below the new-row line: the new row is written and its line moves
    // down one; a row not written keeps the cell on its line.
    if (to->row > model.recordCount() && !model.writeNewRow())
        to->row = current.row();
    // Another row is started where it starts, by the key itself: the keys
    // typed straight after it go there.
    if (to->row != current.row())
        to->column = startColumn(to->row, to->column);
    return model.index(to->row, to->column);
}

int frmList::handleKeyDown(int keyCode, int shift)
{
    if (keyCode == GridKey::Delete) {
        if (selectedRowCount() == 0)
            return keyCode; // the cell's own text deletion
        deleteSelectedRows();
        return 0;
    }
    // Escape abandons a new row that is not written yet ("Please correct it
    // or press escape."); an open editor takes its own Escape first.
    if (keyCode == GridKey::Escape)
        return !m_grid->isEditing() && m_ctl.model().discardNewRow() ? 0 : keyCode;
    if (const QModelIndex to = keyTarget(keyCode, shift); to.isValid()) {
        m_grid->setCurrentIndex(to);
        m_grid->scrollTo(to);
        return 0;
    }
    return keyCode == GridKey::Enter || keyCode == GridKey::Tab ? 0 : keyCode;
}

bool frmList::commitEdits()
{
    if (!m_grid->commitPending())
        return false;
    m_ctl.model().writeNewRow();
    return true;
}

bool frmList::keepRowsOfMissingFile()
{
    if (!m_ctl.model().isFileMissing())
        return true;
    const std::optional<ListGridView::PendingEdit> edit = m_grid->takePendingEdit();
    try {
        m_ctl.keepRowsInNewFile();
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("keepRowsOfMissingFile"), e);
        return false;
    }
    UpdateCount();
    if (edit) {
        const QModelIndex cell = m_ctl.model().index(edit->row, edit->column);
        m_grid->setCurrentIndex(cell);
        m_ctl.model().setData(cell, edit->text);
    }
    return true;
}

void frmList::queueOfferToKeepRows()
{
    if (std::exchange(m_missingFileAsked, true))
        return;
    QTimer::singleShot(0, this, &frmList::offerToKeepRows);
}

void frmList::offerToKeepRows()
{
    int answer = vbNo;
    if (Forms::loaded().contains(this) && m_ctl.model().isFileMissing())
        answer = askAboutMissingFile(QStringLiteral("Your change has not been saved. Do you want to save the rows "
                                                    "this window shows as a new list?"),
                                     vbYesNo);
    m_missingFileAsked = false;
    if (answer == vbYes)
        saveMeAs();
}

// While the question is open, the cell being edited loses the focus to it
// and is written again, refused again: that asks nothing more.
int frmList::askAboutMissingFile(const QString &question, int buttons)
{
    const QScopedValueRollback asking(m_missingFileAsked, true);
    return MsgBox(missingFileText(m_ctl.tag()) + question, buttons | vbExclamation, kMissingFileTitle);
}

bool frmList::paste(QWidget *control, const QString &text)
{
    return control && (control == m_grid || m_grid->isAncestorOf(control)) && m_grid->paste(text);
}

// A block pasted on the new-row line writes the row typed there first, when
// it has an address: the block's rows follow it, and a row the list refuses
// (the user is told why) stops the paste. The position display is
// refreshed once a paste: as the rows it adds come in, or after it, as a
// paste over rows alone may give a row without an address one.
void frmList::pasteAt(int row, int column, const QString &text)
{
    ListTableModel &model = m_ctl.model();
    if (pastedCells(text).isBlock() && model.isNewRowLine(row) &&
        !model.value(row, model.addressColumn()).toString().isEmpty()) {
        if (!model.writeNewRow())
            return;
        row = model.recordCount();
    }
    const int rows = model.recordCount();
    m_ctl.paste(row, column, text);
    if (model.recordCount() == rows)
        showRecordPosition();
}

void frmList::Call_KeyDown(int keyCode, int shift)
{
    handleKeyDown(keyCode, shift);
}

int frmList::selectedRowCount() const
{
    int count = 0;
    for (const int row : m_grid->selectedRowIndexes())
        if (!m_ctl.model().isNewRowLine(row))
            ++count;
    return count;
}

void frmList::showProgress(int done, int total)
{
    if (m_prgDelete->isHidden()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_prgDelete->show();
        // Placed at once: the work holds the loop that would place it.
        widget()->layout()->activate();
    }
    m_prgDelete->setRange(0, total);
    m_prgDelete->setValue(done);
}

void frmList::hideProgress()
{
    if (m_prgDelete->isHidden())
        return;
    m_prgDelete->hide();
    QApplication::restoreOverrideCursor();
}

void frmList::deleteSelectedRows()
{
    ListTableModel &model = m_ctl.model();
    int position = m_grid->currentIndex().row();
    if (model.isNewRowLine(position))
        position = -1;
    const int column = std::max(0, m_grid->currentIndex().column());
    QList<int> rows;
    for (const int row : m_grid->selectedRowIndexes())
        if (!model.isNewRowLine(row))
            rows << row;
    if (!commitEdits())
        return;
    bool *deleting = m_frame ? &m_frame->RowDeletionInProgress : nullptr;
    if (deleting)
        *deleting = true;
    const bool ran = m_ctl.deleteRows(rows, [this, total = int(rows.size())](int done) { showProgress(done, total); });
    hideProgress();
    if (ran) {
        m_grid->clearSelection();
        // The row now at the old position, or the last row when the list
        // became shorter than that.
        const int count = model.recordCount();
        if (position < 0 || position >= count)
            position = count - 1;
        if (position >= 0)
            m_grid->setCurrentIndex(model.index(position, column));
        showRecordPosition();
    }
    if (deleting)
        *deleting = false;
    if (m_ctl.model().isFileMissing())
        queueOfferToKeepRows();
}

void frmList::prepareColumnMenu()
{
    const int start = m_grid->selStartCol();
    const int end = m_grid->selEndCol();
    const bool one = start != -1 && start == end;
    m_ascending->setEnabled(one);
    m_descending->setEnabled(one);
    m_addColumn->setEnabled(true);
    m_removeColumn->setEnabled(start != -1);
}

void frmList::sortOnSelectedColumn(bool ascending)
{
    const QString column = m_ctl.model().fieldNames().value(m_grid->selEndCol());
    if (!commitEdits())
        return;
    if (ascending)
        SortAsc(m_ctl.model(), column);
    else
        SortDesc(m_ctl.model(), column);
    showRecordPosition();
}

void frmList::saveMe(const QString &)
{
    if (keepRowsOfMissingFile() && commitEdits())
        m_ctl.saveMe();
}

void frmList::saveMeAs()
{
    if (!keepRowsOfMissingFile() || !commitEdits())
        return;
    try {
        m_ctl.saveMeAs();
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("saveMeAs"), e);
    }
}

void frmList::saveInPlace()
{
    if (commitEdits())
        m_ctl.model().Refresh();
}

void frmList::showFindReplace()
{
    if (commitEdits())
        showFindReplaceDialog(*this);
}

bool frmList::find(const QString &procedure, const QString &text, ListWindowController::FindFrom from,
                   bool emptyMatches)
{
    try {
        const int row = m_ctl.findRow(m_findColumn, text, from, m_grid->currentIndex().row(), emptyMatches);
        if (row < 0)
            return false;
        m_grid->setCurrentIndex(m_ctl.model().index(row, m_findColumn));
        m_grid->scrollTo(m_grid->currentIndex());
        return true;
    } catch (const VbError &e) {
        reportFailure(procedure, e);
        return false;
    }
}

bool frmList::findString(const QString &searchString)
{
    return find(QStringLiteral("findString"), searchString, ListWindowController::FindFrom::First, true);
}

bool frmList::findNextString(const QString &searchString)
{
    return find(QStringLiteral("findNextString"), searchString, ListWindowController::FindFrom::Next, true);
}

bool frmList::findPreviousString(const QString &searchString)
{
    return find(QStringLiteral("findPreviousString"), searchString, ListWindowController::FindFrom::Previous, false);
}

void frmList::keepTypedWork(const QString &reason)
{
    // The cell being edited goes into its row first; a value the list
    // refuses stays in its cell, and the rest is kept.
    keepRowsOfMissingFile();
    const std::optional<ListGridView::PendingEdit> typed = m_grid->pendingEdit();
    const bool written = commitEdits();
    // A new list is kept, and named, whole; a stored one holds the value now.
    if (typed && !m_ctl.isTemporary())
        m_ctl.nameTypedValue(reason, typed->row, typed->column, typed->text, written);
    m_ctl.keepForTheNextStart(reason);
}

bool frmList::QueryUnload()
{
    if (terminationRequested()) {
        // Nobody is there to answer: the rows of a missing file become a
        // changed new list, which the close keeps as it keeps one. A value
        // the list refuses (an address it holds) cannot be kept: it goes,
        // and the close goes on.
        keepRowsOfMissingFile();
        if (!m_grid->commitPending())
            m_grid->takePendingEdit();
        return commitEdits() && m_ctl.QueryUnload();
    }
    if (m_ctl.model().isFileMissing()) {
        switch (askAboutMissingFile(QStringLiteral("Closing the window loses the rows it shows. Do you want to save "
                                                   "them as a new list first?"),
                                    vbYesNoCancel)) {
        case vbCancel:
            return false;
        case vbNo:
            return true;
        default:
            // Now a changed temporary list: the close asks where to save it.
            if (!keepRowsOfMissingFile())
                return false;
        }
    }
    return commitEdits() && m_ctl.QueryUnload();
}

void frmList::changeEvent(QEvent *event)
{
    DocumentWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        m_ctl.setCaption(windowTitle());
}
