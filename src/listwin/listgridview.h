#pragma once

#include <QTableView>

#include <functional>
#include <optional>

// The grid `grdAddresstarget` of a list window: a table view whose keys go
// through the window's key handling first (Enter, Tab, Shift+Tab, Delete,
// Ctrl+Home, Ctrl+End, Escape), so the window decides where they lead, also
// when they close a cell's editor. Ctrl+Space selects the current column.
class ListGridView : public QTableView
{
  public:
    // Gets a key code and shift state (1 Shift, 2 Ctrl); answers the key
    // code left for the grid, 0 when the key was handled.
    using KeyHandler = std::function<int(int keyCode, int shift)>;
    // Where a navigation key takes the current cell (the window's rule);
    // an invalid index when it stays.
    using MoveRule = std::function<QModelIndex(int keyCode, int shift)>;

    // Pastes a text at a cell (the window's paste rules).
    using PasteHandler = std::function<void(int row, int column, const QString &text)>;

    explicit ListGridView(QWidget *parent = nullptr);
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setMoveRule(MoveRule rule) { m_moveRule = std::move(rule); }
    void setPasteHandler(PasteHandler handler) { m_pasteHandler = std::move(handler); }

    // Pastes at the current cell, or at the top left of the selected block
    // that holds it (Ctrl+V, Edit > Paste), read as cells (pastedCells). A
    // cell being edited takes one value as typed, at its cursor; a block of
    // cells, of one row or many, closes it as Return would, writing what it
    // holds, and fills the cells from there. A write refused (the user is
    // told why) stops the paste. False when the grid has no cell to paste at.
    bool paste(const QString &text);

    // Writes the cell being edited, as leaving it would; false when the
    // write was refused, and the editor stays open on what the user typed.
    bool commitPending();
    // The model refused the write of the cell being committed: its editor
    // stays open with what the user typed, selected, so that it can be
    // typed again or written again (or dropped with Escape).
    void keepRefusedEdit();
    // The model refused the cell being committed and keeps its old value (a
    // blank address): the editor closes, and a paste that wrote it stops.
    void keepRevertedEdit();
    // The open editor's cell and text when the user changed it; the editor
    // closes without writing.
    struct PendingEdit
    {
        int row;
        int column;
        QString text;
    };
    std::optional<PendingEdit> takePendingEdit();
    // The same, the editor left open.
    std::optional<PendingEdit> pendingEdit() const;
    bool isEditing() const { return state() == EditingState; }
    // Selects the current cell's column whole (Ctrl+Space).
    void selectCurrentColumn();
    // The whole columns selected, left to right.
    QList<int> selectedColumnIndexes() const;
    // First and last selected column, -1 when no whole column is selected.
    int selStartCol() const;
    int selEndCol() const;
    // Rows selected as whole rows (through their row selectors).
    QList<int> selectedRowIndexes() const;

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;

  private:
    // How the write of the cell being edited went: written (or nothing to
    // write), refused with the editor held open on what was typed, or
    // refused with the cell's old value back.
    enum class PendingWrite { Written, Held, Reverted };
    PendingWrite writePending();
    QModelIndex pasteCell() const;
    void holdRefusedEditor(QWidget *editor);

    KeyHandler m_keyHandler;
    MoveRule m_moveRule;
    PasteHandler m_pasteHandler;
    bool m_committing = false;
    bool m_editRefused = false;
    bool m_editReverted = false;
};

// The key code the window's key handling knows a key press by, 0 for others.
int gridKeyCode(int qtKey);
int gridShiftState(Qt::KeyboardModifiers modifiers);
