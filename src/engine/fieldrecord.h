#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct DbRow;

// One row of a table as the engine reads it: column names in table order and
// their values (a null QVariant for Null). Names match without regard to
// case, as the database engine matches them.
class FieldRecord
{
  public:
    FieldRecord() = default;

    void append(const QString &name, const QVariant &value);
    bool isEmpty() const { return m_names.isEmpty(); }
    const QStringList &names() const { return m_names; }

    // The column's value; a null QVariant when the column is missing.
    QVariant value(const QString &name) const;
    // The column's value; raises error 3265 when the column is missing.
    QVariant field(const QString &name) const;

  private:
    qsizetype indexOf(const QString &name) const;

    QStringList m_names;
    QVector<QVariant> m_values;
};

// A row the database layer read, as a record.
FieldRecord recordOf(const DbRow &row);

// Null-safe reading of a column as the merge and greeting code does it: the
// empty text for Null, for a missing column and for an empty record.
QString GetFieldText(const FieldRecord &record, const QString &name);
