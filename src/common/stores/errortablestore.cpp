#include "common/stores/errortablestore.h"

#include "common/stringfunctions.h"

namespace {

// An empty text is stored as Null: the table's text columns refuse the empty
// text, and the rows read back the same either way.
QVariant stored(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void ErrorTableStore::append(const ErrorRow &row)
{
    db().execute(QStringLiteral("INSERT INTO [ErrorTable] ([ErrFunction], [ErrDescription], [ErrSQLStr], [ErrSource], "
                                "[ErrNumber]) VALUES (?, ?, ?, ?, ?)"),
                 {stored(row.ErrFunction), stored(row.ErrDescription), stored(row.ErrSQLStr), stored(row.ErrSource), row.ErrNumber});
}

QList<ErrorRow> ErrorTableStore::rows()
{
    QList<ErrorRow> rows;
    for (Recordset rs = db().openRecordset(QStringLiteral("SELECT * FROM [ErrorTable] ORDER BY [ID]")); !rs.eof();
         rs.moveNext()) {
        const auto text = [&](const char *column) { return NullToString(rs.value(QLatin1String(column))); };
        rows << ErrorRow{text("ErrFunction"), text("ErrDescription"), text("ErrSQLStr"), text("ErrSource"),
                         qint32(NullToLong(rs.value(QStringLiteral("ErrNumber"))))};
    }
    return rows;
}
