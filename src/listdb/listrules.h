#pragma once

#include "listdb/importfieldnames.h"

#include <QString>
#include <QStringList>

#include <functional>

// Rules of the list engine that need no database: the standard columns, the
// field map of an import, the rewrite of the import wizard's criterion, the
// union of two lists' columns and the file-name helpers.

// The eight standard column names in the order the field map fills them.
const QStringList &StandardColumnNames();
// One of the eight standard column names, in any letter case.
bool IsSystemColumn(const QString &column);

// A source's column names as a list can hold them: each trimmed, its square
// brackets (which would end a bracketed name in a criterion) made round, an
// empty one named after its position ("F3"), and each unique without regard
// to case, a repeat taking the first free number ("Phone", "Phone_2").
// `walked`, when given, hears now and then, with the number of names, that
// the work goes on (megabytes of names take seconds); it may raise to stop it.
QStringList ImportColumnNames(const QStringList &names, const std::function<void(qint64 names)> &walked = {});

// Where each chosen source column goes: parallel lists of target and source
// names. An empty source fills its target with the empty text. Targets are
// unique without regard to case, so no two sources share a column.
struct FieldMap
{
    QStringList targets;
    QStringList sources;

    // The targets that are not standard columns, in map order.
    QStringList extraColumns() const;
    // The target that received a source column, empty when none did.
    QString targetOf(const QString &source) const;
};

FieldMap BuildFieldMap(const QStringList &sourceColumns, const ImportFieldNames &fields);

// Rewrites the criteria builder's text ("[Contacts].[Email] = ...") for the
// new list ("AddressList.EAddress = ..."): every [table].[column] pair outside
// quoted literals, the column mapped as the import mapped it. False (and the
// text unchanged) when the bracketed names do not come in pairs.
bool TranslateWizardFilter(QString &criterion, const FieldMap &map);

// The column names of the union of two lists' AddressList tables, a's
// first; names holding "MSys" are left out, and a name of b is left out when
// a has it in any letter case. The list operations pass the second list as a.
QStringList BuildUnionColumnList(const QStringList &a, const QStringList &b);

// The name without its last extension; empty text when it has no ".".
QString StripExtension(const QString &name);
// The file name of a path without folder and extension; empty text when the
// path has no ".".
QString BaseFileName(const QString &path);

// The import wizard's field list: each name followed by ","; a name that
// holds a comma or a square bracket, or is empty, is put between "[" and "]"
// with each "]" in it doubled, so that every name comes through as it is.
QString JoinFieldList(const QStringList &names);
// Splits such a list (its trailing "," dropped) at the commas outside
// brackets; a bracketed piece loses its brackets and its doubled "]" stands
// for one. "" gives one empty field.
QStringList SplitFieldList(const QString &list);
