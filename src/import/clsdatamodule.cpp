#include "import/clsdatamodule.h"

#include "listdb/listdatabase.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

const QString ListTable = QStringLiteral("AddressList");
const QString SourceAlias = QStringLiteral("mappedsource");

QStringList nonEmpty(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names)
        if (!name.isEmpty())
            kept << name;
    return kept;
}

// Columns are named through the table, so one the source lacks is an error
// and never read as a text constant.
QString selectFromSource(const QStringList &columns, const QString &table)
{
    QStringList qualified;
    for (const QString &column : columns)
        qualified << QStringLiteral("src.") + quoteIdentifier(column);
    return QStringLiteral("SELECT ") + qualified.join(QLatin1String(", ")) + QStringLiteral(" FROM ") +
           quoteIdentifier(SourceAlias) + QLatin1Char('.') + quoteIdentifier(table) + QStringLiteral(" AS src");
}

} // namespace

bool clsDataModule::CreateList(const QStringList &sSelFields, const FieldMap &sMapFields, const QString &sDBSource,
                               const QString &sTableSource, QString &sNewDB)
{
    const QString newDB = ListEngine::CreateBlankDatabase();
    const QStringList selected = nonEmpty(sSelFields);
    if (selected.isEmpty())
        MsgBox(QStringLiteral("Could not Validate Selected Fields"));
    const QStringList mapped = BuildMappedFieldList(selected, sMapFields);
    if (!AddMissingColumns(mapped, newDB))
        MsgBox(QStringLiteral("Could Not Validate Field Addition"));
    if (selected.isEmpty())
        return false;
    try {
        Database db = Database::open(newDB);
        // The source is reached by its path as a bound value, never as SQL text.
        db.attach(sDBSource, SourceAlias);
        db.appendRows(ListTable, mapped, selectFromSource(selected, sTableSource));
        db.detach(SourceAlias);
        db.close();
    } catch (const VbError &) {
        return false;
    }
    sNewDB = newDB;
    return true;
}

QStringList clsDataModule::BuildMappedFieldList(const QStringList &selected, const FieldMap &map)
{
    QStringList mapped;
    for (const QString &name : selected)
        mapped << GetMappedFieldName(name, map);
    return mapped;
}

QString clsDataModule::GetMappedFieldName(const QString &name, const FieldMap &map)
{
    for (const FieldMapping &pair : map)
        if (!pair.target.isEmpty() && pair.source.compare(name, Qt::CaseInsensitive) == 0)
            return pair.target;
    return name;
}

bool clsDataModule::AddMissingColumns(const QStringList &mapped, const QString &newDB)
{
    try {
        Database db = Database::open(newDB);
        for (const QString &column : mapped) {
            // A column the list has already (3380) stays as it is; so does one
            // that cannot be added, whose copy then fails.
            try {
                db.addColumn(ListTable, ColumnDef(column));
            } catch (const VbError &) {
            }
        }
        db.close();
    } catch (const VbError &) {
        return false;
    }
    return true;
}
