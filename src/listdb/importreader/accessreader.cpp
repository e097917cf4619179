// Access (Jet) files through mdbtools.

#include "platform/db/jeterrors.h"
#include "tablereader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace {

// Size of the buffer bound to each column. The same value is given to mdb_set_bind_size, so what
// mdbtools writes into a column fits the buffers rows() allocates: a table of 10 columns takes 640
// KiB.
constexpr size_t kBindSize = 65536;

// Deleters that let unique_ptr release the handle and table definitions on every path, including
// the throws.
struct MdbCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableDefFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFreer>;

// Callers keep index below num_catalog.
MdbCatalogEntry *catalogEntry(const MdbHandle *mdb, guint index)
{
    return static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, index));
}

// A table with its columns read. A damaged definition can leave a table
// without its column list, which mdbtools reports only by a null array.
TableDefPtr readTable(MdbCatalogEntry *entry)
{
    // A null result, from mdb_read_table failing, is passed back as null for the caller to judge.
    // A table whose column list is missing or shorter than num_cols throws instead.
    TableDefPtr table(mdb_read_table(entry));
    if (table && (!mdb_read_columns(table.get()) || !table->columns || table->columns->len < table->num_cols))
        throw ReaderFailure{JetErr::NotExpectedFormat};
    return table;
}

const MdbColumn *column(const MdbTableDef *table, unsigned int index)
{
    return static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, index));
}

// Empty text gives a null value except for MDB_BOOL, where it compares unequal to "1" and gives
// false. Numbers that fail to parse give 0, so "42" becomes 42 and "x" becomes 0.
QVariant mdbValue(int type, const char *text, int length)
{
    if (length <= 0 && type != MDB_BOOL)
        return {};
    const QString s = QString::fromUtf8(text, length);
    switch (type) {
    case MDB_BOOL:
        return s == QLatin1String("1");
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return s.toLongLong();
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return s.toDouble();
    case MDB_DATETIME: {
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The format matches the one set by mdb_set_date_fmt in the constructor; text in any other
        // form is kept as a string.
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case MDB_OLE:
    case MDB_BINARY:
        return {};
    default:
        return s;
    }
}

class AccessReader : public TableReader
{
  public:
    explicit AccessReader(const QString &path)
        : m_mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS))
        , m_fileSize(QFileInfo(path).size())
    {
        // A null handle from mdb_open means the file could not be opened as a database.
        if (!m_mdb)
            throw ReaderFailure{JetErr::NotADatabase};
        mdb_set_bind_size(m_mdb.get(), kBindSize);
        mdb_set_date_fmt(m_mdb.get(), "%Y-%m-%d %H:%M:%S");
        // catalog() and openTable() walk m_mdb->catalog, so it must be filled here first.
        if (!mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            throw ReaderFailure{JetErr::NotADatabase};
    }

    QList<ImportReader::TableInfo> catalog() override
    {
        QList<ImportReader::TableInfo> tables;
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            MdbCatalogEntry *entry = catalogEntry(m_mdb.get(), i);
            if (entry->object_type != MDB_TABLE)
                continue;
            ImportReader::TableInfo info{QString::fromUtf8(entry->object_name), mdb_is_system_table(entry) != 0};
            // An entry with an unreadable definition is still listed, with no columns and no row
            // count.
            if (const TableDefPtr table = readTable(entry)) {
                for (unsigned int c = 0; c < table->num_cols; ++c)
                    info.columns << QString::fromUtf8(column(table.get(), c)->name);
                info.rows = table->num_rows;
            }
            tables.append(info);
        }
        return tables;
    }

    void rows(const QString &name, const RowSink &sink) override
    {
        const TableDefPtr table = openTable(name);
        const unsigned int columns = table->num_cols;
        std::vector<std::vector<char>> buffers(columns, std::vector<char>(kBindSize));
        std::vector<int> lengths(columns);
        for (unsigned int i = 0; i < columns; ++i)
            mdb_bind_column(table.get(), int(i) + 1, buffers[i].data(), &lengths[i]);
        mdb_rewind_table(table.get());
        // Every row takes bytes of the file: a walk that gives more rows than
        // that goes round a damaged page chain.
        for (qint64 count = 0; mdb_fetch_row(table.get()); ++count) {
            // With a 10,000-byte file, fetching a 10,002nd row throws.
            if (count > m_fileSize)
                throw ReaderFailure{JetErr::NotExpectedFormat};
            QVariantList values;
            values.reserve(columns);
            for (unsigned int i = 0; i < columns; ++i)
                values.append(mdbValue(column(table.get(), i)->col_type, buffers[i].data(), lengths[i]));
            // Row number 0 tells the sink that these rows carry no number of their own.
            sink(values, 0);
        }
    }

  private:
    TableDefPtr openTable(const QString &name)
    {
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            MdbCatalogEntry *entry = catalogEntry(m_mdb.get(), i);
            // Names are compared exactly, including case.
            if (entry->object_type == MDB_TABLE && QString::fromUtf8(entry->object_name) == name) {
                if (TableDefPtr table = readTable(entry))
                    return table;
                throw ReaderFailure{JetErr::NotExpectedFormat}; // listed, but its definition is unreadable
            }
        }
        throw ReaderFailure{JetErr::TableNotFound};
    }

    MdbPtr m_mdb;
    qint64 m_fileSize;
};

} // namespace

std::unique_ptr<TableReader> openAccessFile(const QString &path)
{
    return std::make_unique<AccessReader>(path);
}
