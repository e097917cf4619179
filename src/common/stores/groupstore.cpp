/*
 * Reads and changes the rows of table Plenvox, the mailing groups; removing a group also deletes
 * its mailings through MailingStore.
 */
#include "common/stores/groupstore.h"

#include "common/stores/mailingstore.h"
#include "common/stringfunctions.h"

QStringList GroupStore::names()
{
    QStringList names;
    for (Recordset rows = db().openTable(QStringLiteral("Plenvox")); !rows.eof(); rows.moveNext())
        names << rows.value(QStringLiteral("PlenvoxName")).toString();
    return names;
}

bool GroupStore::contains(const QString &groupName)
{
    // firstRow gives no values when no row matches, so an empty list means there is no such group.
    return !db().firstRow(QStringLiteral("SELECT 1 FROM [Plenvox] WHERE [PlenvoxName] = ?"), {groupName})
                .values.isEmpty();
}

QString GroupStore::description(const QString &groupName)
{
    return NullToString(
        db().scalar(QStringLiteral("SELECT [PlenvoxDescription] FROM [Plenvox] WHERE [PlenvoxName] = ?"), {groupName}));
}

void GroupStore::add(const QString &groupName, const QString &description)
{
    db().execute(QStringLiteral("INSERT INTO [Plenvox] ([PlenvoxName], [PlenvoxDescription]) VALUES (?, ?)"),
                 {groupName, description});
}

bool GroupStore::setDescription(const QString &groupName, const QString &description)
{
    // execute returns the number of rows changed, and zero means no group had that name.
    return db().execute(QStringLiteral("UPDATE [Plenvox] SET [PlenvoxDescription] = ? WHERE [PlenvoxName] = ?"),
                        {description, groupName}) > 0;
}

void GroupStore::remove(const QString &groupName)
{
    Transaction transaction(db());
    // The group's mailings are deleted first, inside the same transaction as the group's row, and
    // commit is reached only after both deletions have run.
    MailingStore(db()).removeGroup(groupName);
    db().execute(QStringLiteral("DELETE FROM [Plenvox] WHERE [PlenvoxName] = ?"), {groupName});
    transaction.commit();
}
