#include "platform/db/recordset.h"

#include "platform/db/dbconnection.h"
#include "platform/db/jeterrors.h"
#include "platform/db/storedtext.h"
#include "platform/db/tabledef.h"
#include "platform/vberror.h"

#include <QRegularExpression>

#include <sqlite3.h>

struct Recordset::Private
{
    std::shared_ptr<DbConnection> connection;
    QStringList names;
    QHash<QString, int> indexByName; // lower-case name -> field
    QList<int> types;                // Jet type per field, 0 for an expression
    // Where the rows come from when the set is updatable: "schema"."table",
    // and each field's column there.
    QString source;
    QStringList originColumns;
    QList<QVariantList> rows;
    QList<qint64> rowids;
    int position = 0;
    bool editing = false;
    QVariantList buffer;
    QList<bool> changed;

    bool updatable() const { return !source.isEmpty(); }
    QVariantList readRow(qint64 rowid) const;
};

namespace {

// A set can write back when all its fields come straight from one table and
// the statement has one row per table row.
bool selectsRowsOfOneTable(const QString &sql)
{
    static const QRegularExpression grouping(QStringLiteral("\\b(GROUP\\s+BY|UNION|INTERSECT|EXCEPT|DISTINCT)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !grouping.match(sql).hasMatch();
}

QString originOf(sqlite3_stmt *stmt, int column, QString *origin)
{
    const char *schema = sqlite3_column_database_name(stmt, column);
    const char *table = sqlite3_column_table_name(stmt, column);
    const char *name = sqlite3_column_origin_name(stmt, column);
    if (!schema || !table || !name)
        return {};
    *origin = storedText(name);
    return quoteIdentifier(storedText(schema)) + u'.' + quoteIdentifier(storedText(table));
}

// The one table all fields come from, with their columns there; empty when
// the fields come from several tables or from expressions.
QString singleSource(sqlite3_stmt *stmt, QStringList *origins)
{
    QString source;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        QString origin;
        const QString table = originOf(stmt, i, &origin);
        if (table.isEmpty() || (!source.isEmpty() && table != source))
            return {};
        source = table;
        *origins << origin;
    }
    return source;
}

} // namespace

QVariantList Recordset::Private::readRow(qint64 rowid) const
{
    QStringList columns;
    for (const QString &origin : originColumns)
        columns << quoteIdentifier(origin);
    Statement statement(
        *connection,
        QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?1").arg(columns.join(QLatin1String(", ")), source));
    statement.bind({rowid});
    QVariantList row;
    if (statement.step()) {
        for (int i = 0; i < types.size(); ++i)
            row << statement.value(i, types.at(i));
    }
    return row;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

Recordset Recordset::open(const std::shared_ptr<DbConnection> &connection, const QString &sql,
                          const QVariantList &params, RecordsetOption option)
{
    Recordset set;
    set.d = std::make_unique<Private>();
    Private &d = *set.d;
    d.connection = connection;

    Statement statement(*connection, sql, option, Statement::Reuse::Fresh);
    statement.bind(params);
    for (int i = 0; i < statement.columnCount(); ++i) {
        d.names << statement.columnName(i);
        d.indexByName.insert(d.names.last().toLower(), i);
        d.types << statement.columnType(i);
    }

    // An updatable set reads each row's rowid beside its fields.
    std::unique_ptr<Statement> withRowid;
    if (selectsRowsOfOneTable(sql)) {
        QStringList origins;
        const QString source = singleSource(statement.get(), &origins);
        if (!source.isEmpty()) {
            static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"),
                                                   QRegularExpression::CaseInsensitiveOption);
            QString rowidSql = sql;
            rowidSql.replace(select, QStringLiteral("SELECT _rowid_, "));
            try {
                withRowid = std::make_unique<Statement>(*connection, rowidSql, option, Statement::Reuse::Fresh);
                withRowid->bind(params);
                d.source = source;
                d.originColumns = origins;
            } catch (const VbError &) {
                withRowid.reset(); // joins and views stay read-only
            }
        }
    }
    if (withRowid) {
        while (withRowid->step()) {
            d.rowids << sqlite3_column_int64(withRowid->get(), 0);
            QVariantList row;
            row.reserve(d.types.size());
            for (int i = 0; i < d.types.size(); ++i)
                row << withRowid->value(i + 1, d.types.at(i));
            d.rows << row;
        }
    } else {
        while (statement.step()) {
            QVariantList row;
            row.reserve(d.types.size());
            for (int i = 0; i < d.types.size(); ++i)
                row << statement.value(i, d.types.at(i));
            d.rows << row;
        }
    }
    return set;
}

Recordset::Private &Recordset::p() const
{
    if (!d)
        raiseJetError(JetErr::ObjectInvalid);
    return *d;
}

bool Recordset::eof() const
{
    const Private &d = p();
    return d.position >= d.rows.size();
}

int Recordset::recordCount() const
{
    return int(p().rows.size());
}

void Recordset::moveNext()
{
    Private &d = p();
    if (eof())
        raiseJetError(JetErr::NoCurrentRecord);
    d.editing = false;
    ++d.position;
}

QStringList Recordset::fieldNames() const
{
    return p().names;
}

bool Recordset::hasField(const QString &name) const
{
    return p().indexByName.contains(name.toLower());
}

int Recordset::fieldIndex(const QString &name) const
{
    const int index = p().indexByName.value(name.toLower(), -1);
    if (index < 0)
        raiseJetError(JetErr::ItemNotFound);
    return index;
}

void Recordset::requireCurrent() const
{
    if (eof())
        raiseJetError(JetErr::NoCurrentRecord);
}

QVariant Recordset::value(const QString &name) const
{
    return value(fieldIndex(name));
}

QVariant Recordset::value(int index) const
{
    const Private &d = p();
    if (index < 0 || index >= d.names.size())
        raiseJetError(JetErr::ItemNotFound);
    if (d.editing)
        return d.buffer.at(index);
    requireCurrent();
    return d.rows.at(d.position).at(index);
}

void Recordset::edit()
{
    Private &d = p();
    d.connection->live();
    if (!d.updatable())
        raiseJetError(JetErr::ReadOnly);
    requireCurrent();
    d.editing = true;
    d.buffer = d.rows.at(d.position);
    d.changed = QList<bool>(d.names.size(), false);
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    Private &d = p();
    const int index = fieldIndex(name);
    if (!d.editing)
        raiseJetError(JetErr::UpdateWithoutEdit);
    d.buffer[index] = storedValue(value, d.types.at(index));
    d.changed[index] = true;
}

void Recordset::update()
{
    Private &d = p();
    if (!d.editing)
        raiseJetError(JetErr::UpdateWithoutEdit);
    d.connection->live();
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < d.names.size(); ++i) {
        if (d.changed.at(i)) {
            values << d.buffer.at(i);
            assignments << QStringLiteral("%1 = ?%2").arg(quoteIdentifier(d.originColumns.at(i))).arg(values.size());
        }
    }
    if (!assignments.isEmpty()) {
        Statement statement(*d.connection, QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?%3")
                                               .arg(d.source, assignments.join(QLatin1String(", ")))
                                               .arg(values.size() + 1));
        const qint64 rowid = d.rowids.at(d.position);
        statement.bind(values << rowid);
        statement.run();
        d.rows[d.position] = d.readRow(rowid);
    }
    d.editing = false;
}

void Recordset::close()
{
    d.reset();
}
