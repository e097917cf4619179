/*
 * Supplies the shared machinery behind import sources: SourceDatabase's default row counting,
 * column caching, name lookups and value text, plus FileTableSource, which turns a folder or a
 * single file into tables that are each backed by one file. FileTableSource maps lower-cased table
 * names to paths when it is built. It loads each table file through its loader only on first use
 * and caches it, so columns, cursors, counts and missing parts all read the same loaded object.
 * openImportSource picks the driver by source type number, and a progress callback that returns
 * false cancels by raising.
 */
#include "listdb/sourcedriver.h"

#include "listdb/listrules.h"
#include "listdb/sourcefiles.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

qint64 SourceDatabase::rowCount(const QString &table, const RowProgress &progress) const
{
    return countRows(table, progress);
}

// Walks a fresh cursor through every row and reports progress every RowProgressEvery rows;
// FileTableSource overrides this to ask the loaded file instead.
qint64 SourceDatabase::countRows(const QString &table, const RowProgress &progress) const
{
    qint64 rows = 0;
    for (auto cursor = open(table); cursor->next();) {
        if (++rows % RowProgressEvery == 0)
            tellRowProgress(progress, rows);
    }
    return rows;
}

// A null callback is never called; one that returns false cancels the whole operation by raising
// OperationCanceled.
void tellRowProgress(const RowProgress &progress, qint64 rows)
{
    if (progress && !progress(rows))
        raiseJetError(JetErr::OperationCanceled);
}

// Keeps the Named smallest row numbers, sorted. upper_bound gives the insertion point; a row goes
// in when that point is before the end or the list is not full, and the largest is dropped once
// there are more than Named. Example with Named 3 and {2,5,9}: adding 4 gives {2,4,5,9}, then
// {2,4,5}; adding 12 after that is skipped. The row and value totals always grow.
void RowTally::add(qint64 row, qint64 values)
{
    // The first rows by number are named, in whatever order they come.
    const auto at = std::upper_bound(m_named.begin(), m_named.end(), row);
    if (at != m_named.end() || m_named.size() < Named) {
        m_named.insert(at, row);
        if (m_named.size() > Named)
            m_named.removeLast();
    }
    ++m_rows;
    m_values += values;
}

QString RowTally::rowsText() const
{
    QStringList numbers;
    for (const qint64 row : m_named)
        numbers << QString::number(row);
    QString text = (m_rows == 1 ? QStringLiteral("row ") : QStringLiteral("rows ")) + numbers.join(QLatin1String(", "));
    // Rows counted beyond those named are summed, as in "rows 3, 8 and 2 more".
    if (m_rows > m_named.size())
        text += QStringLiteral(" and %1 more").arg(m_rows - m_named.size());
    return text;
}

// Each name is copied character by character into a new QString, so the result shares no storage
// with the input.
QStringList ownedNames(const QStringList &names)
{
    QStringList owned;
    owned.reserve(names.size());
    for (const QString &name : names)
        owned << QString(name.constData(), name.size());
    return owned;
}

QStringList SourceDatabase::columns(const QString &table, const RowProgress &progress) const
{
    // Names are worked out once per exact table string, so spellings that differ only in case are
    // cached apart. ImportColumnNames reports its name-by-name progress to the same callback.
    auto found = m_columns.constFind(table);
    if (found == m_columns.constEnd())
        found = m_columns.insert(table, ImportColumnNames(sourceColumns(table, progress),
                                                          [&](qint64 names) { tellRowProgress(progress, names); }));
    return found.value();
}

std::optional<MissingPart> SourceDatabase::missingPart(const QString &) const
{
    return std::nullopt;
}

std::optional<qint64> SourceDatabase::countedRows(const QString &) const
{
    return std::nullopt;
}

// Matches without regard to case and returns the stored spelling; no match raises TableNotFound
// instead of returning empty.
QString SourceDatabase::tableName(const QString &table) const
{
    for (const SourceTable &t : tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t.name;
    }
    raiseJetError(JetErr::TableNotFound, table);
}

// Returns -1 when no column matches; firstValue turns that into ItemNotFound.
int SourceDatabase::columnIndex(const QString &table, const QString &column) const
{
    const QStringList names = columns(table);
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant SourceDatabase::firstValue(const QString &table, const QString &column) const
{
    const int index = columnIndex(table, column);
    if (index < 0)
        raiseJetError(JetErr::ItemNotFound);
    auto cursor = open(table);
    // An empty table gives a null value, not an error.
    return cursor->next() ? cursor->value(index) : QVariant();
}

QString sourceValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole numbers below 1e15 in magnitude print without a decimal point, so 42.0 gives "42".
        // Within that bound the qint64 cast is exact. Other values use 15 significant digits.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight prints as its date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return decodeUtf8OrWindows1252(value.toByteArray());
    default:
        return value.toString();
    }
}

