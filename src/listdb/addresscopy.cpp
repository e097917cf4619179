#include "listdb/addresscopy.h"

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

void DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb)
{
    withSourceAttached(targetDb, sourceDb,
                       QStringLiteral("DELETE FROM ") + quoteIdentifier(targetTable) +
                           QStringLiteral(" WHERE \"EAddress\" COLLATE NOCASE IN (SELECT \"EAddress\" FROM ") +
                           sourceTableRef(sourceTable) + QLatin1Char(')'));
}
