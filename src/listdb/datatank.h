#pragma once

#include "listdb/sourcedriver.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The list engine: one program-wide object through which the main program's
// windows, imports, list operations and start-up checks reach list files. A
// list file holds one table AddressList keyed on EAddress (key MyPrKey). The
// public variables carry the state of the import or extraction in progress.
// Its operations live in several files of this folder; this one holds the
// list file itself.
class DataTank
{
  public:
    // The one instance, made on first use and kept until the program ends.
    static DataTank &instance();

    qint32 TargetRecordCount = 0;
    QString ImportTitleField;
    QString ImportFirstNameField;
    QString ImportLastNameField;
    QString ImportEmailField;
    qint16 SourceType = 0;
    QString TargetDatabaseName;
    QString SourceConnect;
    bool NewTargetPending = false;

    // EAddress, FirstName, LastName, Title, Sent, Keyword1, Keyword2, Date.
    const QStringList StandardColumnNames;

    // Creates system/plenvox.pvf with the default delivery options, asking
    // about sample data.
    void CreatePlenvoxDatabase();
    // True when the database has a table AddressList with a field EAddress.
    static bool IsPlenvoxDB(Database &db);
    void CreateKeyIndex(Database &db, const QString &tname = QStringLiteral("AddressList"),
                        const QString &fName = QStringLiteral("EAddress"));
    // The path of a new, closed, empty list file in the temp folder.
    QString CreateBlankDatabase();
    // A new temporary database, open: a list file when addTbl, else with no
    // table (the caller makes its own AddressList). Sets TargetDatabaseName.
    Database CreateTargetDatabase(bool addTbl = false);
    // Open the list file fName for an operation on two lists: no database
    // (not open) when the name lacks ".mdb" or the file lacks AddressList.
    Database OpenSourceDatabase(const QString &fName);
    Database OpenSecondaryDatabase(const QString &fName);
    Database OpenTargetDatabase(const QString &fName); // also sets TargetDatabaseName
    // "[a], [b]": the table's fields in order, EAddress left out.
    QString GetFieldNames(const QString &database, const QString &table);
    // The extraction writer's open target list, empty before it opened one.
    QString CurDataBaseName() const { return m_extractionTarget; }

    // Import source access: the open source is handed to the caller, who
    // keeps it while the wizard lists and samples it.
    std::unique_ptr<SourceDatabase> SetupAddressData(QString &Filename, QString folder);
    QString SourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB);
    int SourceFieldCount(const QString &list_index, const SourceDatabase *DB);
    QString SourceFieldName(const QString &tblidx, int fldidx, const SourceDatabase &DB);
    int SourceTableCount(const SourceDatabase &DB);
    QString SourceTableName(int tblidx, const SourceDatabase &DB);
    bool SourceUserTable(int i, const SourceDatabase &DB);

    // Import engine: the new list, open; nothing when the import made no
    // list. A closed database comes back when the criterion left no list, and
    // TargetDatabaseName then holds the outcome code.
    std::optional<Database> CreateAddressList(const QString &tableName, QString FieldNames,
                                              std::unique_ptr<SourceDatabase> &srcdb);
    bool SaveNullEntries(Database &impDB);
    QString gGoldmineImport(const QString &fName);

    // Extraction target writer.
    int CommitTargetRecord(QString &EmAddr, QString &mFN, QString &mLN, QString &gCatVal1, QString &mThisDate,
                           QString &gCatVal2, QString &sendstatus, const QString &Cmd = {});
    bool GetTargetRecord(const QString &EmAddr);

    // List operations: the path of the new list or an outcome code ("<...").
    QString gMergeLists(const QString &append1, const QString &append2);
    QString gCleanList(const QString &toClean, const QString &cleanSource);
    QString gFilterList(const QString &listPath, const QString &Filter);
    QString gFindDuplicates(const QString &db1, const QString &db2);
    void gExportList(const QString &srcName, const QString &trgName);

    // Start-up checks.
    void gSyncronizeAddressLists();
    void VerifyDefaultProfile();

  private:
    DataTank();
    static Database openListFile(const QString &fName);

    std::optional<Database> ImportSourceTable(const QString &tableName, const QStringList &sourceColumns,
                                              std::unique_ptr<SourceDatabase> &srcdb);

    QString m_extractionTarget; // kept by the extraction writer
    Database m_target;          // and open while it writes
};

// The rows of a source table for the import wizard; -1 on any failure.
qint32 GetSourceRecordCount(const QString &sourcePath, const QString &source, const QString &unused,
                            const QString &sourceType);