// With keepExtension the dot becomes '#', so "x.csv" gives "x#csv". Otherwise only the last suffix
// goes, so "a.b.dbf" gives "a.b".
QString tableNameOfFile(const QString &fileName, bool keepExtension)
{
    const QFileInfo info(fileName);
    if (keepExtension)
        return info.fileName().replace(QLatin1Char('.'), QLatin1Char('#'));
    return info.completeBaseName();
}

FileTableSource::FileTableSource(const QString &path, const QStringList &suffixes, bool keepExtension, Loader loader)
    : m_path(path)
    , m_loader(std::move(loader))
{
    const QFileInfo info(path);
    QStringList files;
    // A folder yields every readable file that matches a suffix, sorted by name without regard to
    // case; table keys are lower-cased so lookups ignore case.
    if (info.isDir()) {
        QStringList patterns;
        for (const QString &suffix : suffixes)
            patterns << QStringLiteral("*.") + suffix;
        QDir dir(path);
        dir.setNameFilters(patterns);
        dir.setFilter(QDir::Files | QDir::Readable);
        dir.setSorting(QDir::Name | QDir::IgnoreCase);
        for (const QString &file : dir.entryList())
            files << dir.filePath(file);
    } else if (info.isFile()) {
        files << info.absoluteFilePath();
    } else {
        raiseJetError(JetErr::NotValidPath, path);
    }
    for (const QString &file : files) {
        const QString table = tableNameOfFile(file, keepExtension);
        m_tableNames << table;
        m_files.insert(table.toLower(), file);
    }
    // A single file is loaded at once, so a file in a format the loader rejects raises here, not
    // at first use.
    if (info.isFile())
        load(m_tableNames.first());
}

QList<SourceTable> FileTableSource::tables() const
{
    QList<SourceTable> list;
    for (const QString &name : m_tableNames)
        list.append({name, false});
    return list;
}

std::shared_ptr<SourceTableFile> FileTableSource::load(const QString &table, const RowProgress &progress) const
{
    // Tries the lower-cased name first, then the name with dots turned to '#', and finally
    // tableName's stored spelling, which raises TableNotFound when nothing matches.
    QString key = table.toLower();
    // The engine also took a text table by its file name ("x.csv" for "x#csv").
    if (!m_files.contains(key))
        key.replace(QLatin1Char('.'), QLatin1Char('#'));
    if (!m_files.contains(key))
        key = tableName(table).toLower();
    auto found = m_loaded.constFind(key);
    if (found != m_loaded.constEnd())
        return found.value();
    // The loaded file is cached under the resolved key, so progress is reported only during the
    // first load.
    auto file = m_loader(m_files.value(key), progress);
    m_loaded.insert(key, file);
    return file;
}

QStringList FileTableSource::sourceColumns(const QString &table, const RowProgress &progress) const
{
    return load(table, progress)->columns();
}

std::unique_ptr<SourceCursor> FileTableSource::open(const QString &table) const
{
    auto file = load(table);
    // The cursor is handed the file's own shared pointer, so it can keep the file alive after the
    // source lets it go.
    return file->open(file);
}

qint64 FileTableSource::countRows(const QString &table, const RowProgress &progress) const
{
    return load(table)->rowCount(progress);
}

std::optional<MissingPart> FileTableSource::missingPart(const QString &table) const
{
    return load(table)->missingPart();
}

std::optional<qint64> FileTableSource::countedRows(const QString &table) const
{
    return load(table)->countedRows();
}

std::unique_ptr<SourceDatabase> openBtrieveSource(const QString &path)
{
    raiseJetError(JetErr::NotADatabase, path);
}

// Types 1, 3 to 5 and 7 to 11 all go to the dBASE driver. Type 2 always raises NotADatabase, and
// any number not listed raises Not Supported.
std::unique_ptr<SourceDatabase> openImportSource(int sourceType, const QString &path)
{
    switch (sourceType) {
    case 0:
        return openAccessSource(path);
    case 2:
        return openBtrieveSource(path);
    case 6:
        return openExcelSource(path);
    case 12:
    case 13:
    case 14:
        return openParadoxSource(path);
    case 15:
        return openTextSource(path);
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return openDbfSource(path);
    default:
        raiseError(VbErr::InvalidProcedureCall, QStringLiteral("Not Supported"));
    }
}
