#include "platform/db/tabledef.h"

#include "platform/db/jeterrors.h"

#include <QRegularExpression>

int TableDef::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const ColumnDef &TableDef::column(const QString &column) const
{
    const int index = indexOf(column);
    if (index < 0)
        raiseJetError(JetErr::ItemNotFound);
    return columns.at(index);
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &column : columns)
        names << column.name;
    return names;
}

QString declaredTypeFor(int jetType, int size)
{
    switch (jetType) {
    case dbBoolean:
        return QStringLiteral("BOOLEAN");
    case dbByte:
        return QStringLiteral("TINYINT");
    case dbInteger:
        return QStringLiteral("SMALLINT");
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("REAL");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbBinary:
        return QStringLiteral("BINARY");
    case dbLongBinary:
        return QStringLiteral("BLOB");
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    }
    return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
}

int jetTypeOf(const QString &declaredType)
{
    const QString upper = declaredType.trimmed().toUpper();
    const QString word = upper.section(u'(', 0, 0).trimmed();
    static const QHash<QString, int> words = {
        {QStringLiteral("TEXT"), dbText},         {QStringLiteral("VARCHAR"), dbText},
        {QStringLiteral("CHAR"), dbText},         {QStringLiteral("NVARCHAR"), dbText},
        {QStringLiteral("LONGTEXT"), dbMemo},     {QStringLiteral("MEMO"), dbMemo},
        {QStringLiteral("CLOB"), dbMemo},         {QStringLiteral("BOOLEAN"), dbBoolean},
        {QStringLiteral("BIT"), dbBoolean},       {QStringLiteral("YESNO"), dbBoolean},
        {QStringLiteral("TINYINT"), dbByte},      {QStringLiteral("BYTE"), dbByte},
        {QStringLiteral("SMALLINT"), dbInteger},  {QStringLiteral("SHORT"), dbInteger},
        {QStringLiteral("INTEGER"), dbLong},      {QStringLiteral("INT"), dbLong},
        {QStringLiteral("LONG"), dbLong},         {QStringLiteral("COUNTER"), dbLong},
        {QStringLiteral("CURRENCY"), dbCurrency}, {QStringLiteral("MONEY"), dbCurrency},
        {QStringLiteral("REAL"), dbSingle},       {QStringLiteral("SINGLE"), dbSingle},
        {QStringLiteral("FLOAT"), dbDouble},      {QStringLiteral("DOUBLE"), dbDouble},
        {QStringLiteral("DATETIME"), dbDate},     {QStringLiteral("DATE"), dbDate},
        {QStringLiteral("TIME"), dbDate},         {QStringLiteral("TIMESTAMP"), dbDate},
        {QStringLiteral("BINARY"), dbBinary},     {QStringLiteral("VARBINARY"), dbBinary},
        {QStringLiteral("BLOB"), dbLongBinary},   {QStringLiteral("LONGBINARY"), dbLongBinary},
    };
    if (const auto it = words.constFind(word); it != words.constEnd())
        return *it;
    // Any other word: SQLite's affinity rules.
    if (upper.contains(QLatin1String("INT")))
        return dbLong;
    if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
        upper.contains(QLatin1String("TEXT")))
        return dbText;
    if (upper.isEmpty() || upper.contains(QLatin1String("BLOB")))
        return dbLongBinary;
    return dbDouble;
}

int textSizeOf(const QString &declaredType)
{
    if (jetTypeOf(declaredType) != dbText)
        return 0;
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto match = size.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 255;
}

QString columnSql(const ColumnDef &column)
{
    QString sql = quoteIdentifier(column.name) + u' ' + declaredTypeFor(column.type, column.size);
    if (!column.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
    else if (column.type == dbBoolean)
        sql += QStringLiteral(" DEFAULT 0");
    if (column.isText())
        sql += QStringLiteral(" COLLATE NOCASE");
    return sql;
}

QString quoteIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString quoteText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString parameterList(int count)
{
    QStringList places;
    for (int i = 1; i <= count; ++i)
        places << QStringLiteral("?%1").arg(i);
    return places.join(QLatin1String(", "));
}
