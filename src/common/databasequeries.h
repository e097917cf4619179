#pragma once

#include <QString>

// Two small queries that open a database file by its path, ask one thing and
// close it again. Names are quoted identifiers, values bound parameters.

// True when no row of the table holds the value in the column (compared
// without regard to case). Failures reach the caller.
bool IsValueUnused(const QString &database, const QString &table, const QString &column, const QString &value);

// The number of rows whose column is not Null; -1 on any failure.
qint32 CountRecords(const QString &database, const QString &table, const QString &column);
