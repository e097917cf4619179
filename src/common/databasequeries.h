#pragma once

#include <QString>

// A small query that opens a database file by its path, asks one thing and
// closes it again. Names are quoted identifiers.

// The number of rows whose column is not Null; -1 on any failure.
qint32 CountRecords(const QString &database, const QString &table, const QString &column);
