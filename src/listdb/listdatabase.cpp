#include "listdb/listdatabase.h"

#include "common/generalprocedures.h"
#include "listdb/templistnames.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/vberror.h"

namespace {

const QString ListTable = QStringLiteral("AddressList");
const QString KeyColumn = QStringLiteral("EAddress");

// A row of AddressList whose mailbox an earlier row holds.
QString laterRepeatCondition()
{
    return QStringLiteral("\"EAddress\" IS NOT NULL AND rowid NOT IN (SELECT min(rowid) FROM \"AddressList\" WHERE "
                          "\"EAddress\" IS NOT NULL GROUP BY ") +
           QLatin1String(MailboxKeyFunction) + QStringLiteral("(\"EAddress\"))");
}

} // namespace

namespace ListEngine {

bool IsPlenvoxDB(Database &db)
{
    try {
        return db.tableDef(ListTable).hasColumn(KeyColumn);
    } catch (const VbError &) {
        return false;
    }
}

void CreateKeyIndex(Database &db, const QString &tname, const QString &fName)
{
    db.addPrimaryKey(tname, QStringLiteral("MyPrKey"), {fName});
}

QString CreateBlankDatabase()
{
    const QString path = NextTempListName();
    Database db = Database::create(path);
    QList<ColumnDef> columns;
    for (const char *name : {"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title"})
        columns << ColumnDef(QString::fromLatin1(name));
    columns[0].allowZeroLength = false;
    db.createTable(ListTable, columns);
    CreateKeyIndex(db);
    return path;
}

Database CreateTargetDatabase(bool addTbl)
{
    if (addTbl)
        return Database::open(CreateBlankDatabase());
    QString path = NextTempListName();
    if (!path.contains(QLatin1String(".mdb")))
        path += QStringLiteral(".mdb");
    Database::removeFile(path);
    return Database::create(path);
}

Database OpenListDatabase(const QString &fName)
{
    if (!fName.contains(QLatin1String(".mdb")))
        return {};
    Database db = Database::open(fName);
    if (!db.hasTable(ListTable))
        return {};
    return db;
}

QString RepeatedMailboxCondition()
{
    const QString key = QLatin1String(MailboxKeyFunction) + QStringLiteral("(\"EAddress\")");
    return key + QStringLiteral(" IN (SELECT ") + key +
           QStringLiteral(" FROM \"AddressList\" GROUP BY 1 HAVING count(*) > 1)");
}

bool HoldsMailbox(Database &db, const QString &address)
{
    return db
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"AddressList\" WHERE ") +
                    QLatin1String(MailboxKeyFunction) + QStringLiteral("(\"EAddress\") = ?1)"),
                {mailboxKey(address)})
        .toBool();
}

QList<qint64> LaterRepeatedMailboxRows(Database &db)
{
    QList<qint64> rows;
    for (Recordset r = db.openRecordset(QStringLiteral("SELECT rowid FROM \"AddressList\" WHERE ") +
                                        laterRepeatCondition() + QStringLiteral(" ORDER BY rowid"));
         !r.eof(); r.moveNext())
        rows << r.value(0).toLongLong();
    return rows;
}

void DeleteRepeatedMailboxes(Database &db)
{
    db.execute(QStringLiteral("DELETE FROM \"AddressList\" WHERE ") + laterRepeatCondition());
}

} // namespace ListEngine
