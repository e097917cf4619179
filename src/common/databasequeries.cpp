#include "common/databasequeries.h"

#include "platform/db/database.h"
#include "platform/vberror.h"

bool IsValueUnused(const QString &database, const QString &table, const QString &column, const QString &value)
{
    Database db = Database::open(database);
    const QString name = quoteIdentifier(column);
    const Recordset rs =
        db.openRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?1").arg(name, quoteIdentifier(table)), {value});
    return rs.recordCount() == 0;
}

qint32 CountRecords(const QString &database, const QString &table, const QString &column)
{
    try {
        Database db = Database::openToRead(database);
        return db
            .scalar(QStringLiteral("SELECT COUNT(%1) AS %2 FROM %3")
                        .arg(quoteIdentifier(column), quoteIdentifier(QStringLiteral("C_") + column),
                             quoteIdentifier(table)))
            .toInt();
    } catch (const VbError &) {
        return -1;
    }
}
