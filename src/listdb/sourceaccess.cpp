// Access databases: Jet files through mdbtools, and the list files of this
// system, which are SQLite databases with the .mdb name, through SQLite. Both
// are opened read-only.

#include "listdb/sourcedriver.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

[[noreturn]] void unrecognized(const QString &path)
{
    raiseJetError(JetErr::NotADatabase, path);
}

bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// ---- Jet files through mdbtools ----

constexpr size_t kBindSize = 65536;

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

MdbPtr openMdb(const QString &path)
{
    MdbPtr mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        unrecognized(path);
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        unrecognized(path);
    return mdb;
}

MdbCatalogEntry *catalogEntry(const MdbHandle *mdb, guint index)
{
    return static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, index));
}

MdbCatalogEntry *findTable(const MdbHandle *mdb, const QString &name)
{
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry *entry = catalogEntry(mdb, i);
        if (entry->object_type == MDB_TABLE && QString::fromUtf8(entry->object_name) == name)
            return entry;
    }
    return nullptr;
}

// A table with its columns read. A damaged definition can leave a table
// without its column list, which mdbtools reports only by a null array.
TableDefPtr readTable(MdbCatalogEntry *entry)
{
    TableDefPtr table(mdb_read_table(entry));
    if (table && (!mdb_read_columns(table.get()) || !table->columns || table->columns->len < table->num_cols))
        raiseJetError(JetErr::NotExpectedFormat);
    return table;
}

const MdbColumn *column(const MdbTableDef *table, unsigned int index)
{
    return static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, index));
}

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
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case MDB_OLE:
    case MDB_BINARY:
        return {};
    default:
        return s;
    }
}

class MdbCursor : public SourceCursor
{
  public:
    MdbCursor(const QString &path, const QString &table)
        : m_mdb(openMdb(path))
    {
        MdbCatalogEntry *entry = findTable(m_mdb.get(), table);
        m_table = entry ? readTable(entry) : nullptr;
        if (!m_table)
            raiseJetError(JetErr::TableNotFound, table);
        mdb_rewind_table(m_table.get());
        m_buffers.resize(m_table->num_cols);
        m_lengths.resize(m_table->num_cols);
        for (unsigned int i = 0; i < m_table->num_cols; ++i) {
            m_buffers[i].resize(kBindSize);
            m_types.push_back(column(m_table.get(), i)->col_type);
            mdb_bind_column(m_table.get(), int(i) + 1, m_buffers[i].data(), &m_lengths[i]);
        }
    }
    bool next() override
    {
        m_onRow = mdb_fetch_row(m_table.get()) != 0;
        return m_onRow;
    }
    QVariant value(int column) const override
    {
        if (!m_onRow)
            raiseJetError(JetErr::NoCurrentRecord);
        if (column < 0 || column >= int(m_types.size()))
            raiseJetError(JetErr::ItemNotFound);
        return mdbValue(m_types[column], m_buffers[column].data(), m_lengths[column]);
    }

  private:
    // The table is freed before the file it was read from.
    MdbPtr m_mdb;
    TableDefPtr m_table;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    std::vector<int> m_types;
    bool m_onRow = false;
};

class MdbSource : public SourceDatabase
{
  public:
    explicit MdbSource(const QString &path)
        : m_path(path)
    {
        const MdbPtr mdb = openMdb(path);
        for (guint i = 0; i < mdb->num_catalog; ++i) {
            MdbCatalogEntry *entry = catalogEntry(mdb.get(), i);
            if (entry->object_type != MDB_TABLE)
                continue;
            const QString name = QString::fromUtf8(entry->object_name);
            m_tables.append({name, mdb_is_system_table(entry) != 0});
            if (const TableDefPtr table = readTable(entry)) {
                QStringList names;
                for (unsigned int c = 0; c < table->num_cols; ++c)
                    names << QString::fromUtf8(column(table.get(), c)->name);
                m_columns.insert(name, names);
                m_rows.insert(name, table->num_rows);
            }
        }
    }

    QString name() const override { return m_path; }
    QList<SourceTable> tables() const override { return m_tables; }
    QStringList columns(const QString &table) const override { return m_columns.value(tableName(table)); }
    qint64 rowCount(const QString &table) const override { return m_rows.value(tableName(table)); }
    std::unique_ptr<SourceCursor> open(const QString &table) const override
    {
        return std::make_unique<MdbCursor>(m_path, tableName(table));
    }

  private:
    QString m_path;
    QList<SourceTable> m_tables;
    QHash<QString, QStringList> m_columns;
    QHash<QString, qint64> m_rows;
};

// ---- list files of this system (SQLite) ----

sqlite3 *openSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        raiseJetError(JetErr::CannotOpen, path);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

QString quoteName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

class SqliteCursor : public SourceCursor
{
  public:
    SqliteCursor(const QString &path, const QString &sql)
        : m_db(openSqlite(path))
    {
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            raiseError(JetErr::NotADatabase, message);
        }
    }
    ~SqliteCursor() override
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    bool next() override
    {
        m_onRow = sqlite3_step(m_stmt) == SQLITE_ROW;
        return m_onRow;
    }
    QVariant value(int column) const override
    {
        if (!m_onRow)
            raiseJetError(JetErr::NoCurrentRecord);
        if (column < 0 || column >= sqlite3_column_count(m_stmt))
            raiseJetError(JetErr::ItemNotFound);
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_BLOB:
            return {};
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                     sqlite3_column_bytes(m_stmt, column));
        }
    }

  private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_onRow = false;
};

class SqliteSource : public SourceDatabase
{
  public:
    explicit SqliteSource(const QString &path)
        : m_path(path)
    {
        SqliteCursor tables(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
        while (tables.next()) {
            const QString name = tables.value(0).toString();
            m_tables.append({name, name.startsWith(QLatin1String("sqlite_"))});
            QStringList names;
            SqliteCursor info(path, QStringLiteral("SELECT name FROM pragma_table_info(%1)")
                                        .arg(QLatin1Char('\'') +
                                             QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                             QLatin1Char('\'')));
            while (info.next())
                names << info.value(0).toString();
            m_columns.insert(name, names);
        }
    }

    QString name() const override { return m_path; }
    QList<SourceTable> tables() const override { return m_tables; }
    QStringList columns(const QString &table) const override { return m_columns.value(tableName(table)); }
    qint64 rowCount(const QString &table) const override
    {
        SqliteCursor count(m_path, QStringLiteral("SELECT count(*) FROM ") + quoteName(tableName(table)));
        return count.next() ? count.value(0).toLongLong() : 0;
    }
    std::unique_ptr<SourceCursor> open(const QString &table) const override
    {
        return std::make_unique<SqliteCursor>(m_path, QStringLiteral("SELECT * FROM ") + quoteName(tableName(table)));
    }

  private:
    QString m_path;
    QList<SourceTable> m_tables;
    QHash<QString, QStringList> m_columns;
};

} // namespace

std::unique_ptr<SourceDatabase> openAccessSource(const QString &path)
{
    if (!QFileInfo(path).isFile())
        raiseJetError(JetErr::FileNotFound, path);
    if (isSqliteFile(path))
        return std::make_unique<SqliteSource>(path);
    return std::make_unique<MdbSource>(path);
}
