/*
 * Both functions work on the "EAddress" column of each table. `CopyAddressesIn` first registers
 * every target address with a `ListMailboxes`. It then cleans each source address with
 * `mailboxAddress` and inserts it when that object reports no repeat. `DeleteAddressesIn` compares
 * addresses by `mailboxKey`: it gathers the source keys, collects the matching target row ids, and
 * then deletes them.
 */
#include "listdb/addresscopy.h"

#include "common/generalprocedures.h"
#include "listdb/listmailboxes.h"
#include "platform/db/tabledef.h"

void CopyAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb)
{
    ListMailboxes listed(targetDb, targetTable);
    const QString addresses = QStringLiteral("SELECT \"EAddress\" FROM ") + quoteIdentifier(targetTable);
    for (Recordset rows = targetDb.openRecordset(addresses); !rows.eof(); rows.moveNext())
        listed.held(rows.value(0).toString());
    // OR IGNORE skips, without an error, an insert the table's constraints reject.
    const QString insert = QStringLiteral("INSERT OR IGNORE INTO ") + quoteIdentifier(targetTable) +
                           QStringLiteral(" (\"EAddress\") VALUES (?1)");
    Transaction transaction(targetDb);
    for (Recordset rows =
             sourceDb.openRecordset(QStringLiteral("SELECT \"EAddress\" FROM ") + quoteIdentifier(sourceTable));
         !rows.eof(); rows.moveNext()) {
        const QString address = mailboxAddress(rows.value(0).toString());
        // Addresses that clean to an empty string are never inserted.
        if (!address.isEmpty() && !listed.repeats(address))
            targetDb.execute(insert, {address});
    }
    transaction.commit();
}

QSet<QString> DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable,
                                Database &sourceDb)
{
    QSet<QString> sourceKeys;
    for (Recordset rows =
             sourceDb.openRecordset(QStringLiteral("SELECT \"EAddress\" FROM ") + quoteIdentifier(sourceTable));
         !rows.eof(); rows.moveNext())
        sourceKeys.insert(mailboxKey(rows.value(0).toString()));
    // Row ids are only collected while the target is read; deletion waits until that read has
    // finished.
    QList<qint64> doomed;
    QSet<QString> matched;
    for (Recordset rows = targetDb.openRecordset(QStringLiteral("SELECT _rowid_, \"EAddress\" FROM ") +
                                                 quoteIdentifier(targetTable));
         !rows.eof(); rows.moveNext()) {
        const QString key = mailboxKey(rows.value(1).toString());
        if (!sourceKeys.contains(key))
            continue;
        doomed << rows.value(0).toLongLong();
        // Keys go into a set, so several target rows with one mailbox report that key once.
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
