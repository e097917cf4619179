#include "common/stores/systemdatabaseupgrade.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

QString newDatabasePath()
{
    return SystemFolder() + QStringLiteral("pvftemp.mdb");
}

QString oldDatabasePath()
{
    return SystemDatabasePath() + QStringLiteral(".old");
}

void reportVersionError(const VbError &error)
{
    MsgBox(QStringLiteral("Error %1 in PVFVerify\r\n%2").arg(error.number()).arg(error.description()), vbOKOnly);
}

void reportConversionError(const VbError &error)
{
    MsgBox(QStringLiteral("Error occured in converting Plenvox system database\r\nPlease note the error below and "
                          "press ok.\r\n%1\r\n%2")
               .arg(error.number())
               .arg(error.description()),
           vbOKOnly);
}

void reportForeignFile(const QString &path)
{
    MsgBox(QStringLiteral("The system database %1 is not a database that Plenvox can read here (it may come from "
                          "another machine or another program). It has been left as it is.\r\nMove it out of the "
                          "system folder to have a new one created, or put back a backup copy.")
               .arg(path),
           vbOKOnly + vbCritical);
}

// The version by the shape of an older file without ProductVersion.
qint16 versionByShape(Database &db)
{
    try {
        Recordset list = db.openRecordset(QStringLiteral("SELECT * FROM List"));
        return list.hasField(QStringLiteral("SourcePath")) ? 2 : 1;
    } catch (const VbError &error) {
        reportVersionError(error);
        return 0;
    }
}

bool isCopied(const QString &table)
{
    return !table.contains(QLatin1String("MSys")) && table != QLatin1String("ProductVersion");
}

bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// The value to write into a new column: the old one, or the type's default
// for Null and empty values. An empty text goes in as Null where the column
// refuses an empty text, so that the row is kept.
QVariant copiedValue(const QVariant &old, const ColumnDef &column)
{
    if (!isEmptyValue(old))
        return old;
    const QVariant value = DefaultValueForFieldType(column.type);
    if (value.toString().isEmpty() && column.isText() && !column.allowZeroLength)
        return {};
    return value;
}

// Copies one table row by row; each failing row is reported. False when any
// row (or the table itself) could not be copied.
bool copyTable(Database &oldDb, Database &newDb, const QString &table)
{
    bool complete = true;
    try {
        const TableDef target = newDb.tableDef(table);
        Recordset source = oldDb.openTable(table);
        QStringList columns;
        QStringList names;
        for (const QString &name : source.fieldNames()) {
            if (target.hasColumn(name)) {
                names << name;
                columns << quoteIdentifier(target.column(name).name);
            }
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdentifier(target.name), columns.join(QLatin1String(", ")),
                                        parameterList(int(columns.size())));
        Transaction transaction(newDb);
        for (; !source.eof(); source.moveNext()) {
            QVariantList values;
            for (const QString &name : names)
                values << copiedValue(source.value(name), target.column(name));
            try {
                newDb.execute(insert, values);
            } catch (const VbError &error) {
                reportConversionError(error);
                complete = false;
            }
        }
        transaction.commit();
    } catch (const VbError &error) {
        reportConversionError(error);
        complete = false;
    }
    return complete;
}

// A table this version no longer has is left out, as a dropped column is;
// the user hears of it once, since the next start finds the current schema.
void reportLeftOutTable(const QString &table)
{
    MsgBox(QStringLiteral("The table %1 of the Plenvox system database is not used by this version and was left out "
                          "of the upgrade.\r\nThe previous file, which still holds it, is kept as %2.")
               .arg(table, oldDatabasePath()),
           vbOKOnly + vbInformation);
}

// A guarded step of the file shuffle: reported when it fails.
bool fileStep(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const VbError &error) {
        reportConversionError(error);
        return false;
    }
}

void makeWritable(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// Puts the new file in place. At every moment one complete copy of the old
// data is plenvox.pvf or plenvox.pvf.old: when the new file cannot take the
// name, the old file takes it back.
void replaceSystemDatabase(const QString &newPath)
{
    const QString current = SystemDatabasePath();
    const QString old = oldDatabasePath();
    makeWritable(current);
    if (QFileInfo::exists(old) && !fileStep([&] {
            makeWritable(old);
            Database::removeFile(old);
        }))
        return;
    if (!fileStep([&] { Database::renameFile(current, old); }))
        return;
    if (!fileStep([&] { Database::renameFile(newPath, current); }))
        fileStep([&] { Database::renameFile(old, current); });
}

} // namespace

void VerifySystemDatabase()
{
    const QString path = SystemDatabasePath();
    if (!QFileInfo::exists(path))
        CreateSystemDatabase(path, true, true);
    qint16 version = 0;
    try {
        version = GetSystemDatabaseVersion();
    } catch (const VbError &error) {
        if (error.number() == JetErr::NotADatabase)
            reportForeignFile(path);
        throw;
    }
    if (version != CurrentSchemaVersion) {
        CreateSystemDatabase(newDatabasePath(), true, false);
        UpgradeSystemDatabase(newDatabasePath());
    }
}

qint16 GetSystemDatabaseVersion()
{
    const QString path = SystemDatabasePath();
    if (!QFileInfo::exists(path))
        return 0;
    Database db = Database::open(path);
    try {
        Recordset version = db.openRecordset(QStringLiteral("SELECT * FROM ProductVersion"));
        return version.eof() ? 0 : qint16(version.value(QStringLiteral("PVFVersion")).toInt());
    } catch (const VbError &error) {
        if (error.number() == JetErr::TableNotFound)
            return versionByShape(db);
        reportVersionError(error);
        return 0;
    }
}

void UpgradeSystemDatabase(const QString &newPath)
{
    bool complete = true;
    try {
        Database oldDb = Database::open(SystemDatabasePath());
        Database newDb = Database::open(newPath);
        for (const QString &table : oldDb.tableNames()) {
            if (!isCopied(table))
                continue;
            if (newDb.hasTable(table))
                complete = copyTable(oldDb, newDb, table) && complete;
            else
                reportLeftOutTable(table);
        }
    } catch (const VbError &error) {
        reportConversionError(error);
        complete = false;
    }
    if (complete)
        replaceSystemDatabase(newPath);
    // Whatever happened, the new file is either in place or of no use.
    if (QFileInfo::exists(newPath))
        fileStep([&] { Database::removeFile(newPath); });
}

QVariant DefaultValueForFieldType(int fieldType)
{
    switch (fieldType) {
    case dbBoolean:
        return false;
    case dbInteger:
    case dbLong:
        return 0;
    case dbDate:
        return QDateTime(QDate(1899, 12, 31), QTime(12, 0));
    default:
        return QString();
    }
}
