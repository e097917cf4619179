#pragma once

#include <QString>

// The sixteen kinds of import source. A code is also the row of the import
// wizard's source-type list, the type its source is opened by.
enum ImportSourceType : short {
    DBACCESS = 0,
    DBACT4 = 1,
    DBBTRIEVE = 2,
    DBDBASE3 = 3,
    DBDBASE4 = 4,
    DBDBASE5 = 5,
    DBEXCEL5 = 6,
    DBFOX2 = 7,
    DBFOX25 = 8,
    DBFOX26 = 9,
    DBFOX30 = 10,
    DBGOLD = 11,
    DBPARADOX3 = 12,
    DBPARADOX4 = 13,
    DBPARADOX5 = 14,
    DBTEXTFILE = 15,
};

inline constexpr int ImportSourceTypeCount = 16;

struct ImportTypeInfo
{
    QString filterText;          // "Access MDBs (*.mdb)|*.mdb": caption "|" pattern
    QString connectString;       // the connect text the type was opened with
    QString displayText() const; // up to and including the first blank
    QString filePattern() const; // after the first "|"
};

// Fills the source-type table and clears the temporary list folder.
void InitImportTypes();
// The type's entry; an empty entry for a code outside 0 to 15.
const ImportTypeInfo &ImportType(int code);
// The settings key of a type ("DBACCESS"), "UNKNOWN" for any other value.
QString ImportTypeName(int code);
// A folder source: its database is the chosen folder, not a chosen file.
bool IsFolderImportType(int code);
// The one-step types (ACT-4 and GoldMine), imported without a field map.
bool IsOneStepImportType(int code);
