#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the list grid that need no widget: what an edited address
// must pass before it is written, and where the grid's own keys move the
// current cell.

// Checks an address typed into a list file's grid: a blank address and one
// whose mailbox the list already holds in any form (its stored rows
// compared, the edited row's old value included) are refused with their
// messages. Answers the address to write, cleaned as a list stores one
// (mailboxAddress), or nothing.
std::optional<QString> checkAddressEdit(const QString &listPath, const QString &newValue);
// Tells the user that an address cell cannot be left blank.
void refuseBlankAddress();

// A text pasted into the grid, read as a spreadsheet copies cells: a tab
// goes to the next cell, a line end (LF, CR LF or CR) to the next row, and
// a line end at the end starts no row. A cell that starts with a quote runs
// to its closing quote (a doubled quote is one quote) and may hold tabs and
// line ends; one whose quote is never closed, or that goes on after it, is
// read as it stands, to the next tab or line end.
struct PastedCells
{
    QList<QStringList> rows;
    // The rows (from 0) with a cell whose opening quote is never closed.
    QList<int> unclosedQuotes;

    // More than one cell: more than one row, or a value in a cell after the
    // first. One row whose later cells are empty is one value with blanks
    // after it, as a cell copied with a tab comes.
    bool isBlock() const;
    // The first cell: the value of a paste that is no block.
    QString value() const { return rows.first().first(); }
};
PastedCells pastedCells(const QString &text);

// Key codes and shift states of the grid's key handling.
namespace GridKey {
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Delete = 46;
inline constexpr int ShiftDown = 1;
inline constexpr int CtrlDown = 2;
} // namespace GridKey

// A cell of the grid: row (the new-row line is rows), column.
struct GridCell
{
    int row = 0;
    int column = 0;
    bool operator==(const GridCell &) const = default;
};

// Where a navigation key moves the current cell in a grid of `rows` records
// (the new-row line follows them) and `columns` columns; `topRow` is the
// first row shown. Enter goes down a row, Tab right and on to the next row
// after the last column, Shift+Tab back, Ctrl+Home and Ctrl+End to the first
// row and the new-row line. From the new-row line, Enter and Tab past its
// last column lead below it: the window writes the new row first, and its
// line moves down one. Nothing when the key does not move the cell.
std::optional<GridCell> gridKeyMove(int keyCode, int shift, GridCell current, int rows, int columns, int topRow);
