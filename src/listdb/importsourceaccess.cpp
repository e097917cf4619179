// The import wizard's access to its source: opening a source by its type and
// the accessors with which the wizard lists and samples it.

#include "listdb/importengine.h"

#include "listdb/importtypes.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

namespace {

[[noreturn]] void itemNotFound()
{
    raiseJetError(JetErr::ItemNotFound);
}

} // namespace

namespace ListEngine {

std::unique_ptr<SourceDatabase> openSource(int sourceType, QString &Filename, QString folder, ListMessages &messages)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const int code = sourceType;
    if (code < 0 || code >= ImportSourceTypeCount) {
        messages << ListMessage{QStringLiteral("Not Supported"), vbOKOnly, QStringLiteral("Plenvox Error")};
        return nullptr;
    }
    const QString connect = ImportType(code).connectString;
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

QString sourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB, ListMessages &messages)
{
    if (tableName.isEmpty() || FieldName.isEmpty() || !DB)
        return {};
    try {
        // A value of megabytes would be laid out whole by the sample's label.
        const QString text = sourceValueText(DB->firstValue(tableName, FieldName));
        return text.left(importKeptText(text).length);
    } catch (const VbError &e) {
        if (e.number() != JetErr::CannotOpen)
            messages << ListMessage{QStringLiteral("Error %1 in SourceText: \n").arg(e.number()) + e.description()};
        return {};
    }
}

int SourceFieldCount(const QString &list_index, const SourceDatabase *DB)
{
    if (list_index.isEmpty() || !DB)
        return 0;
    return int(DB->columns(list_index).size());
}

QString SourceFieldName(const QString &tblidx, int fldidx, const SourceDatabase &DB)
{
    const QStringList columns = DB.columns(tblidx);
    if (fldidx < 0 || fldidx >= columns.size())
        itemNotFound();
    // The wizard keeps the name after the source closes.
    const QString &name = columns.at(fldidx);
    return QString(name.constData(), name.size());
}

} // namespace ListEngine

qint32 GetSourceRecordCount(const QString &sourcePath, const QString &source, const QString &,
                            const QString &sourceType)
{
    bool numeric = false;
    const int code = sourceType.toInt(&numeric);
    if (!numeric)
        return -1;
    try {
        const qint64 rows = openImportSource(code, sourcePath)->rowCount(source);
        return rows > 0 ? qint32(qMin<qint64>(rows, std::numeric_limits<qint32>::max())) : -1;
    } catch (const VbError &) {
        return -1;
    }
}
