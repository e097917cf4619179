#include "listfiles.h"

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

void makeList(const QString &path, const QStringList &columns, const QList<QStringList> &rows)
{
    Database db = Database::create(path);
    QList<ColumnDef> defs;
    for (const QString &name : columns) {
        ColumnDef def;
        def.name = name;
        def.required = name == QLatin1String("EAddress");
        def.allowZeroLength = name != QLatin1String("EAddress");
        defs << def;
    }
    db.createTable(QStringLiteral("AddressList"), defs, QStringLiteral("MyPrKey"), {QStringLiteral("EAddress")});
    QStringList names;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << quoteIdentifier(columns[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    for (const QStringList &row : rows) {
        QVariantList values;
        for (const QString &v : row)
            values << (v == kNull ? QVariant() : QVariant(v));
        db.execute(QStringLiteral("INSERT INTO \"AddressList\" (") + names.join(", ") + QStringLiteral(") VALUES (") +
                       marks.join(", ") + ")",
                   values);
    }
    db.close();
}

QStringList readColumns(const QString &path, const QString &table)
{
    Database db = Database::open(path);
    return db.tableDef(table).columnNames();
}

QStringList readRows(const QString &path, const QString &orderBy, const QString &table)
{
    Database db = Database::open(path);
    QStringList out;
    Recordset rows = db.openRecordset(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) +
                                      (orderBy.isEmpty() ? QStringLiteral(" ORDER BY rowid") : " ORDER BY " + orderBy));
    for (; !rows.eof(); rows.moveNext()) {
        QStringList values;
        for (int i = 0; i < rows.fieldNames().size(); ++i) {
            const QVariant v = rows.value(i);
            values << (v.isValid() ? v.toString() : kNull);
        }
        out << values.join('|');
    }
    return out;
}
