#pragma once

#include "listwin/listsavechooser.h"
#include "listwin/listtablemodel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The rules of one list window, `frmList`, callable without a click: what it
// shows (caption, tag, position and count), its save and close rules and
// the deletion of selected rows. The view (frmlist.h) draws from it.
class ListWindowController : public QObject
{
    Q_OBJECT
  public:
    // Saves go through the chooser.
    explicit ListWindowController(ListSaveChooser saveChooser, QObject *parent = nullptr);

    ListTableModel &model() { return m_model; }
    const ListTableModel &model() const { return m_model; }

    // What an opener sets: the list file (the window's tag), the record
    // source, the caption and whether the list counts as changed.
    void open(const QString &path, const QString &recordSource, const QString &caption, bool dataChanged);
    QString tag() const { return m_model.DatabaseName(); }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // A list in the temp folder has never been saved under a name.
    bool isTemporary() const;

    // mbDataChanged: a close offers to save a temporary list when set.
    bool mbDataChanged = false;

    // First activation: the window's own scratch table TEMPADDR, which lives
    // with the window's connection and never in the list file, so a list
    // that is saved or handed on holds AddressList alone. One that an
    // earlier run left in the file goes.
    void ListInit();

    // Rows of the list with an address: a fresh count each time, in the
    // window's own database while it is open (a file moved away still holds
    // the rows the window shows), 0 when the file cannot be read.
    int countRecords();
    // The position display: the current row (from 1, or "New" on the
    // new-row line) and the count.
    QString positionText(int currentRow) const;

    // The window the save chooser works on (its tag is the list file).
    void setAskingWindow(QWidget *window) { m_window = window; }

    // saveMe: saves through the chooser when the list holds an address.
    void saveMe();
    // saveMeAs: saves through the chooser.
    void saveMeAs();

    // The rows of a list whose file was deleted or moved (the connection
    // still reads the file it has open), kept in a new temporary list that
    // the window then shows as changed, so that they can be saved. Raises
    // the failure of the copy.
    void keepRowsInNewFile();

    // The close rules: duplicate addresses, then the save question of a
    // changed temporary list. False keeps the window open. When the system
    // ends the program nobody is asked: a changed temporary list is kept
    // under a name of its own, and the error log says so.
    bool QueryUnload();
    // The session is ending: a changed temporary list is kept under a name
    // of its own, as the close keeps it when the system ends the program;
    // reason says why.
    void keepForTheNextStart(const QString &reason);
    // Names in the error log, for reason, the value typed into a cell of a
    // stored list that the session's end wrote into it (or could not).
    void nameTypedValue(const QString &reason, int row, int column, const QString &text, bool written);
    // The addresses that more than one row holds, one entry per row.
    QStringList duplicateAddresses();

    // Deletes the rows (grid rows of records) after the user confirms;
    // progress gets the count done so far. False when the user declined.
    bool deleteRows(const QList<int> &rows, const std::function<void(int)> &progress = {});

    // Pastes a text at a cell as the grid takes one: one value as if typed
    // into the cell; a block of cells (pastedCells), of one row or many,
    // fills the cells from there as a spreadsheet does, over the rows below
    // and in new rows after the last. Each row's address is cleaned and
    // checked against the list's mailboxes, the block's earlier rows
    // included; a row whose address would repeat one, or is none, or that
    // holds a quote never closed, is left out. One box names the rows left
    // out and the cells beyond the last column.
    void paste(int row, int column, const QString &text);

    // Where a find operation starts: the first row, after or before `from`.
    enum class FindFrom { First, Next, Previous };
    // The row a find lands on in the grid's order, -1 when no row matches:
    // rows whose value in `column` equals the text (without regard to case),
    // or matches it as a pattern when it holds an asterisk. With
    // `emptyMatches`, a blank text or "**" finds empty and Null values.
    int findRow(int column, const QString &text, FindFrom from, int currentRow, bool emptyMatches);

  signals:
    void captionChanged(const QString &caption);
    // How far a paste of many lines has got: `done` of `total` lines, and
    // done equal to total once it is through, before any box it shows.
    void pasteProgress(int done, int total);
    // The chooser stored the list elsewhere and reopened it: this window goes.
    void closeRequested();

  private:
    int runSaveChooser(bool saveCommand);
    // `told` names the rows already left out of the block.
    void pasteBlock(int row, int column, const QList<QStringList> &cells, QStringList told);

    ListTableModel m_model;
    QString m_caption = QStringLiteral("Untitled Mailing List");
    bool m_suspendCloseChecks = false;
    bool m_lastSaveStored = false;
    ListSaveChooser m_saveChooser;
    QWidget *m_window = nullptr;
};
