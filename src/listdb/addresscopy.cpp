#include "listdb/addresscopy.h"

#include "common/generalprocedures.h"
#include "platform/db/tabledef.h"

namespace {

const QString kSourceAlias = QStringLiteral("addresssource");

// Runs a statement on the target with the source file attached by its path.
void withSourceAttached(Database &targetDb, Database &sourceDb, const QString &sql)
{
    targetDb.attach(sourceDb.path(), kSourceAlias);
    try {
        targetDb.execute(sql);
    } catch (...) {
        targetDb.detach(kSourceAlias);
        throw;
    }
    targetDb.detach(kSourceAlias);
}

QString sourceTableRef(const QString &sourceTable)
{
    return quoteIdentifier(kSourceAlias) + QLatin1Char('.') + quoteIdentifier(sourceTable);
}

} // namespace

void CopyAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb)
{
    withSourceAttached(targetDb, sourceDb,
                       QStringLiteral("INSERT OR IGNORE INTO ") + quoteIdentifier(targetTable) +
                           QStringLiteral(" (\"EAddress\") SELECT \"EAddress\" FROM ") + sourceTableRef(sourceTable));
}

QSet<QString> DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable,
                                Database &sourceDb)
{
    QSet<QString> sourceKeys;
    for (Recordset rows =
             sourceDb.openRecordset(QStringLiteral("SELECT \"EAddress\" FROM ") + quoteIdentifier(sourceTable));
         !rows.eof(); rows.moveNext())
        sourceKeys.insert(mailboxKey(rows.value(0).toString()));
    QList<qint64> doomed;
    QSet<QString> matched;
    for (Recordset rows = targetDb.openRecordset(QStringLiteral("SELECT _rowid_, \"EAddress\" FROM ") +
                                                 quoteIdentifier(targetTable));
         !rows.eof(); rows.moveNext()) {
        const QString key = mailboxKey(rows.value(1).toString());
        if (!sourceKeys.contains(key))
            continue;
        doomed << rows.value(0).toLongLong();
        matched.insert(key);
    }
    Transaction transaction(targetDb);
    const QString sql =
        QStringLiteral("DELETE FROM ") + quoteIdentifier(targetTable) + QStringLiteral(" WHERE _rowid_ = ?1");
    for (const qint64 rowid : std::as_const(doomed))
        targetDb.execute(sql, {rowid});
    transaction.commit();
    return matched;
}
