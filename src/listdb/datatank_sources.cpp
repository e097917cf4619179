// The list engine's access to import sources: opening a source by its type
// and the accessors with which the import wizard lists and samples it.

#include "listdb/datatank.h"

#include "listdb/importtypes.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

namespace {

// The text SourceConnect keeps for a type (two differ from the open's text).
QString sourceConnectText(int code)
{
    if (code == DBACCESS)
        return QStringLiteral("Access;");
    if (code == DBFOX25)
        return QStringLiteral("Foxpro 2.5;");
    return ImportType(code).connectString;
}

[[noreturn]] void itemNotFound()
{
    raiseJetError(JetErr::ItemNotFound);
}

} // namespace

std::unique_ptr<SourceDatabase> DataTank::openSource(QString &Filename, QString folder, ListMessages &messages)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const int code = SourceType;
    if (code < 0 || code >= ImportSourceTypeCount) {
        messages << ListMessage{QStringLiteral("Not Supported"), vbOKOnly, QStringLiteral("Plenvox Error")};
        return nullptr;
    }
    const QString connect = ImportType(code).connectString;
    SourceConnect = sourceConnectText(code);
    if (code == DBACT4 || code == DBGOLD || code == DBTEXTFILE)
        Filename.clear();
    // dBASE 5 opens the folder whatever file was picked.
    const bool wholeFolder = Filename.isEmpty() || code == DBDBASE5;
    const QString path = wholeFolder ? folder : folder + QLatin1Char('/') + Filename;
    try {
        return openImportSource(code, path);
    } catch (const VbError &e) {
        if (e.number() == JetErr::NotADatabase || e.number() == JetErr::NotExpectedFormat ||
            e.number() == JetErr::NotValidPath)
            messages << ListMessage{Filename + QStringLiteral(" does not appear to be a valid ") + connect +
                                    QStringLiteral(" file.\r\nPlease select another file.")};
        else
            messages << ListMessage{QStringLiteral("Error %1 in SetupAddressData:\r\n").arg(e.number()) +
                                    e.description()};
        return nullptr;
    }
}

QString DataTank::sourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB,
                             ListMessages &messages)
{
    if (tableName.isEmpty() || FieldName.isEmpty() || !DB)
        return {};
    try {
        return sourceValueText(DB->firstValue(tableName, FieldName));
    } catch (const VbError &e) {
        if (e.number() != JetErr::CannotOpen)
            messages << ListMessage{QStringLiteral("Error %1 in SourceText: \n").arg(e.number()) + e.description()};
        return {};
    }
}

int DataTank::SourceFieldCount(const QString &list_index, const SourceDatabase *DB)
{
    if (list_index.isEmpty() || !DB)
        return 0;
    return int(DB->columns(list_index).size());
}

QString DataTank::SourceFieldName(const QString &tblidx, int fldidx, const SourceDatabase &DB)
{
    const QStringList columns = DB.columns(tblidx);
    if (fldidx < 0 || fldidx >= columns.size())
        itemNotFound();
    return columns.at(fldidx);
}

qint32 GetSourceRecordCount(const QString &sourcePath, const QString &source, const QString &,
                            const QString &sourceType)
{
    bool numeric = false;
    int code = sourceType.toInt(&numeric);
    if (!numeric || code < 0 || code >= ImportSourceTypeCount) {
        // Opened with the connect text of the source being imported.
        code = -1;
        for (int c = 0; c < ImportSourceTypeCount && code < 0; ++c) {
            if (sourceConnectText(c).compare(DataTank::instance().SourceConnect, Qt::CaseInsensitive) == 0)
                code = c;
        }
    }
    try {
        const qint64 rows = openImportSource(code, sourcePath)->rowCount(source);
        return rows > 0 ? qint32(qMin<qint64>(rows, std::numeric_limits<qint32>::max())) : -1;
    } catch (const VbError &) {
        return -1;
    }
}
