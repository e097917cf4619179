#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The read-only view of a source table, `frmTableView`.
struct TableViewData
{
    QString caption; // database name " | " table " (Read Only)"
    QStringList columns;
    QList<QStringList> rows;
};

// Reads the table of the source `dbn` (opened as an import source of that
// type; a final "/" is dropped) for the view; raises VbError when it cannot.
TableViewData ReadTableView(const QString &dbn, const QString &tbln, int sourceType);

// ShowTable: a new modal view window per call, shown through the prompt
// seam (window "frmTableView"). A table without rows says "There are no
// records to display" and shows no window; a table that cannot be read says
// why.
void ShowTable(const QString &dbn, const QString &tbln, int sourceType);
