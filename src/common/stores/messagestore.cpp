#include "common/stores/messagestore.h"

std::optional<DbRow> MessageStore::find(const QString &messageName)
{
    DbRow row = db().firstRow(QStringLiteral("SELECT * FROM [Message] WHERE [MessageName] = ?"), {messageName});
    if (row.names.isEmpty())
        return std::nullopt;
    return row;
}

void MessageStore::add(const DbRow &row)
{
    QStringList columns;
    QStringList places;
    for (const QString &name : row.names) {
        columns << quoteIdentifier(name);
        places << QStringLiteral("?");
    }
    db().execute(QStringLiteral("INSERT INTO [Message] (%1) VALUES (%2)")
                     .arg(columns.join(QLatin1String(", ")), places.join(QLatin1String(", "))),
                 row.values);
}
