#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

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

  private:
    DataTank();
    static Database openListFile(const QString &fName);

    QString m_extractionTarget; // kept by the extraction writer
};
