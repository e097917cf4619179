/*
 * Stores a row as parallel lists of column names and values, looked up by a linear name scan that
 * ignores case. value gives a null QVariant for a missing column, while field raises the
 * item-not-found error instead. GetFieldText and recordOf build on these two.
 */
#include "engine/fieldrecord.h"

#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

void FieldRecord::append(const QString &name, const QVariant &value)
{
    m_names.append(name);
    m_values.append(value);
}

qsizetype FieldRecord::indexOf(const QString &name) const
{
    // The first match wins, so a duplicate name hides any later column of the same name.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant FieldRecord::value(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QVariant() : m_values.at(i);
}

QVariant FieldRecord::field(const QString &name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        raiseError(JetErr::ItemNotFound, QStringLiteral("Item not found in this collection."), QStringLiteral("DAO.Fields"));
    return m_values.at(i);
}

QString GetFieldText(const FieldRecord &record, const QString &name)
{
    const QVariant v = record.value(name);
    return v.isNull() ? QString() : v.toString();
}

FieldRecord recordOf(const DbRow &row)
{
    FieldRecord record;
    for (qsizetype i = 0; i < row.names.size(); ++i)
        record.append(row.names.at(i), row.values.at(i));
    return record;
}
