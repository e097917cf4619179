// The GoldMine import: every e-mail row of a GoldMine folder's ContSupp table
// becomes a list row with its contact's columns from Contact1.

#include "listdb/importengine.h"

#include "common/generalprocedures.h"
#include "listdb/listdatabase.h"
#include "platform/db/tabledef.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

#include <QHash>

namespace {

QString trimmedText(const QVariant &value)
{
    return sourceValueText(value).trimmed();
}

int requiredColumn(const SourceDatabase &source, const QString &table, const QString &column)
{
    const int index = source.columnIndex(table, column);
    if (index < 0)
        raiseJetError(JetErr::ItemNotFound, table + QLatin1Char('.') + column);
    return index;
}

} // namespace

namespace ListEngine {

QString goldmineImport(const QString &fName, const QString &criterion, ImportOutcome &outcome,
                       const std::function<bool()> &cancelled)
{
    const auto source = openDbfSource(fName);
    const QString contacts = source->tableName(QStringLiteral("Contact1"));
    const QString supplements = source->tableName(QStringLiteral("ContSupp"));
    const QStringList contactColumns = source->columns(contacts);
    const int contactAccount = requiredColumn(*source, contacts, QStringLiteral("ACCOUNTNO"));
    const int supplementAccount = requiredColumn(*source, supplements, QStringLiteral("ACCOUNTNO"));
    const int supplementKind = requiredColumn(*source, supplements, QStringLiteral("Contact"));
    const int supplementRef = requiredColumn(*source, supplements, QStringLiteral("CONTSUPREF"));

    // The contacts by account number, compared as the engine compares text.
    QHash<QString, QList<QVariantList>> byAccount;
    for (auto row = source->open(contacts); row->next();) {
        QVariantList values;
        for (int c = 0; c < contactColumns.size(); ++c)
            values << sourceValueText(row->value(c));
        byAccount[trimmedText(row->value(contactAccount)).toLower()].append(values);
    }

    Database target = CreateTargetDatabase(false);
    const QString path = target.path();
    try {
        QList<ColumnDef> columns;
        ColumnDef address;
        address.name = QStringLiteral("EAddress");
        columns << address;
        QStringList names{quoteIdentifier(address.name)};
        for (const QString &name : contactColumns) {
            ColumnDef column;
            column.name = name;
            columns << column;
            names << quoteIdentifier(name);
        }
        target.createTable(QStringLiteral("AddressList"), columns);
        QStringList marks;
        for (int i = 1; i <= names.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        const QString insert = QStringLiteral("INSERT INTO \"AddressList\" (") + names.join(QLatin1String(", ")) +
                               QStringLiteral(") VALUES (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        // The ContSupp record each list row came from, by the list row's key:
        // a repeated row is named by the record number GoldMine's files give it.
        QList<qint64> sourceRows;
        {
            Transaction copy(target);
            for (auto row = source->open(supplements); row->next();) {
                if (trimmedText(row->value(supplementKind))
                        .compare(QLatin1String("E-mail Address"), Qt::CaseInsensitive))
                    continue;
                const QList<QVariantList> owners =
                    byAccount.value(trimmedText(row->value(supplementAccount)).toLower());
                // The join leaves out an address of no contact: the summary names it.
                if (owners.isEmpty())
                    outcome.rows.withoutContact.add(row->sourceRow());
                const QVariant ref = row->value(supplementRef);
                const QString emailAddress = ref.isValid() ? mailboxAddress(sourceValueText(ref)) : QString();
                for (const QVariantList &contact : owners) {
                    QVariantList values{ref.isValid() ? QVariant(emailAddress) : QVariant()};
                    values += contact;
                    target.execute(insert, values);
                    sourceRows << row->sourceRow();
                }
            }
            copy.commit();
        }
        outcome.rows.read = sourceRows.size() + outcome.rows.withoutContact.rows();
        // A mailbox that several rows share, in any of its forms, keeps its first row.
        for (const qint64 repeat : LaterRepeatedMailboxRows(target))
            outcome.rows.repeated.add(sourceRows.at(repeat - 1));
        DeleteRepeatedMailboxes(target);
        SaveNullEntries(target, criterion, outcome, cancelled);
        outcome.rows.listed = target.scalar(QStringLiteral("SELECT COUNT(*) FROM \"AddressList\"")).toLongLong();
    } catch (...) {
        // A list that could not be completed is not left behind.
        target.close();
        Database::removeFile(path);
        throw;
    }
    target.close();
    return path;
}

} // namespace ListEngine
