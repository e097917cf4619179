#include "listdb/importtypes.h"

#include "listdb/templistnames.h"

#include <array>

namespace {

struct TypeRow
{
    const char *key;
    const char *filter;
    const char *connect;
};

constexpr std::array<TypeRow, ImportSourceTypeCount> kTypes{{
    {"DBACCESS", "Access MDBs (*.mdb)|*.mdb", "Access"},
    {"DBACT4", "ACT-4 Files (*.dbf)|*.dbf", "Dbase 5.0;"},
    {"DBBTRIEVE", "Btrieve DBs (FILE.DDF)|FILE.DDF", "Btrieve;"},
    {"DBDBASE3", "Dbase-III (*.dbf)|*.dbf", "Dbase III;"},
    {"DBDBASE4", "Dbase-IV (*.dbf)|*.dbf", "Dbase IV;"},
    {"DBDBASE5", "Dbase-5.0 (*.dbf)|*.dbf", "Dbase 5.0;"},
    {"DBEXCEL5", "Excel Files (*.xls)|*.xls", "Excel 8.0;"},
    {"DBFOX2", "FoxPro-2.0 Files (*.dbf)|*.dbf", "FoxPro 2.0;"},
    {"DBFOX25", "FoxPro-2.5 Files (dbf)|*.dbf", "FoxPro 2.5;"},
    {"DBFOX26", "FoxPro-2.6 Files (*.dbf)|*.dbf", "FoxPro 2.6;"},
    {"DBFOX30", "FoxPro-3.0 Files (*.dbf)|*.dbf", "FoxPro 3.0;"},
    {"DBGOLD", "Goldmine Files (*.dbf)|*.dbf", "Dbase 5.0;"},
    {"DBPARADOX3", "Paradox-3 Files (*.db)|*.db", "Paradox 3.X;"},
    {"DBPARADOX4", "Paradox-4 Files (*.db)|*.db", "Paradox 4.X;"},
    {"DBPARADOX5", "Paradox-5 Files (*.db)|*.db", "Paradox 5.X;"},
    {"DBTEXTFILE", "Text Files (*.txt,*.csv)|*.txt;*.csv", "Text;"},
}};

const std::array<ImportTypeInfo, ImportSourceTypeCount> &typeTable()
{
    static const auto table = [] {
        std::array<ImportTypeInfo, ImportSourceTypeCount> t;
        for (int code = 0; code < ImportSourceTypeCount; ++code)
            t[code] = {QString::fromLatin1(kTypes[code].filter), QString::fromLatin1(kTypes[code].connect)};
        return t;
    }();
    return table;
}

bool validCode(int code)
{
    return code >= 0 && code < ImportSourceTypeCount;
}

} // namespace

QString ImportTypeInfo::displayText() const
{
    const qsizetype blank = filterText.indexOf(QLatin1Char(' '));
    return blank < 0 ? filterText : filterText.left(blank + 1);
}

QString ImportTypeInfo::filePattern() const
{
    const qsizetype bar = filterText.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : filterText.mid(bar + 1);
}

void InitImportTypes()
{
    typeTable();
    ClearTempListFolder();
}

const ImportTypeInfo &ImportType(int code)
{
    static const ImportTypeInfo none;
    return validCode(code) ? typeTable()[code] : none;
}

QString ImportTypeName(int code)
{
    return validCode(code) ? QString::fromLatin1(kTypes[code].key) : QStringLiteral("UNKNOWN");
}

bool IsFolderImportType(int code)
{
    const QString filter = QString::fromLatin1(validCode(code) ? kTypes[code].filter : "");
    return (filter.contains(QLatin1String("*.dbf")) && code != DBACT4) || filter.contains(QLatin1String("*.txt")) ||
           filter.contains(QLatin1String("*.csv"));
}

bool IsOneStepImportType(int code)
{
    return code == DBACT4 || code == DBGOLD;
}
