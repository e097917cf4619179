#include "common/stores/messagestore.h"

std::optional<DbRow> MessageStore::find(const QString &messageName)
{
    DbRow row = db().firstRow(QStringLiteral("SELECT * FROM [Message] WHERE [MessageName] = ?"), {messageName});
    if (row.names.isEmpty())
        return std::nullopt;
    return row;
}
