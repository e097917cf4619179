#include "common/databasequeries.h"

#include "platform/db/database.h"
#include "platform/vberror.h"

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
