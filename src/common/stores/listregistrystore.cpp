/*
 * Keeps the registry of mailing lists in table List: looks up a list's file name, gives the names
 * and file names, and adds, updates or removes entries.
 */
#include "common/stores/listregistrystore.h"

#include "common/stringfunctions.h"

std::optional<QString> ListRegistryStore::listPath(const QString &listName)
{
    const DbRow row = db().firstRow(QStringLiteral("SELECT [ListPath] FROM [List] WHERE [ListName] = ?"), {listName});
    // No row gives nothing, but a row with a Null path gives the empty text, so contains still
    // finds a list that was registered without a file name.
    if (row.values.isEmpty())
        return std::nullopt;
    return NullToString(row.values.at(0));
}

bool ListRegistryStore::contains(const QString &listName)
{
    return listPath(listName).has_value();
}

QStringList ListRegistryStore::listNames()
{
    QStringList names;
    for (Recordset rows = db().openTable(QStringLiteral("List")); !rows.eof(); rows.moveNext())
        if (const QString name = rows.value(QStringLiteral("ListName")).toString(); !name.isEmpty())
            names << name;
    return names;
}

QStringList ListRegistryStore::listPaths()
{
    QStringList paths;
    for (Recordset rows = db().openTable(QStringLiteral("List")); !rows.eof(); rows.moveNext())
        paths << rows.value(QStringLiteral("ListPath")).toString();
    return paths;
}

void ListRegistryStore::add(const QString &listName, const QString &listPath, const QString &description)
{
    db().execute(QStringLiteral("INSERT INTO [List] ([ListName], [ListPath], [ListDescription]) VALUES (?1, ?2, ?3)"),
                 {listName, listPath, description});
}

void ListRegistryStore::save(const QString &listName, const QString &listPath, const QString &description)
{
    // The name is both the key and a value that is set, so a list is never renamed here; when no
    // row has the name, no row changes and the list is added instead.
    const int changed = db().execute(
        QStringLiteral(
            "UPDATE [List] SET [ListName] = ?1, [ListPath] = ?2, [ListDescription] = ?3 WHERE [ListName] = ?1"),
        {listName, listPath, description});
    if (changed == 0)
        add(listName, listPath, description);
}

void ListRegistryStore::remove(const QString &listName)
{
    db().execute(QStringLiteral("DELETE FROM [List] WHERE [ListName] = ?1"), {listName});
}

void ListRegistryStore::removeOneByPath(const QString &listPath)
{
    // The inner query picks the rowid of one row whose path matches byte for byte, so a path that
    // differs only in case is not removed, and of duplicate paths only one row goes.
    db().execute(QStringLiteral("DELETE FROM [List] WHERE rowid = (SELECT rowid FROM [List] WHERE [ListPath] = ?1 "
                                "COLLATE BINARY LIMIT 1)"),
                 {listPath});
}
