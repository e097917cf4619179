/*
 * A store reaches its table through db(), which points either at the database the store opened for
 * itself or at one its caller keeps open. The free helpers open the system database afresh on each
 * call and close it on return.
 */
#include "common/stores/systemstore.h"

#include "common/programfolders.h"

Database OpenSystemDatabase()
{
    return Database::open(SystemDatabasePath());
}

// m_owned is declared before m_db, so it is opened first and m_db can then point at it.
SystemStore::SystemStore()
    : m_owned(OpenSystemDatabase())
    , m_db(&m_owned)
{}

// m_owned stays unopened here and is never used; db() reaches the caller's database.
SystemStore::SystemStore(Database &db)
    : m_db(&db)
{}

QString GetRecordDescription(const QString &keyValue, const QString &tableName, const QString &descriptionColumn,
                             const QString &keyColumn)
{
    Database system = OpenSystemDatabase();
    // Only the names are quoted into the SQL; the key value goes in as the bound parameter ?1.
    const QVariant value =
        system.scalar(QStringLiteral("SELECT ") + quoteIdentifier(descriptionColumn) +
                          QStringLiteral(" AS PVDescription FROM ") + quoteIdentifier(tableName) +
                          QStringLiteral(" WHERE ") + quoteIdentifier(keyColumn) + QStringLiteral(" = ?1"),
                      {keyValue});
    // An invalid result gives the empty text, as a Null does through toString.
    return value.isValid() ? value.toString() : QString();
}

QStringList SortedObjectNames(const QString &tableName, const QString &nameColumn)
{
    Database system = OpenSystemDatabase();
    const QString column = quoteIdentifier(nameColumn);
    QStringList names;
    // Rows whose name is Null are dropped by the query, and the order is the one the database's
    // ORDER BY gives, not a sort done here.
    for (Recordset rows = system.openRecordset(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") +
                                               quoteIdentifier(tableName) + QStringLiteral(" WHERE ") + column +
                                               QStringLiteral(" IS NOT NULL ORDER BY ") + column);
         !rows.eof(); rows.moveNext())
        names << rows.value(0).toString();
    return names;
}
