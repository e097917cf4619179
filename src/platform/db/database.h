#pragma once

#include "platform/db/recordset.h"
#include "platform/db/tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct DbConnection;

// One row's column names and their values (a null QVariant for Null).
struct DbRow
{
    QStringList names;
    QVariantList values;
};

// Limits on the statements of a connection that run text from outside
// (RecordsetOption::Criteria), so that a typed criterion cannot hold the
// program for ever: such a statement stops with 3234 once it has run for
// `deadlineSeconds` (0: no deadline; scaled by the core time scale) and with
// 3059 when `stopRequested` answers true. The check runs about ten times a
// second while the statement works and may let the event loop run, so that a
// Stop button can be pressed; it must not use this connection.
struct CriteriaLimits
{
    int deadlineSeconds = 0;
    std::function<bool()> stopRequested;
};

// One open database file: the stand-in for a Jet database reached through
// DAO. Files are SQLite, opened shared in WAL mode with a busy timeout, so the
// main program, unattended senders and the scheduler work on them at once.
// Every failure is raised as VbError with the Jet error number (jeterrors.h).
// Values are bound parameters (?1, ?2, ... or ?), names quoted identifiers.
class Database
{
  public:
    Database();
    ~Database(); // closes
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file (3024 when missing, 3343 when it is not a
    // database, 3051 when it cannot be opened).
    static Database open(const QString &path);
    // Opens an existing file only to look at it: nothing is written to it,
    // not even the switch to WAL, so its bytes stay as they are. Writes
    // through it fail.
    static Database openToRead(const QString &path);
    // Creates a new, empty file (3204 when one exists at the path).
    static Database create(const QString &path);

    bool isOpen() const;
    QString path() const;
    // Whether the open file is still the one at its path: false once it was
    // deleted, moved or replaced since it was opened.
    bool isAtItsPath() const;
    // From now on a statement that would write raises 3024 once the file is
    // no longer at its path, instead of writing into a file nobody can open
    // again (SQLite goes on writing into the file it has open).
    void refuseWritesAwayFromPath();
    // While a statement waits for a lock another program holds (up to the
    // busy timeout), `waiting` is told true once the wait is long enough to
    // be noticed and false when it ends. It runs on the connection's thread
    // and must not use this connection.
    void setLockWaitNotice(std::function<void(bool waiting)> waiting);
    // From now on a statement that needs a lock another program holds fails
    // at once (3218) instead of waiting for it: for a try that is repeated.
    void failAtOnceWhenLocked();
    // Checkpoints and closes; the file then has no -wal beside it unless
    // another process still has it open. Open recordsets become invalid.
    void close();
    // Closes as close() does, and raises when the checkpoint could not write
    // the log's changes into the file: 3026 naming the file on a full disk,
    // 3043 otherwise. The file stays whole either way: what the checkpoint
    // could not move stays in its -wal, which the next open reads.
    void closeChecked();
    // Puts on the disk what has been committed to the file so far, by this
    // connection or any other: the shared mode's commits wait for no disk,
    // and a caller that is about to record elsewhere that they were made
    // syncs them once here. Raises 3043 when the disk cannot be reached.
    void flushCommitted();

    // Runs one statement; the result is the number of rows it changed.
    int execute(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, Null when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // The first row of a SELECT (no names and no values when there is none),
    // read as a record set reads it. Runs on a cached prepared statement: for
    // a keyed read repeated for many keys.
    DbRow firstRow(const QString &sql, const QVariantList &params = {});
    // The first column of every row of a SELECT as whole numbers, read
    // straight from SQLite with no value made per row: the keys of a long
    // list at the cost of reading them.
    QList<qint64> integers(const QString &sql, const QVariantList &params = {});
    // A record set over a SELECT. With Criteria the text is run as one
    // statement under an authorizer that lets it read and nothing else: for
    // text that came from outside (a typed criterion, see criteria.h).
    Recordset openRecordset(const QString &sql, const QVariantList &params = {},
                            RecordsetOption option = RecordsetOption::Trusted);
    // A record set over a whole table, in its stored order.
    Recordset openTable(const QString &table);

    // Appends the rows a SELECT gives to a table, its columns taken in the
    // order of `columns`, as Jet runs an append query without fail-on-error:
    // rows that would repeat a key or break a rule are left out and the rest
    // kept. With Criteria the SELECT may hold outside text: the statement may
    // read and append to this table, nothing else. The number of rows added.
    int appendRows(const QString &table, const QStringList &columns, const QString &selectSql,
                   const QVariantList &params = {}, RecordsetOption option = RecordsetOption::Trusted);

    // Limits for the statements of outside text run on this connection.
    void setCriteriaLimits(const CriteriaLimits &limits);

    // A new file that no other program has open yet (a list being built) is
    // written without the WAL and without waiting for the disk until
    // endBulkLoad: rows go straight into the file, so that it needs no
    // checkpoint, and room for them only once. A failure in between may leave
    // the file unusable: the caller removes it.
    void beginBulkLoad();
    // Back to the shared mode of every file (WAL, synchronous=NORMAL).
    void endBulkLoad();
    // During a bulk load: lets the system begin writing what the load has
    // written so far, without waiting for it, so that endBulkLoad has little
    // left to wait for however long the load ran.
    void startWriteBack() const;

    // Transactions nest: the outermost one takes the write lock at once.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;

    // ATTACH with a bound path (3024 when missing, 3343 when not a database).
    void attach(const QString &path, const QString &alias);
    void detach(const QString &alias);

    // User tables in creation order (SQLite's own tables left out).
    QStringList tableNames() const;
    bool hasTable(const QString &table) const;
    // A table's columns with their Jet types and rules (3265 when absent).
    TableDef tableDef(const QString &table) const;
    // Creates a table; a counter column carries its own key, otherwise the key
    // is a named constraint over primaryKey.
    void createTable(const QString &table, const QList<ColumnDef> &columns, const QString &primaryKeyName = {},
                     const QStringList &primaryKey = {});
    // Keys a table that has no key yet (3283 when it has one; 3022 or 3314
    // when rows repeat a key or lack one). SQLite sets a key only when it
    // makes a table, so the table is made again under its name.
    void addPrimaryKey(const QString &table, const QString &name, const QStringList &columns);
    void addColumn(const QString &table, const ColumnDef &column); // 3380 when it exists
    void dropColumn(const QString &table, const QString &column);  // 3265 when absent
    void renameColumn(const QString &table, const QString &from, const QString &to);
    // The zero-length and required rules of a column, as Jet's column
    // properties: they check later writes, rows already stored stay.
    void setAllowZeroLength(const QString &table, const QString &column, bool allow);
    void setRequired(const QString &table, const QString &column, bool required);

    // Copies a whole database file through SQLite's backup (works while the
    // source is open elsewhere); replaces any file at `to` only once the copy
    // is whole, so a failed copy leaves it as it was.
    static void copyFile(const QString &from, const QString &to);

    // Copies this open database into a new file through SQLite's backup (3204
    // when a file is there already): what the connection reads, also when
    // its own file has gone from its path.
    void copyTo(const QString &to);

    // Deletes a closed database file with its -wal, -shm and -journal companions
    // (70 when the file cannot be deleted).
    static void removeFile(const QString &path);
    // Renames a closed database file with its companions (58 when the target
    // exists, 75 when the rename fails).
    static void renameFile(const QString &from, const QString &to);

    // The raw handle.
    sqlite3 *handle() const;

  private:
    explicit Database(std::shared_ptr<DbConnection> connection);
    enum class OpenMode { Existing, Create, ReadOnly };
    static Database openConnection(const QString &path, OpenMode mode);
    DbConnection &connection() const;

    std::shared_ptr<DbConnection> m_connection;
};

// A transaction that rolls back unless committed. The shared mode's commit
// reaches the disk with the next checkpoint, so a power cut may undo it; a
// Durable one (outermost) is on the disk when commit() returns, for a commit
// after which something is deleted that only it replaces. It waits for the
// disk: once per such record, never per row.
class Transaction
{
  public:
    enum class Commit { Shared, Durable };

    explicit Transaction(Database &db, Commit commit = Commit::Shared);
    ~Transaction();
    void commit();

  private:
    void restoreSynchronous();

    Database &m_db;
    bool m_done = false;
    // The connection's synchronous level to go back to after a durable commit.
    std::optional<int> m_synchronous;
};
