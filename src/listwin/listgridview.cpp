#include "listwin/listgridview.h"

#include "listwin/listgridrules.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The grid's cell editor: a value longer than a line editor's own limit is
// edited whole instead of cut, and a value the user did not change is never
// written back.
class CellDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (const auto *line = qobject_cast<QLineEdit *>(editor); line && !line->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    // A value holding line breaks (a spreadsheet cell pasted whole) shows
    // whole on its one line, each break as a mark, where the row's height
    // would cut its lines.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028]"));
        QString text = QStyledItemDelegate::displayText(value, locale);
        if (text.contains(lineBreak))
            text.replace(lineBreak, QStringLiteral(" \u21B5 "));
        return text;
    }

  protected:
    // Enter writes the cell and closes its editor on the key itself. Qt's
    // own delegate does it once the loop next runs, and keys the user typed
    // straight after (an arrow, a letter) would act before it, on a cell
    // still open and in the wrong place.
    // A paste into the editor, by its key or its menu, reads the cells as a
    // paste into the grid does.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        auto *grid = dynamic_cast<ListGridView *>(parent());
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, SubmitModelCache);
                return true;
            }
            if (press->matches(QKeySequence::Paste) && grid)
                return grid->paste(QGuiApplication::clipboard()->text());
        }
        // A menu's letter (Alt+E) gives the keys to the menu bar, which
        // gives them back to the editor once the menu is done: the editor
        // stays open with its selection, as behind a menu opened by the
        // mouse, so that the menu's command (Edit > Paste) reaches it.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason)
            return true;
        auto *line = qobject_cast<QLineEdit *>(object);
        if (line && grid && event->type() == QEvent::ContextMenu) {
            showEditorMenu(line, *grid, static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    // The line editor's own menu, its Paste the grid's.
    static void showEditorMenu(QLineEdit *line, ListGridView &grid, const QPoint &at)
    {
        const std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
        const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction *paste : menu->actions()) {
            if (!paste->text().startsWith(pasteText))
                continue;
            paste->disconnect(line);
            QObject::connect(paste, &QAction::triggered, &grid,
                             [&grid] { grid.paste(QGuiApplication::clipboard()->text()); });
        }
        menu->exec(at);
    }
};

} // namespace

ListGridView::ListGridView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("grdAddresstarget"));
    setItemDelegate(new CellDelegate(this));
    setTabKeyNavigation(true);
    setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed | SelectedClicked);
    // Row heights are the grid's own; the user cannot change them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

int gridKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return GridKey::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return GridKey::Tab;
    case Qt::Key_Delete:
        return GridKey::Delete;
    case Qt::Key_Home:
        return GridKey::Home;
    case Qt::Key_End:
        return GridKey::End;
    case Qt::Key_Escape:
        return GridKey::Escape;
    default:
        return 0;
    }
}

int gridShiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? GridKey::ShiftDown : 0) |
           (modifiers & Qt::ControlModifier ? GridKey::CtrlDown : 0);
}

// Ctrl+V is the grid's own, before the main window's shortcut for it.
bool ListGridView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

// A selected block takes a paste at its top left cell, as a spreadsheet's
// does, however the selection was drawn; a cell being edited takes it there.
QModelIndex ListGridView::pasteCell() const
{
    const QModelIndex current = currentIndex();
    if (state() != EditingState && selectionModel())
        for (const QItemSelectionRange &range : selectionModel()->selection())
            if (range.contains(current))
                return range.topLeft();
    return current;
}

bool ListGridView::paste(const QString &text)
{
    const QModelIndex cell = pasteCell();
    if (!m_pasteHandler || !cell.isValid())
        return false;
    if (state() == EditingState) {
        const PastedCells pasted = pastedCells(text);
        if (pasted.isBlock()) {
            // The block fills the cells from the open one, which is left as
            // Return leaves it: what it holds is written first, and a write
            // the list refuses (its box says why) stops the paste.
            if (writePending() != PendingWrite::Written)
                return true;
            setFocus();
        } else if (pasted.unclosedQuotes.isEmpty()) {
            auto *line = qobject_cast<QLineEdit *>(indexWidget(cell));
            if (line)
                line->insert(pasted.value());
            return line != nullptr;
        }
    }
    m_pasteHandler(cell.row(), cell.column(), text);
    return true;
}

void ListGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        selectCurrentColumn();
        event->accept();
        return;
    }
    const int code = gridKeyCode(event->key());
    int shift = gridShiftState(event->modifiers());
    if (event->key() == Qt::Key_Backtab)
        shift |= GridKey::ShiftDown;
    if (code != 0 && m_keyHandler && m_keyHandler(code, shift) == 0) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Tab and Shift+Tab out of an open editor move as the keys do in the grid.
QModelIndex ListGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action != MoveNext && action != MovePrevious) || !m_moveRule)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex to = m_moveRule(GridKey::Tab, action == MovePrevious ? GridKey::ShiftDown : 0);
    return to.isValid() ? to : currentIndex();
}

void ListGridView::commitData(QWidget *editor)
{
    const QScopedValueRollback committing(m_committing, true);
    m_editRefused = false;
    QTableView::commitData(editor);
}

void ListGridView::keepRefusedEdit()
{
    if (m_committing)
        m_editRefused = true;
}

// Enter in an open editor writes the cell and goes on as Enter does in the
// grid; Escape drops the cell's edit and goes on to the grid's Escape. A
// refused write keeps the editor open where it is.
void ListGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (std::exchange(m_editRefused, false)) {
        holdRefusedEditor(editor);
        return;
    }
    // The keys go on to the grid, also while its window is not the active
    // one (where Qt would let the focus go with the editor).
    const QWidget *focused = window()->focusWidget();
    const bool editorHadFocus = editor && focused && (focused == editor || editor->isAncestorOf(focused));
    QTableView::closeEditor(editor,
                            hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (editorHadFocus && state() != EditingState)
        setFocus();
    if (hint == QAbstractItemDelegate::RevertModelCache && m_keyHandler)
        m_keyHandler(GridKey::Escape, 0);
    if (hint != QAbstractItemDelegate::SubmitModelCache || !m_moveRule)
        return;
    if (const QModelIndex next = m_moveRule(GridKey::Enter, 0); next.isValid()) {
        setCurrentIndex(next);
        scrollTo(next);
    }
}

// The refused value stays in its editor, selected, as a grid keeps a
// value it refuses: the user types it again from its start, or Escape
// drops it.
void ListGridView::holdRefusedEditor(QWidget *editor)
{
    if (!editor)
        return;
    editor->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

void ListGridView::keepRevertedEdit()
{
    if (m_committing)
        m_editReverted = true;
}

bool ListGridView::commitPending()
{
    return writePending() != PendingWrite::Held;
}

ListGridView::PendingWrite ListGridView::writePending()
{
    if (state() != EditingState)
        return PendingWrite::Written;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return PendingWrite::Written;
    m_editReverted = false;
    commitData(editor);
    if (std::exchange(m_editRefused, false)) {
        holdRefusedEditor(editor);
        return PendingWrite::Held;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return std::exchange(m_editReverted, false) ? PendingWrite::Reverted : PendingWrite::Written;
}

std::optional<ListGridView::PendingEdit> ListGridView::takePendingEdit()
{
    const std::optional<PendingEdit> edit = pendingEdit();
    if (auto *line = state() == EditingState ? qobject_cast<QLineEdit *>(indexWidget(currentIndex())) : nullptr)
        QTableView::closeEditor(line, QAbstractItemDelegate::NoHint);
    return edit;
}

std::optional<ListGridView::PendingEdit> ListGridView::pendingEdit() const
{
    if (state() != EditingState)
        return std::nullopt;
    const QModelIndex cell = currentIndex();
    const auto *line = qobject_cast<QLineEdit *>(indexWidget(cell));
    if (!line || !line->isModified())
        return std::nullopt;
    return PendingEdit{cell.row(), cell.column(), line->text()};
}

// The whole column of the current cell, as spreadsheets select it, so that
// the column menu sorts by keys; the current cell stays where it is.
void ListGridView::selectCurrentColumn()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel())
        return;
    const QModelIndex top = model()->index(0, current.column());
    const QModelIndex bottom = model()->index(model()->rowCount() - 1, current.column());
    selectionModel()->select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect);
}

QList<int> ListGridView::selectedColumnIndexes() const
{
    QList<int> columns;
    if (!selectionModel())
        return columns;
    for (const QModelIndex &index : selectionModel()->selectedColumns())
        columns << index.column();
    std::sort(columns.begin(), columns.end());
    return columns;
}

int ListGridView::selStartCol() const
{
    const QList<int> columns = selectedColumnIndexes();
    return columns.isEmpty() ? -1 : columns.first();
}

int ListGridView::selEndCol() const
{
    const QList<int> columns = selectedColumnIndexes();
    return columns.isEmpty() ? -1 : columns.last();
}

QList<int> ListGridView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}
