#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One pairing of the field map: the source column that fills a column of
// the new list under another name (one of EAddress, Title, FirstName or
// LastName as a rule).
struct FieldMapping
{
    QString source;
    QString target;
};
using FieldMap = QList<FieldMapping>;

// Turns the rows of one table of a database file into a new list: a blank
// temporary list database gets a column for every selected column it lacks,
// then all rows of the source table are copied in one statement; a row whose
// address the list holds already is left out. Holds no state between calls.
class clsDataModule
{
  public:
    // sSelFields: the source columns to copy, in order (empty names skipped);
    // sMapFields: renames selected columns (empty: each keeps its name).
    // True when the rows were copied (also from an empty table); sNewDB is
    // then the new list's path. The new file is made first and stays in the
    // temp folder whatever happens after.
    bool CreateList(const QStringList &sSelFields, const FieldMap &sMapFields, const QString &sDBSource,
                    const QString &sTableSource, QString &sNewDB);

  private:
    static QStringList BuildMappedFieldList(const QStringList &selected, const FieldMap &map);
    static QString GetMappedFieldName(const QString &name, const FieldMap &map);
    static bool AddMissingColumns(const QStringList &mapped, const QString &newDB);
};
