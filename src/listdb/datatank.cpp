/*
 * A single shared `DataTank` (`instance`) gathers the list-file operations. A database counts as a
 * list when its AddressList table has an EAddress column. A blank list is created under the next
 * temporary list name with eight columns and a primary key. The three Open functions share
 * `openListFile`, which returns a default `Database` unless the name contains ".mdb" and the file
 * holds AddressList. `GetFieldNames` lists a table's columns in brackets, leaving out the key
 * column.
 */
#include "listdb/datatank.h"

#include "common/programfolders.h"
#include "listdb/templistnames.h"
#include "platform/vberror.h"

namespace {
const QString ListTable = QStringLiteral("AddressList");
const QString KeyColumn = QStringLiteral("EAddress");
} // namespace

DataTank &DataTank::instance()
{
    static DataTank tank;
    return tank;
}

DataTank::DataTank()
    : StandardColumnNames({QStringLiteral("EAddress"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
                           QStringLiteral("Title"), QStringLiteral("Sent"), QStringLiteral("Keyword1"),
                           QStringLiteral("Keyword2"), QStringLiteral("Date")})
{}

bool DataTank::IsPlenvoxDB(Database &db)
{
    try {
        // A `VbError` from reading the table, such as when AddressList is absent, counts as "not a
        // list".
        return db.tableDef(ListTable).hasColumn(KeyColumn);
    } catch (const VbError &) {
        return false;
    }
}

void DataTank::CreateKeyIndex(Database &db, const QString &tname, const QString &fName)
{
    db.addPrimaryKey(tname, QStringLiteral("MyPrKey"), {fName});
}

QString DataTank::CreateBlankDatabase()
{
    const QString path = NextTempListName();
    Database db = Database::create(path);
    QList<ColumnDef> columns;
    for (const char *name : {"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title"})
        columns << ColumnDef(QString::fromLatin1(name));
    // Only EAddress refuses zero-length values.
    columns[0].allowZeroLength = false;
    db.createTable(ListTable, columns);
    CreateKeyIndex(db);
    return path;
}

Database DataTank::CreateTargetDatabase(bool addTbl)
{
    if (addTbl)
        return Database::open(CreateBlankDatabase());
    QString path = NextTempListName();
    // The test is "contains", so a name holding ".mdb" anywhere is left as it is.
    if (!path.contains(QLatin1String(".mdb")))
        path += QStringLiteral(".mdb");
    // Any file already at the path is removed before the new database is created there.
    Database::removeFile(path);
    return Database::create(path);
}

Database DataTank::openListFile(const QString &fName)
{
    if (!fName.contains(QLatin1String(".mdb")))
        return {};
    Database db = Database::open(fName);
    if (!db.hasTable(ListTable))
        return {};
    return db;
}

Database DataTank::OpenSourceDatabase(const QString &fName)
{
    return openListFile(fName);
}

Database DataTank::OpenSecondaryDatabase(const QString &fName)
{
    return openListFile(fName);
}

Database DataTank::OpenTargetDatabase(const QString &fName)
{
    return openListFile(fName);
}

QString DataTank::GetFieldNames(const QString &database, const QString &table)
{
    Database db = Database::open(database);
    QStringList names;
    for (const ColumnDef &column : db.tableDef(table).columns) {
        // The comparison ignores case; columns EAddress, FirstName and LastName give "[FirstName],
        // [LastName]".
        if (column.name.compare(KeyColumn, Qt::CaseInsensitive) != 0)
            names << u'[' + column.name + u']';
    }
    return names.join(QLatin1String(", "));
}
