#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writers of small source files for the import tests.

struct DbfColumn
{
    QByteArray name;
    char type;
    int length;
    int decimals = 0;
};

// A dBASE III table (version 0x83 when it has a memo column, with a .dbt
// beside it) or, with `fox`, a FoxPro 2 table with a .fpt. Each record is
// the raw field texts; a memo column takes the memo text; `deleted` marks
// records by index.
void writeDbf(const QString &path, const QList<DbfColumn> &columns, const QList<QList<QByteArray>> &records,
              bool fox = false, quint8 codePage = 0x03, const QList<int> &deleted = {});

void writeFile(const QString &path, const QByteArray &bytes);

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << '}';
}
