// Access databases: Jet files through the import reader (sourcereader.cpp),
// and the list files of this system, which are SQLite databases with the .mdb
// name, through SQLite. Both are opened read-only.

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/db/storedtext.h"
#include "platform/vberror.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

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
        m_rowsRead += m_onRow ? 1 : 0;
        return m_onRow;
    }
    qint64 sourceRow() const override { return m_rowsRead; }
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
            return storedText(storedBytes(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column)));
        }
    }

  private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_onRow = false;
    qint64 m_rowsRead = 0;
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
    std::unique_ptr<SourceCursor> open(const QString &table) const override
    {
        return std::make_unique<SqliteCursor>(m_path, QStringLiteral("SELECT * FROM ") + quoteName(tableName(table)));
    }

  protected:
    qint64 countRows(const QString &table, const RowProgress &) const override
    {
        SqliteCursor count(m_path, QStringLiteral("SELECT count(*) FROM ") + quoteName(tableName(table)));
        return count.next() ? count.value(0).toLongLong() : 0;
    }
    QStringList sourceColumns(const QString &table, const RowProgress &) const override
    {
        return m_columns.value(tableName(table));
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
    return openJetSource(path);
}
