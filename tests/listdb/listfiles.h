#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Small list files for the engine's tests: an AddressList of text columns
// keyed on EAddress, and readers that show a list's columns and rows.

// Null in a row given to makeList, and how readRows shows a Null.
inline const QString kNull = QStringLiteral("<null>");

void makeList(const QString &path, const QStringList &columns, const QList<QStringList> &rows);
QStringList readColumns(const QString &path, const QString &table = QStringLiteral("AddressList"));
// Each row as its values joined by "|", in the order given (rowid when empty).
QStringList readRows(const QString &path, const QString &orderBy = {},
                     const QString &table = QStringLiteral("AddressList"));
