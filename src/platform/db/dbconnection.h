#pragma once

// Inside the data layer only: the connection behind a Database and its
// record sets, and the prepared statements run on it.

#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct UserTextKeys;

struct DbConnection
{
    QString path;
    QString qtName; // the QSqlDatabase connection that owns the handle
    sqlite3 *handle = nullptr;
    int transactionDepth = 0;
    QHash<QString, sqlite3_stmt *> cache; // prepared statements kept for reuse
    // The Jet type of each declared column type met: a row read by key reads
    // its columns' types again.
    QHash<QByteArray, int> declaredTypes;
    CriteriaLimits criteriaLimits;        // for statements of outside text
    bool writesNeedPath = false;          // refuseWritesAwayFromPath
    UserTextKeys *userTextKeys = nullptr; // freed with the handle
    std::function<void(bool)> lockWaitNotice;
    QElapsedTimer lockWait;     // running while a statement waits for a lock
    bool lockWaitShown = false; // the notice was told the wait began

    ~DbConnection();
    // Checkpoints and closes; the checkpoint's result code (SQLITE_OK when
    // the log's pages are all in the file, or another program had it open).
    int close();
    // The open handle; 3420 once the database was closed.
    sqlite3 *live() const;
    bool atItsPath() const;
    // Tells the lock-wait notice, if it was told a wait began, that it ended.
    void endLockWait();
};

// The limits of one statement of outside text while it runs: asked by
// SQLite's progress handler whether the statement is due to stop.
class StatementWatch
{
  public:
    explicit StatementWatch(const CriteriaLimits &limits);
    bool due();
    bool stopped() const { return m_stoppedBy != 0; }
    // Raises the error of the stop: 3234 at the deadline, 3059 at the
    // caller's request.
    [[noreturn]] void raiseStop() const;

  private:
    CriteriaLimits m_limits;
    qint64 m_deadlineMs;
    QElapsedTimer m_clock;
    qint64 m_lastStopCheck = 0;
    int m_stoppedBy = 0;
};

// A prepared statement, taken from the connection's cache and given back
// (reset) when it goes out of scope. A statement whose columns are read
// before its first step is not reused: after a change of the schema its
// columns would be those of the old table until it steps.
class Statement
{
  public:
    enum class Reuse { Cached, Fresh };
    // With RecordsetOption::Criteria the statement may only read, or append
    // rows to appendTable when one is named.
    Statement(DbConnection &connection, const QString &sql, RecordsetOption option = RecordsetOption::Trusted,
              Reuse reuse = Reuse::Cached, const QString &appendTable = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const QVariantList &params);
    // Steps once: true while a row is ready, false when done.
    bool step();
    // Runs to the end; the number of rows changed.
    int run();
    int columnCount() const;
    QString columnName(int column) const;
    // The column's Jet type from its declared type, 0 for an expression.
    int columnType(int column) const;
    QVariant value(int column, int jetType) const;
    sqlite3_stmt *get() const { return m_stmt; }

  private:
    DbConnection &m_connection;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_cached = false;
    std::unique_ptr<StatementWatch> m_watch; // statements of outside text
};

// Writes a value as the layer stores it (bool as -1/0, dates as ISO text).
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// Reads a value; Yes/No and date columns are given their Qt types.
QVariant readValue(sqlite3_stmt *stmt, int column, int jetType);
// The stored form of a value for a column of the given Jet type.
QVariant storedValue(const QVariant &value, int jetType);
