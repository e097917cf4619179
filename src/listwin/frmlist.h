#pragma once

#include "listwin/listwindowcontroller.h"

#include "shell/documentwindow.h"
#include "shell/listenginehost.h"

class ListGridView;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class mdiMain;

// The list window: one open list in an editable grid, a document window of
// the main window. Its rules live in ListWindowController; this is the
// view: the grid over the controller's model, the position display, the
// deletion progress, the wizard's return button and the column menu.
class frmList : public DocumentWindow, public ListWindow
{
    Q_OBJECT
  public:
    // `frame` is the main window whose tools and status bar the window keeps
    // informed; null when it stands alone.
    explicit frmList(ListSaveChooser saveChooser, mdiMain *frame = nullptr, QWidget *parent = nullptr);
    ~frmList() override;

    ListWindowController &controller() { return m_ctl; }
    ListGridView &grid() { return *m_grid; }

    // ListWindow
    QWidget *widget() override { return this; }
    ListDataControl &dtaAddresstarget() override { return m_ctl.model(); }
    ListGrid &grdAddresstarget() override;

    // DocumentWindow
    void saveMe(const QString &prompt) override;
    void saveMeAs() override;
    void saveInPlace() override;
    void Call_KeyDown(int keyCode, int shift) override;
    int selectedRowCount() const override;
    void showFindReplace() override;
    // Into the grid: see ListGridView::paste.
    bool paste(QWidget *control, const QString &text) override;
    void keepTypedWork(const QString &reason) override;
    // The rows as the file holds them now: sent marks and rows that another
    // program's run or another window wrote.
    void showChangesOfOthers() override;

    // The find methods: the column is the one the find dialog chose. A row
    // found becomes the grid's current row; false when none matched.
    void setFindColumn(int column) { m_findColumn = column; }
    bool findString(const QString &searchString);
    bool findNextString(const QString &searchString);
    bool findPreviousString(const QString &searchString);

    // The grid's key handling: answers the key code left for the grid.
    int handleKeyDown(int keyCode, int shift);
    // Where a navigation key takes the current cell, writing the new row
    // when the key leaves it downwards; invalid when the cell stays.
    QModelIndex keyTarget(int keyCode, int shift);
    // The column menu's items as the column selection enables them.
    void prepareColumnMenu();
    QMenu *columnMenu() const { return m_columnMenu; }
    // Refreshes the position display and the main window's tools.
    void UpdateCount();
    // The first activation's set-up of the list file and the status bar.
    void activate();
    // The keys go to the grid, at this cell when the list has it.
    void takeKeyboardAt(int row, int column);

  protected:
    bool QueryUnload() override;
    void changeEvent(QEvent *event) override;

  private:
    class GridAdapter;

    void buildControls();
    // Writes the open cell and a new row with its address, as leaving them
    // would (before a save, a close, a sort, a find or a deletion); false
    // when the open cell's write was refused (its editor stays open).
    bool commitEdits();
    // A list whose file was deleted or moved: its rows, with the value the
    // user is typing, go into a new temporary list the window then shows.
    // False when they could not be kept (the user is told why).
    bool keepRowsOfMissingFile();
    // The first refused write to a missing file: says so and offers to save
    // the rows as a new list, once the key that wrote is through.
    void queueOfferToKeepRows();
    void offerToKeepRows();
    int askAboutMissingFile(const QString &question, int buttons);
    void buildColumnMenu();
    void showRecordPosition();
    // The column a row is started in from `column`: its address column
    // when it has no address.
    int startColumn(int row, int column) const;
    void moveToAddressColumnOfEmptyRow();
    // Long work (a deletion, a paste of many lines) shows how far it has
    // got, under the hourglass, until it is through.
    void showProgress(int done, int total);
    void hideProgress();
    void deleteSelectedRows();
    void pasteAt(int row, int column, const QString &text);
    void sortOnSelectedColumn(bool ascending);
    bool find(const QString &procedure, const QString &text, ListWindowController::FindFrom from, bool emptyMatches);

    mdiMain *m_frame;
    ListWindowController m_ctl;
    std::unique_ptr<GridAdapter> m_gridAdapter;
    ListGridView *m_grid = nullptr;
    QLabel *m_lblCurRecord = nullptr;
    QLabel *m_lblRecCount = nullptr;
    QProgressBar *m_prgDelete = nullptr;
    QPushButton *m_cmdWizReturn = nullptr;
    QMenu *m_columnMenu = nullptr;
    QAction *m_ascending = nullptr;
    QAction *m_descending = nullptr;
    QAction *m_addColumn = nullptr;
    QAction *m_removeColumn = nullptr;
    bool m_activated = false;
    bool m_missingFileAsked = false; // an offer is queued, or a question about the file is open
    int m_findColumn = 0;
};
