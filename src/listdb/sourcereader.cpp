// Access (Jet), Excel and Paradox files, read through the import reader: the
// C libraries for these formats do not survive every damaged file, so they run
// in a process of their own (importreaderrun.h) and this side only walks the
// tables and rows the reader streams back.

#include "listdb/importreaderrun.h"
#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/vberror.h"

#include <QFileInfo>

namespace {

using ImportReader::Frame;
using ImportReader::TableInfo;

const QString AccessKind = QStringLiteral("access");
const QString ExcelKind = QStringLiteral("excel");
const QString ParadoxKind = QStringLiteral("paradox");

QList<TableInfo> readCatalog(const QString &kind, const QString &path)
{
    ImportReaderRun run(kind, path);
    QList<TableInfo> tables;
    for (Frame frame = run.next(); frame.kind != Frame::End; frame = run.next()) {
        if (frame.kind != Frame::Table)
            raiseJetError(JetErr::NotExpectedFormat);
        tables.append(frame.table);
    }
    return tables;
}

// Rows arrive in batches; the cursor walks one batch while the reader writes
// the next.
class ReaderCursor : public SourceCursor
{
  public:
    ReaderCursor(const QString &kind, const QString &path, const QString &table, int columns)
        : m_run(kind, path, table)
        , m_columns(columns)
    {}

    bool next() override
    {
        while (++m_row >= m_rows.size()) {
            m_rows.clear();
            m_row = -1;
            const Frame frame = m_run.next();
            if (frame.kind == Frame::End)
                return false;
            if (frame.kind != Frame::Rows)
                raiseJetError(JetErr::NotExpectedFormat);
            m_rows = frame.rows;
            m_numbers = frame.rowNumbers;
        }
        ++m_rowsRead;
        return true;
    }

    qint64 sourceRow() const override
    {
        return m_row >= 0 && m_row < m_numbers.size() ? m_numbers.at(m_row) : m_rowsRead;
    }

    QVariant value(int column) const override
    {
        if (m_row < 0 || m_row >= m_rows.size())
            raiseJetError(JetErr::NoCurrentRecord);
        if (column < 0 || column >= m_columns)
            raiseJetError(JetErr::ItemNotFound);
        return m_rows.at(m_row).value(column);
    }

  private:
    ImportReaderRun m_run;
    int m_columns;
    QList<QVariantList> m_rows;
    QList<qint64> m_numbers; // the rows' own numbers, where the file has them
    qsizetype m_row = -1;
    qint64 m_rowsRead = 0;
};

// A file of several tables (an Access database, an Excel workbook).
class ReaderSource : public SourceDatabase
{
  public:
    ReaderSource(const QString &kind, const QString &path)
        : m_kind(kind)
        , m_path(path)
        , m_tables(readCatalog(kind, path))
    {}

    QString name() const override { return m_path; }
    QList<SourceTable> tables() const override
    {
        QList<SourceTable> list;
        for (const TableInfo &t : m_tables)
            list.append({t.name, t.system});
        return list;
    }
    std::unique_ptr<SourceCursor> open(const QString &table) const override
    {
        const TableInfo &t = info(table);
        return std::make_unique<ReaderCursor>(m_kind, m_path, t.name, int(t.columns.size()));
    }

  protected:
    qint64 countRows(const QString &table, const RowProgress &) const override { return info(table).rows; }
    std::optional<qint64> countedRows(const QString &table) const override { return info(table).rows; }
    QStringList sourceColumns(const QString &table, const RowProgress &) const override { return info(table).columns; }

  private:
    const TableInfo &info(const QString &table) const
    {
        for (const TableInfo &t : m_tables) {
            if (t.name.compare(table, Qt::CaseInsensitive) == 0)
                return t;
        }
        raiseJetError(JetErr::TableNotFound, table);
    }

    QString m_kind;
    QString m_path;
    QList<TableInfo> m_tables;
};

// One Paradox table file of a folder source.
class ParadoxTableFile : public SourceTableFile
{
  public:
    explicit ParadoxTableFile(const QString &path)
        : m_path(path)
    {
        const QList<TableInfo> tables = readCatalog(ParadoxKind, path);
        if (tables.size() != 1)
            raiseJetError(JetErr::NotExpectedFormat);
        m_table = tables.first();
    }

    QStringList columns() const override { return m_table.columns; }
    qint64 rowCount(const RowProgress &) const override { return m_table.rows; }
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile>) const override
    {
        return std::make_unique<ReaderCursor>(ParadoxKind, m_path, m_table.name, int(m_table.columns.size()));
    }

  private:
    QString m_path;
    TableInfo m_table;
};

} // namespace

std::unique_ptr<SourceDatabase> openJetSource(const QString &path)
{
    return std::make_unique<ReaderSource>(AccessKind, path);
}

std::unique_ptr<SourceDatabase> openExcelSource(const QString &path)
{
    if (!QFileInfo(path).isFile())
        raiseJetError(JetErr::FileNotFound, path);
    return std::make_unique<ReaderSource>(ExcelKind, path);
}

std::unique_ptr<SourceDatabase> openParadoxSource(const QString &path)
{
    return std::make_unique<FileTableSource>(
        path, QStringList{QStringLiteral("db")}, false,
        [](const QString &file, const RowProgress &) { return std::make_shared<ParadoxTableFile>(file); });
}
