#pragma once

#include "platform/db/jeterrors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Read-only access to a foreign database that addresses are imported from:
// its tables, their columns in order and their rows. One driver per kind of
// source stands in for the installable drivers of the original database
// engine; failures are raised as VbError with the engine's error numbers
// (JetErr), so callers keep branching on them.

// Rows an import names so the user can look at them: the first ones by
// number, and how many rows and values there are in all.
class RowTally
{
  public:
    // The rows named by number; the rest are counted.
    static constexpr qsizetype Named = 20;

    // `values` of row `row`.
    void add(qint64 row, qint64 values = 1);
    bool isEmpty() const { return m_rows == 0; }
    qint64 rows() const { return m_rows; }
    qint64 values() const { return m_values; }
    // "row 4", or "rows 4, 9, 12" and " and 3 more" past the named ones.
    QString rowsText() const;

  private:
    QList<qint64> m_named;
    qint64 m_rows = 0;
    qint64 m_values = 0;
};

// A forward walk over one table's rows. Values are Null (an invalid QVariant),
// text, whole or fractional numbers, Booleans, dates or date-times.
class SourceCursor
{
  public:
    virtual ~SourceCursor() = default;
    // Moves to the next row (the first on the first call); false past the last.
    virtual bool next() = 0;
    // The current row's value of a column, by its index in the table's order.
    virtual QVariant value(int column) const = 0;
    // The current row as the source's own program numbers it, so the user
    // finds a row the import names: a spreadsheet's row (the names' row and
    // blank rows counted), a dBASE record's number (deleted records
    // counted); the rows read so far where the source numbers none.
    virtual qint64 sourceRow() const = 0;
    // The rows read so far, by sourceRow(), that were not UTF-8 text and
    // were read as Windows-1252, so the user can look at them.
    virtual QList<qint64> windows1252Rows() const { return {}; }
    // Words on a code page the table declares and its text was not read in
    // (a dBASE table's language-driver mark that names none this import
    // reads): how it was read instead. Empty when it was read as declared.
    virtual QString codePageNote() const { return {}; }
    // The rows read so far, by sourceRow(), that held values beyond the
    // table's columns (a text line with more fields than its first line
    // names): those values are left out.
    virtual RowTally valuesLeftOut() const { return {}; }
    // The source is read ahead of the rows (a text file, a piece at a time),
    // so a failure may lie past the row reached: its words name its own
    // place (a line).
    virtual bool readsAhead() const { return false; }
};

// A part of a table kept in a file of its own that cannot be read, such as
// a dBASE or FoxPro memo file: the table is read without the columns kept
// there.
struct MissingPart
{
    QString file;         // the file's name, as it is expected beside the table
    bool present = false; // there, but damaged
    QStringList columns;  // the columns left out
};

// Told now and then how many rows a walk over a table has passed (or
// columns, a reading of their names); false stops the walk, which then
// raises 3059.
using RowProgress = std::function<bool(qint64 rows)>;

struct SourceTable
{
    QString name;
    bool system = false; // the engine's own table (not offered as a user table)
};

class SourceDatabase
{
  public:
    virtual ~SourceDatabase() = default;

    // The file or folder the source was opened from.
    virtual QString name() const = 0;
    virtual QList<SourceTable> tables() const = 0;
    // Column names in the table's order, as a list names its columns: each
    // one unique and fit for a list (ImportColumnNames), so every column can
    // be chosen and keeps its values; raises TableNotFound. A driver that
    // reads them a piece at a time (a text file's first line) tells
    // `progress` how many it has read. The names may view the source's own
    // text (a first line of millions of names is held once): they are valid
    // while the source is open, and a caller that keeps them longer keeps
    // ownedNames() of them.
    QStringList columns(const QString &table, const RowProgress &progress = {}) const;
    virtual std::unique_ptr<SourceCursor> open(const QString &table) const = 0;
    // Rows of a table; drivers that know it without a walk say so. A walk
    // tells `progress` how far it is.
    qint64 rowCount(const QString &table, const RowProgress &progress = {}) const;
    // What of the table cannot be read; nothing when it is whole.
    virtual std::optional<MissingPart> missingPart(const QString &table) const;
    // The rows of a table when they are known without reading it again (a
    // text file counted once already); nothing otherwise.
    virtual std::optional<qint64> countedRows(const QString &table) const;

    // Table names are matched without regard to case, as the engine did;
    // gives the name as the source spells it, or raises TableNotFound.
    QString tableName(const QString &table) const;
    // Index of a column (without regard to case), -1 when there is none.
    int columnIndex(const QString &table, const QString &column) const;
    // The value of a column in the first row: Null when the table is empty.
    QVariant firstValue(const QString &table, const QString &column) const;

  protected:
    virtual qint64 countRows(const QString &table, const RowProgress &progress) const;
    // The column names as the source spells them (repeated, empty or holding
    // brackets as they may be).
    virtual QStringList sourceColumns(const QString &table, const RowProgress &progress) const = 0;

  private:
    // The columns of each table asked for, made once: the wizard asks for
    // them name by name.
    mutable QHash<QString, QStringList> m_columns;
};

// Names that own their characters, to outlive the source they came from.
QStringList ownedNames(const QStringList &names);

// How often a walk over rows tells its progress, in rows.
inline constexpr qint64 RowProgressEvery = 4096;
// Tells `progress` the rows passed; raises 3059 when it answers to stop.
void tellRowProgress(const RowProgress &progress, qint64 rows);

// How a source value reads as text when it is copied into a list: Null is the
// empty text, numbers in plain decimal, Booleans "True"/"False", dates and
// times in the ISO forms the list files use.
QString sourceValueText(const QVariant &value);

// Drivers. `path` is a file or, where the kind keeps one table per file, a
// folder (every file of the kind in it is a table).
std::unique_ptr<SourceDatabase> openDbfSource(const QString &path);
// A text file is read a piece of `pieceBytes` at a time, never whole. A
// field keeps at most TextFieldChars characters: a value that long is no
// contact's (a list keeps 255 characters), and a quote left open would
// otherwise take the rest of the file into memory.
inline constexpr qint64 TextPieceBytes = qint64(1) << 20;
inline constexpr qsizetype TextFieldChars = qsizetype(1) << 24;
std::unique_ptr<SourceDatabase> openTextSource(const QString &path, qint64 pieceBytes = TextPieceBytes);
std::unique_ptr<SourceDatabase> openExcelSource(const QString &path);
std::unique_ptr<SourceDatabase> openParadoxSource(const QString &path);
// An Access file through mdbtools, or a list file of this system (SQLite).
std::unique_ptr<SourceDatabase> openAccessSource(const QString &path);
// Btrieve cannot be read on this platform: refuses every file.
std::unique_ptr<SourceDatabase> openBtrieveSource(const QString &path);

// Opens a source of an import source type (ImportSourceType code) with the
// driver for that type.
std::unique_ptr<SourceDatabase> openImportSource(int sourceType, const QString &path);

// The same table-name rule for every driver: one table per file of a folder.
QString tableNameOfFile(const QString &fileName, bool keepExtension);
