#pragma once

#include "listdb/importfieldnames.h"
#include "listdb/importrowsaccount.h"
#include "listdb/listoutcome.h"
#include "listdb/sourcedriver.h"
#include "platform/db/database.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The characters of a value a list made by an import keeps: its text
// columns take the engine's default width.
inline constexpr int ImportTextSize = 255;

// The most UTF-16 units a list's column keeps of one value: room for 255
// characters of some hundred code points each, far beyond any name or
// address a user writes; a value longer still (letters under thousands of
// accents) would slow every window that shows the list.
inline constexpr qsizetype ImportFieldRoom = 65535;

// How much of a value a list made by an import keeps, in UTF-16 units: its
// first ImportTextSize characters as the user sees them (a letter with its
// accents, an emoji of several code points, each one), so a cut never
// parts a letter from its accent nor splits an emoji. Where they do not fit
// the field's room, the whole characters that do; where not even the first
// does, as much of it as fits, cut between two of its code points. `cut`
// says which cut was made.
struct ImportKeptText
{
    enum class Cut { None, ToWidth, ToRoom, InsideCharacter };
    qsizetype length = 0;
    Cut cut = Cut::None;
};
ImportKeptText importKeptText(const QString &text);

struct ImportOutcome;

// The rows an import set apart, by their places among the rows read (the
// number each placeholder address carries): the source's number of each,
// and the places whose address cell held two addresses.
struct SourceRowsOfPlaceholders
{
    QHash<qint64, qint64> sourceRows;
    QSet<qint64> twoAddresses;
};

// How an import runs: the source fields of the key columns and the criterion
// of the import wizard's filter step, and what the copy tells and hears while
// it runs.
struct ImportRun
{
    ImportFieldNames fields;
    // Written with the source's names; the import rewrites it for the new list.
    QString criterion;
    ListStatus status;
    std::function<void()> copyStarts;
    std::function<void(qint64 rows)> rowsRead;  // every 50 rows and at the end
    std::function<void(qint64 rows)> rowCopied; // every row
    // Asked at every row; the loop runs every 50 rows so a cancel can come.
    std::function<bool()> cancelled;
    // Set by the import while it copies the rows: ends it at once, as if
    // cancelled at the row reached, and answers what it came to, when the
    // event loop that the copy lets run will never return to it (the
    // display gone). Empty otherwise.
    std::function<ImportOutcome()> endAtOnce;
    // What the import has built, as soon as it has (before it tells more).
    std::function<void(const ImportOutcome &)> built;
};

// What an import came to.
struct ImportOutcome
{
    // The new list, open; a closed one when the criterion left no list (the
    // outcome code is then in target); nothing when none was made.
    std::optional<Database> list;
    // The path of the new list, or the criterion's outcome code ("<...").
    QString target;
    // Rows without a valid address were set apart (the wizard is done).
    bool placeholdersSetApart = false;
    // The companion list of those rows, when it is to be shown.
    QString companion;
    // How far an interrupted copy read ("row 120 of the 300 rows of table
    // people#csv of /data"); empty when it read every row. The list and its
    // companion hold the rows read before.
    QString stoppedAt;
    ListMessages companionMessages; // told before the companion is shown
    ListMessages messages;          // told after it
    ImportRowsAccount rows;
};

// The import engine and its access to import sources. It shows no window and
// asks nothing: the import wizard keeps the source type and the open source,
// and the list windows (src/listwin) tell the messages these answer.
namespace ListEngine {

// Opens the source of the import wizard's type (an ImportSourceType code):
// the open source is handed to the caller, who keeps it while the wizard
// lists and samples it. Nothing when it cannot be opened; messages then say
// why.
std::unique_ptr<SourceDatabase> openSource(int sourceType, QString &Filename, QString folder, ListMessages &messages);
// The first value of a column as a sample, as much of it as a list keeps.
QString sourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB,
                   ListMessages &messages);
int SourceFieldCount(const QString &list_index, const SourceDatabase *DB);
QString SourceFieldName(const QString &tblidx, int fldidx, const SourceDatabase &DB);

// One table of the source into a new list through the field names, then the
// rows without an address into a companion list.
ImportOutcome importTable(const QString &tableName, QString FieldNames, std::unique_ptr<SourceDatabase> &srcdb,
                          ImportRun &run);
// The rows without a valid address into a companion list; the account
// names them by their source rows, or by their places among the rows read
// where it has none, those of two addresses apart from the others.
void SaveNullEntries(Database &impDB, const QString &criterion, ImportOutcome &outcome,
                     const std::function<bool()> &cancelled = {}, const SourceRowsOfPlaceholders &sourceRows = {});
// The GoldMine folder's e-mail rows into a new list: its path. outcome takes
// the companion of the rows without an address and the account of the rows
// read, a repeat named by its ContSupp record's number.
QString goldmineImport(const QString &fName, const QString &criterion, ImportOutcome &outcome,
                       const std::function<bool()> &cancelled = {});

} // namespace ListEngine

// The rows of a source table for the import wizard, the source opened by its
// type (an ImportSourceType code as decimal text); -1 on any failure.
qint32 GetSourceRecordCount(const QString &sourcePath, const QString &source, const QString &unused,
                            const QString &sourceType);
