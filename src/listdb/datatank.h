#pragma once

#include "listdb/listoutcome.h"
#include "listdb/importfieldnames.h"
#include "listdb/sourcedriver.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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
    ListMessages companionMessages; // told before the companion is shown
    ListMessages messages;          // told after it
};

// The list engine: one program-wide object through which the main program's
// windows, imports, list operations and start-up checks reach list files. A
// list file holds one table AddressList keyed on EAddress (key MyPrKey). The
// public variables carry the state of the import or extraction in progress.
// It shows no window and asks nothing: its operations answer their results
// and the messages for the user, and take callbacks for progress and cancel;
// the list windows (src/listwin) tell and ask. Its operations live in several
// files of this folder; this one holds the list file itself.
class DataTank
{
  public:
    // The one instance, made on first use and kept until the program ends.
    static DataTank &instance();

    qint32 TargetRecordCount = 0;
    qint16 SourceType = 0;
    QString SourceConnect;
    bool NewTargetPending = false;

    // EAddress, FirstName, LastName, Title, Sent, Keyword1, Keyword2, Date.
    const QStringList StandardColumnNames;

    // True when the database has a table AddressList with a field EAddress.
    static bool IsPlenvoxDB(Database &db);
    void CreateKeyIndex(Database &db, const QString &tname = QStringLiteral("AddressList"),
                        const QString &fName = QStringLiteral("EAddress"));
    // The path of a new, closed, empty list file in the temp folder.
    QString CreateBlankDatabase();
    // A new temporary database, open: a list file when addTbl, else with no
    // table (the caller makes its own AddressList).
    Database CreateTargetDatabase(bool addTbl = false);
    // Open the list file fName for an operation on two lists: no database
    // (not open) when the name lacks ".mdb" or the file lacks AddressList.
    Database OpenSourceDatabase(const QString &fName);
    Database OpenSecondaryDatabase(const QString &fName);
    Database OpenTargetDatabase(const QString &fName);
    // "[a], [b]": the table's fields in order, EAddress left out.
    QString GetFieldNames(const QString &database, const QString &table);
    // The extraction writer's open target list, empty before it opened one.
    QString CurDataBaseName() const { return m_extractionTarget; }

    // Import source access: the open source is handed to the caller, who
    // keeps it while the wizard lists and samples it. Nothing when it cannot
    // be opened; messages then say why.
    std::unique_ptr<SourceDatabase> openSource(QString &Filename, QString folder, ListMessages &messages);
    QString sourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB,
                       ListMessages &messages);
    int SourceFieldCount(const QString &list_index, const SourceDatabase *DB);
    QString SourceFieldName(const QString &tblidx, int fldidx, const SourceDatabase &DB);

    // Import engine: one table of the source into a new list through the
    // field names, then the rows without an address into a companion list.
    ImportOutcome importTable(const QString &tableName, QString FieldNames, std::unique_ptr<SourceDatabase> &srcdb,
                              ImportRun &run);
    void SaveNullEntries(Database &impDB, const QString &criterion, ImportOutcome &outcome,
                         const std::function<bool()> &cancelled = {});
    // The GoldMine folder's e-mail rows into a new list: its path. outcome
    // takes the companion of the rows without an address.
    QString goldmineImport(const QString &fName, const QString &criterion, ImportOutcome &outcome,
                           const std::function<bool()> &cancelled = {});

    // Extraction target writer.
    int CommitTargetRecord(QString &EmAddr, QString &mFN, QString &mLN, QString &gCatVal1, QString &mThisDate,
                           QString &gCatVal2, QString &sendstatus, const QString &Cmd = {});
    bool GetTargetRecord(const QString &EmAddr);

    // List operations: the path of the new list or an outcome code ("<..."),
    // with the messages for the user. filterList asks askCriterion for the
    // criterion when Filter is empty; cancelled, asked while the criterion
    // runs (the loop running meanwhile), stops it.
    ListOpResult mergeLists(const QString &append1, const QString &append2, const ListStatus &status = {});
    ListOpResult cleanList(const QString &toClean, const QString &cleanSource, const ListStatus &status = {});
    ListOpResult filterList(const QString &listPath, const QString &Filter,
                            const std::function<QString()> &askCriterion = {},
                            const std::function<bool()> &cancelled = {});
    ListOpResult findDuplicates(const QString &db1, const QString &db2);
    ListMessages exportList(const QString &srcName, const QString &trgName);

  private:
    DataTank();
    static Database openListFile(const QString &fName);

    ImportOutcome ImportSourceTable(const QString &tableName, const QStringList &sourceColumns,
                                    std::unique_ptr<SourceDatabase> &srcdb, ImportRun &run);

    QString m_extractionTarget; // kept by the extraction writer
    Database m_target;          // and open while it writes
};

// The rows of a source table for the import wizard; -1 on any failure.
qint32 GetSourceRecordCount(const QString &sourcePath, const QString &source, const QString &unused,
                            const QString &sourceType);
