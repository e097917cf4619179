/*
 * Reads and writes the rows of table Message through the shared database, each statement picking
 * its row by the name appended in kWhereName. Rows whose names begin with temporaryPrefix() belong
 * to new messages the user has not named: namedMessages leaves them out, removeEmptyNewMessages
 * deletes those with no text, and keepLeftNewMessages renames the rest through rename. setColumn
 * and textColumn serve the one-column accessors, quoting the column name while the value and
 * message name travel as bound parameters.
 */
#include "common/stores/messagestore.h"

#include "platform/terminationsignal.h"

namespace {

const QString kWhereName = QStringLiteral(" WHERE [MessageName] = ?");

// The table's zero-length rule refuses empty text in these columns; Null
// stands for "nothing" there.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

std::optional<DbRow> MessageStore::find(const QString &messageName)
{
    DbRow row = db().firstRow(QStringLiteral("SELECT * FROM [Message]") + kWhereName, {messageName});
    if (row.names.isEmpty())
        return std::nullopt;
    return row;
}

bool MessageStore::contains(const QString &messageName)
{
    return db().scalar(QStringLiteral("SELECT COUNT([MessageName]) FROM [Message]") + kWhereName, {messageName})
               .toInt() > 0;
}

QStringList MessageStore::namedMessages()
{
    QStringList names;
    // substr(name, 1, ?1) <> ?2 compares a name's first prefix-length characters with the prefix;
    // with the 18-character prefix, "%%NewMailMessage%%3" is left out and "Weekly" kept.
    Recordset rs = db().openRecordset(
        QStringLiteral("SELECT [MessageName] FROM [Message] WHERE substr([MessageName], 1, ?1) <> ?2 "
                       "ORDER BY [MessageName]"),
        {temporaryPrefix().size(), temporaryPrefix()});
    for (; !rs.eof(); rs.moveNext())
        names << rs.value(0).toString();
    return names;
}

void MessageStore::add(const DbRow &row)
{
    // One placeholder per named column, so row.values must hold exactly one value per name, in the
    // same order.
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

bool MessageStore::remove(const QString &messageName)
{
    return db().execute(QStringLiteral("DELETE FROM [Message]") + kWhereName, {messageName}) > 0;
}

int MessageStore::removeEmptyNewMessages()
{
    // ifnull maps Null to the empty text, so a column that is Null or empty both count as holding
    // nothing.
    return db().execute(QStringLiteral("DELETE FROM [Message] WHERE substr([MessageName], 1, ?1) = ?2 AND "
                                       "ifnull([Subject], '') = '' AND ifnull([Attachments], '') = '' AND "
                                       "ifnull([MessageText], '') = '' AND ifnull([HTMLText], '') = '' AND "
                                       "ifnull([From], '') = ''"),
                        {temporaryPrefix().size(), temporaryPrefix()});
}

QStringList MessageStore::keepLeftNewMessages(const QString &description)
{
    QStringList left;
    // Every name is read before any rename, so the renames do not change the rows this recordset
    // walks.
    for (Recordset rows = db().openRecordset(
             QStringLiteral("SELECT [MessageName] FROM [Message] WHERE substr([MessageName], 1, ?1) = ?2"),
             {temporaryPrefix().size(), temporaryPrefix()});
         !rows.eof(); rows.moveNext())
        left << rows.value(0).toString();
    QStringList kept;
    for (const QString &name : left) {
        // Asked anew for each row: the previous rename has already taken its kept name, so
        // contains() makes the next one differ.
        const QString keptName =
            keptWorkName(QStringLiteral("Untitled Message"), [this](const QString &n) { return contains(n); });
        // A row that is gone by now fails the rename and gets no name in the result.
        if (rename(name, keptName, description))
            kept << keptName;
    }
    return kept;
}

std::optional<MessageWindowText> MessageStore::readContent(const QString &messageName)
{
    const DbRow row =
        db().firstRow(QStringLiteral("SELECT [Subject], [GreetingDisplay], [Attachments], [MessageText], [HTMLText], "
                                     "[SendType], [From] FROM [Message]") +
                          kWhereName,
                      {messageName});
    if (row.names.isEmpty())
        return std::nullopt;
    const QVariantList &v = row.values;
    // Positions follow the SELECT's column order; a Null reads as the empty text, and as 0 for the
    // send type.
    return MessageWindowText{.subject = v[0].toString(),
                             .greetingDisplay = v[1].toString(),
                             .attachments = v[2].toString(),
                             .messageText = v[3].toString(),
                             .htmlText = v[4].toString(),
                             .sendType = qint16(v[5].toInt()),
                             .from = v[6].toString()};
}

bool MessageStore::writeContent(const QString &messageName, const MessageWindowText &content)
{
    // Parameters follow the SET order, with the message name last for the WHERE clause; only the
    // HTML part and the sender pass through textOrNull.
    return db().execute(QStringLiteral("UPDATE [Message] SET [Subject] = ?, [GreetingDisplay] = ?, [Attachments] = ?, "
                                       "[MessageText] = ?, [HTMLText] = ?, [SendType] = ?, [From] = ?") +
                            kWhereName,
                        {content.subject, content.greetingDisplay, content.attachments, content.messageText,
                         textOrNull(content.htmlText), content.sendType, textOrNull(content.from), messageName}) > 0;
}

QString MessageStore::senderName(const QString &messageName)
{
    return textColumn(messageName, QStringLiteral("From"));
}

bool MessageStore::setColumn(const QString &messageName, const QString &column, const QVariant &value)
{
    // Only the column name is put into the statement text, quoted; the value stays a bound
    // parameter.
    return db().execute(QStringLiteral("UPDATE [Message] SET %1 = ?").arg(quoteIdentifier(column)) + kWhereName,
                        {value, messageName}) > 0;
}

QString MessageStore::textColumn(const QString &messageName, const QString &column)
{
    return db()
        .scalar(QStringLiteral("SELECT %1 FROM [Message]").arg(quoteIdentifier(column)) + kWhereName, {messageName})
        .toString();
}

bool MessageStore::setMailingList(const QString &messageName, const QString &listName)
{
    return setColumn(messageName, QStringLiteral("MailingList"), listName);
}

QString MessageStore::mailingList(const QString &messageName)
{
    return textColumn(messageName, QStringLiteral("MailingList"));
}

bool MessageStore::setAttachments(const QString &messageName, const QString &attachments)
{
    return setColumn(messageName, QStringLiteral("Attachments"), attachments);
}

QString MessageStore::attachments(const QString &messageName)
{
    return textColumn(messageName, QStringLiteral("Attachments"));
}

bool MessageStore::usesGreetingManager(const QString &messageName)
{
    // toInt() turns a Null into 0, so a Null flag reads as false.
    return db().scalar(QStringLiteral("SELECT [UseGreetingManager] FROM [Message]") + kWhereName, {messageName})
               .toInt() != 0;
}

bool MessageStore::rename(const QString &oldName, const QString &newName, const QString &description)
{
    Transaction transaction(db());
    // The count of changed rows is 0 when no row has the old name, which makes the result false.
    const int changed =
        db().execute(QStringLiteral("UPDATE [Message] SET [MessageName] = ?, [MessageDescription] = ?") + kWhereName,
                     {newName, description, oldName});
    transaction.commit();
    return changed > 0;
}

bool MessageStore::copy(const QString &oldName, const QString &newName, const QString &description)
{
    const TableDef table = db().tableDef(QStringLiteral("Message"));
    QStringList columns;
    QStringList values;
    // Builds an INSERT ... SELECT over every column of the table: the name and description take
    // the new values (?1, ?2), and each other column copies itself from the old row.
    for (const ColumnDef &column : table.columns) {
        const QString name = quoteIdentifier(column.name);
        columns << name;
        // Matched without regard to case, as the table compares column names.
        if (column.name.compare(QLatin1String("MessageName"), Qt::CaseInsensitive) == 0)
            values << QStringLiteral("?1");
        else if (column.name.compare(QLatin1String("MessageDescription"), Qt::CaseInsensitive) == 0)
            values << QStringLiteral("?2");
        else
            values << name;
    }
    Transaction transaction(db());
    // When no row has the old name, the SELECT yields nothing, so no row is added and the result
    // is false.
    const int added = db().execute(QStringLiteral("INSERT INTO [Message] (%1) SELECT %2 FROM [Message] "
                                                  "WHERE [MessageName] = ?3")
                                       .arg(columns.join(QLatin1String(", ")), values.join(QLatin1String(", "))),
                                   {newName, description, oldName});
    transaction.commit();
    return added > 0;
}

bool MessageStore::writeColumns(const QString &messageName, const DbRow &columns)
{
    // An UPDATE with no columns is not a valid statement, so with nothing to write only the row's
    // existence decides the result.
    if (columns.names.isEmpty())
        return contains(messageName);
    QStringList sets;
    for (const QString &name : columns.names)
        sets << quoteIdentifier(name) + QStringLiteral(" = ?");
    QVariantList values = columns.values;
    // The message name is appended after the column values to fill the WHERE placeholder.
    values << messageName;
    return db().execute(QStringLiteral("UPDATE [Message] SET ") + sets.join(QLatin1String(", ")) + kWhereName,
                        values) > 0;
}
