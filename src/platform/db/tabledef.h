#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The Jet field type codes the code branches on.
enum JetType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3, // 16-bit
    dbLong = 4,    // 32-bit, also a counter
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// One column of a table: what a new column is made with, and what reading a
// table back reports.
struct ColumnDef
{
    ColumnDef() = default;
    ColumnDef(QString columnName, int jetType = dbText, int textSize = 255)
        : name(std::move(columnName))
        , type(jetType)
        , size(textSize)
    {}

    QString name;
    int type = dbText;
    int size = 255;              // characters, text columns only
    bool required = false;       // Null refused
    bool allowZeroLength = true; // empty text accepted (text and memo only)
    QString defaultValue;        // an SQL expression ("0", "'SENT'"); empty = none
    bool autoIncrement = false;  // a counter (dbLong)
    bool primaryKey = false;     // read back only
    QString declaredType;        // read back only: the SQLite declared type

    bool isText() const { return type == dbText || type == dbMemo; }
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QString primaryKeyName; // the constraint's name, empty when unnamed or absent
    QStringList primaryKey; // key columns in key order

    // Index of a column by name without regard to case, -1 when absent.
    int indexOf(const QString &column) const;
    bool hasColumn(const QString &column) const { return indexOf(column) >= 0; }
    // The column of that name; raises 3265 (item not found) when absent.
    const ColumnDef &column(const QString &column) const;
    QStringList columnNames() const;
};

// The SQLite declared type that stands for a Jet type ("TEXT(50)", "LONGTEXT",
// "BOOLEAN", "SMALLINT", "INTEGER", "DATETIME", ...).
QString declaredTypeFor(int jetType, int size = 255);
// The Jet type code a declared type maps back to; unknown words follow
// SQLite's affinity rules.
int jetTypeOf(const QString &declaredType);
// The text size a declared type gives ("TEXT(50)" -> 50, other text 255, else 0).
int textSizeOf(const QString &declaredType);
// A column's definition as CREATE TABLE and ADD COLUMN write it (without key).
QString columnSql(const ColumnDef &column);
// "name" with inner double quotes doubled.
QString quoteIdentifier(const QString &name);
// 'text' with inner single quotes doubled, for SQL the layer writes itself.
QString quoteText(const QString &text);
// "?1, ?2, ... ?count": the parameters of a statement.
QString parameterList(int count);
