/*
 * Wraps SQLite for a Jet-style database layer. It converts values between QVariant and SQLite
 * storage, prepares, caches and steps statements on a shared DbConnection, and builds file
 * operations, schema changes and nested transactions on top. A Database holds a shared_ptr to the
 * DbConnection, which owns the raw handle, the prepared-statement cache, the transaction depth and
 * the lock-wait state; each Statement borrows that connection for one prepare, bind and step cycle
 * and hands its handle back to the cache when it is destroyed. Outside criteria text is prepared
 * under an authorizer and stepped under a progress watch, so it can only read, or append to one
 * named table, and can be stopped. Column rules are kept as triggers whose names tableDef reads
 * back, and Transaction wraps beginTrans, commitTrans and rollback, optionally raising synchronous
 * to FULL while it lasts.
 */
#include "platform/db/database.h"

#include "platform/apppath.h"
#include "platform/db/criteria.h"
#include "platform/db/dbconnection.h"
#include "platform/db/jeterrors.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/db/storedtext.h"
#include "platform/db/usertextcollation.h"
#include "platform/durablefile.h"
#include "platform/processfilelock.h"
#include "platform/timescale.h"
#include "platform/vberror.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bounds every wait for another connection's lock: the busy timeout set at open, the waitForLock
// handler and the retry loop of switchToWal all give up after this many milliseconds.
constexpr int BusyTimeoutMs = 5000;
// Pause between lock retries, in both waitForLock and switchToWal.
constexpr int LockRetryPauseMs = 10;
// The Statement destructor puts a handle back into the connection's cache only while it holds
// fewer than this; any further handle is finalized.
constexpr int StatementCacheSize = 64;
// Upper bound on the connection's declaredTypes map filled by Statement::columnType.
constexpr qsizetype DeclaredTypesKept = 256;

// The two column rules enforced by triggers; the value picks both the trigger name and the Jet
// error number in setRule.
enum class Rule { ZeroLength, Required };

// Jet sets the zero-length and required rules as column properties after a
// table exists; here they are triggers, named after table and column, that
// raise "pvx:<Jet number>:<table>.<column>" (read by jeterrors.cpp).
QString ruleTriggerName(Rule rule, const QString &table, const QString &column, const QString &event)
{
    // Example: Rule::Required, table "AddressList", column "FirstName", event "insert" gives "pvx
    // required addresslist.firstname insert". Table and column are lowercased because tableDef
    // compares against lower(name) read from sqlite_master, so a match does not depend on the case
    // the caller used.
    return QStringLiteral("pvx %1 %2.%3 %4")
        .arg(rule == Rule::ZeroLength ? QStringLiteral("nozerolength") : QStringLiteral("required"), table.toLower(),
             column.toLower(), event);
}

// Lets a statement read, and append to the table named by `appendTable` (a
// QByteArray, empty when the statement may only read) in the main database
// alone: an attached file's table of the same name stays out of reach.
int readOnlyAuthorizer(void *appendTable, int action, const char *table, const char *function, const char *database,
                       const char *)
{
    switch (action) {
    case SQLITE_INSERT: {
        // Points at the QByteArray in the Statement constructor; the authorizer is removed right
        // after prepare, so the pointer is never used once that local is gone.
        const QByteArray &allowed = *static_cast<const QByteArray *>(appendTable);
        // An insert passes only when an append table was given, its name matches
        // case-insensitively, and the target is "main"; the same table name in "temp" or an
        // attached alias is denied.
        const bool target =
            !allowed.isEmpty() && qstricmp(table, allowed.constData()) == 0 && qstricmp(database, "main") == 0;
        return target ? SQLITE_OK : SQLITE_DENY;
    }
    // Plain reads and recursive common table expressions are allowed.
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    // Every function may be called except load_extension.
    case SQLITE_FUNCTION:
        return qstricmp(function, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// How often SQLite asks whether a statement of outside text may go on (in
// virtual-machine steps), and how often, at most, the caller's stop check
// runs (it may let the event loop run).
constexpr int ProgressSteps = 1000;
constexpr qint64 StopCheckIntervalMs = 100;

// Progress callback: returning 1 makes SQLite stop the statement with SQLITE_INTERRUPT, and the
// watch keeps the reason, which Statement::step then raises.
int interruptWhenDue(void *watch)
{
    return static_cast<StatementWatch *>(watch)->due() ? 1 : 0;
}

// Checks what follows the first prepared statement; a null tail counts as blank. "SELECT 1; ;"
// leaves " ;" and passes, while "SELECT 1; DELETE FROM t" leaves text and fails.
bool onlyBlanksAndSemicolons(const char *text)
{
    for (; text && *text; ++text) {
        if (*text != ';' && !QChar::isSpace(uchar(*text)))
            return false;
    }
    return true;
}

// Dates are stored as text, and the length picks the format: 19 for date and time, 10 for date, 8
// for time. Text that does not parse, or has another length, comes back as the text itself rather
// than as null.
QVariant parseStoredDate(const QString &text)
{
    switch (text.size()) {
    case 19: {
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    case 10: {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case 8: {
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? QVariant(time) : QVariant(text);
    }
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- values

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // An invalid or null QVariant binds SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the UTF-8 buffer is local to the
    // lambda and is gone after the call.
    const auto bindText = [&](const QString &text) {
        const QByteArray utf8 = storableUtf8(text);
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1, as Jet does; readValue and storedValue treat any nonzero number as
        // true, so a 1 written elsewhere reads as true too.
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Every integer type goes through toLongLong into a 64-bit integer.
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // An invalid QDateTime binds NULL rather than empty text.
        if (!dt.isValid())
            sqlite3_bind_null(stmt, index);
        else
            bindText(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    }
    case QMetaType::QDate:
        // These formats match the lengths 10 and 8 that parseStoredDate recognizes, so dates and
        // times read back as QDate and QTime.
        bindText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case QMetaType::QTime:
        bindText(value.toTime().toString(QStringLiteral("HH:mm:ss")));
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Byte arrays are stored as blobs, copied by SQLite for the same reason as text.
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Every other type is stored as the text toString gives.
        bindText(value.toString());
    }
}

// The storage class of the stored value decides first; jetType only turns numbers into booleans
// and date text into date values.
QVariant readValue(sqlite3_stmt *stmt, int column, int jetType)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_column_int64(stmt, column);
        // In a boolean column any nonzero integer reads as true, so -1 and 1 give the same value.
        if (jetType == dbBoolean)
            return number != 0;
        // A number that fits in int comes back as int and a larger one as qlonglong: 3000000000
        // gives qlonglong.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return qlonglong(number);
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(stmt, column);
        return jetType == dbBoolean ? QVariant(number != 0) : QVariant(number);
    }
    // The blob bytes are copied into the QByteArray before the statement moves on.
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    }
    // Text, and any storage class not handled above, is read here; only date columns try to parse
    // it.
    const QString text = storedText(storedBytes(sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column)));
    return jetType == dbDate ? parseStoredDate(text) : QVariant(text);
}

// Normalizes a value bound for a boolean column to a bool; other column types, and null or invalid
// values, are passed through as they are. For example, a double 2.5 gives true and 0.0 gives
// false.
QVariant storedValue(const QVariant &value, int jetType)
{
    if (jetType != dbBoolean || !value.isValid() || value.isNull())
        return value;
    return value.toBool() || (value.canConvert<double>() && value.toDouble() != 0);
}

// ---------------------------------------------------------------- connection

DbConnection::~DbConnection()
{
    // Closing here means a connection left open is rolled back and checkpointed.
    close();
}

// Returns SQLITE_OK, or the extended code of a failed checkpoint, which closeChecked turns into an
// error.
int DbConnection::close()
{
    // Already closed: a second close does nothing.
    if (!handle)
        return SQLITE_OK;
    // Every cached statement is finalized before the handle goes, so none outlives its connection.
    for (sqlite3_stmt *stmt : std::as_const(cache))
        sqlite3_finalize(stmt);
    cache.clear();
    // An open transaction is rolled back, never committed, and the depth is reset with it.
    if (transactionDepth > 0)
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    transactionDepth = 0;
    // Leaves no -wal file behind when no other process has the file open.
    // One that has it open keeps it: the checkpoint does not wait for it,
    // as a program writing to the file would hold the close for the whole
    // busy timeout.
    sqlite3_busy_handler(handle, nullptr, nullptr);
    // TRUNCATE moves the log into the file and empties the -wal file.
    int checkpoint = sqlite3_exec(handle, "PRAGMA main.wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    // The extended code is kept; the mask below compares only its primary part, so variants such
    // as SQLITE_BUSY_SNAPSHOT count as busy.
    if (checkpoint != SQLITE_OK)
        checkpoint = sqlite3_extended_errcode(handle);
    if ((checkpoint & 0xff) == SQLITE_BUSY || (checkpoint & 0xff) == SQLITE_LOCKED)
        checkpoint = SQLITE_OK; // another program has the file open: its close checkpoints
    // SQLite keeps the -wal and -shm of a file moved or deleted while open
    // under the old name. Leaving WAL mode writes the last changes into the
    // file where it now is and removes both, and happens only when no other
    // connection has the file open. A new file at the old name keeps its own.
    if (!atItsPath() && !QFileInfo::exists(path))
        sqlite3_exec(handle, "PRAGMA main.journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The raw handle belongs to Qt's driver, which closes it in the close call below; the
    // connection's own pointers are cleared first, so live() raises ObjectInvalid from now on.
    handle = nullptr;
    userTextKeys = nullptr;
    // The temporary QSqlDatabase is destroyed at the end of this line, so removeDatabase finds no
    // copy still in use.
    QSqlDatabase::database(qtName, false).close();
    QSqlDatabase::removeDatabase(qtName);
    return checkpoint;
}

// Every call that needs the handle comes through here, and a closed connection raises
// ObjectInvalid instead of passing on a null pointer.
sqlite3 *DbConnection::live() const
{
    if (!handle)
        raiseJetError(JetErr::ObjectInvalid);
    return handle;
}

// SQLITE_FCNTL_HAS_MOVED sets moved to nonzero once the open file has been renamed or unlinked; a
// file control that fails counts as moved.
bool DbConnection::atItsPath() const
{
    int moved = 0;
    return sqlite3_file_control(live(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0;
}

// Ends a lock wait and tells the notice false only if it was told true, so the notices always come
// in pairs.
void DbConnection::endLockWait()
{
    lockWait.invalidate();
    if (!lockWaitShown)
        return;
    lockWaitShown = false;
    lockWaitNotice(false);
}

namespace {

// How long a wait for a lock goes before the notice is told.
constexpr qint64 NoticedLockWaitMs = 100;

// The busy handler of a connection with a lock-wait notice: the busy timeout
// of SQLite's own, telling the notice once the wait is noticeable.
int waitForLock(void *data, int attempt)
{
    // Attempt 0 starts a new wait; an invalid timer, reset by endLockWait, also restarts the
    // clock.
    auto *connection = static_cast<DbConnection *>(data);
    if (attempt == 0 || !connection->lockWait.isValid())
        connection->lockWait.start();
    const qint64 waited = connection->lockWait.elapsed();
    // Returning 0 makes SQLite give up with SQLITE_BUSY, as its own busy timeout would.
    if (waited >= BusyTimeoutMs)
        return 0;
    // The notice is told once per wait, after 100 ms; with 10 ms pauses that is around the tenth
    // retry.
    if (!connection->lockWaitShown && waited >= NoticedLockWaitMs) {
        connection->lockWaitShown = true;
        connection->lockWaitNotice(true);
    }
    // Sleeps, then returns 1 so that SQLite tries the lock again.
    QThread::msleep(LockRetryPauseMs);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- statement

StatementWatch::StatementWatch(const CriteriaLimits &limits)
    : m_limits(limits)
    , m_deadlineMs(limits.deadlineSeconds > 0 ? scaledInterval(qint64(limits.deadlineSeconds) * 1000) : 0)
{
    // The clock starts when the watch is made, at prepare, so the deadline covers every step of
    // the statement. A deadline of 0 seconds means no deadline.
    m_clock.start();
}

// The deadline is checked on each call. The stop check runs at most once per StopCheckIntervalMs,
// and the reason for stopping is kept for raiseStop.
bool StatementWatch::due()
{
    if (m_deadlineMs > 0 && m_clock.elapsed() >= m_deadlineMs) {
        m_stoppedBy = JetErr::QueryTimeout;
        return true;
    }
    if (m_limits.stopRequested && m_clock.elapsed() - m_lastStopCheck >= StopCheckIntervalMs) {
        m_lastStopCheck = m_clock.elapsed();
        if (m_limits.stopRequested()) {
            m_stoppedBy = JetErr::OperationCanceled;
            return true;
        }
    }
    return false;
}

void StatementWatch::raiseStop() const
{
    // Raises the reason kept by due(), with the deadline in seconds as its text.
    raiseJetError(m_stoppedBy, QString::number(m_limits.deadlineSeconds));
}

Statement::Statement(DbConnection &connection, const QString &sql, RecordsetOption option, Reuse reuse,
                     const QString &appendTable)
    : m_connection(connection)
    , m_sql(sql)
{
    // Raises ObjectInvalid on a closed connection before anything is prepared.
    sqlite3 *db = connection.live();
    // Criteria text is always prepared fresh and watched, and never cached.
    const bool readOnly = option == RecordsetOption::Criteria;
    const bool cached = !readOnly && reuse == Reuse::Cached;
    if (cached) {
        // The cache is keyed by SQL text; take removes the entry, so two live Statements never
        // share one handle, and the destructor puts it back.
        m_stmt = connection.cache.take(sql);
        m_cached = m_stmt != nullptr;
        // A cached handle passed the tail checks when it was first prepared, so it returns here.
        if (m_stmt)
            return;
    }
    // Only criteria statements get a deadline and stop watch.
    if (readOnly)
        m_watch = std::make_unique<StatementWatch>(connection.criteriaLimits);
    const QByteArray utf8 = sql.toUtf8();
    const QByteArray allowedAppend = appendTable.toUtf8();
    const char *tail = nullptr;
    if (readOnly)
        sqlite3_set_authorizer(db, readOnlyAuthorizer, const_cast<QByteArray *>(&allowedAppend));
    // Prepares only the first statement in the text; tail points just after it.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (readOnly)
        sqlite3_set_authorizer(db, nullptr, nullptr);
    // Any failure is raised here, including SQLITE_AUTH when the authorizer denied something.
    if (rc != SQLITE_OK)
        raiseSqliteError(db, rc, sql);
    // Success with no statement means the text held only blanks or comments.
    if (!m_stmt)
        raiseJetError(JetErr::SyntaxError, sql); // nothing but blanks
    // A second statement in the text is refused: "SELECT 1; DROP TABLE t" raises
    // CharactersAfterEnd. The handle is finalized and nulled, because a constructor that throws
    // never runs the destructor.
    if (!onlyBlanksAndSemicolons(tail)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raiseJetError(JetErr::CharactersAfterEnd);
    }
    // Criteria without an append table must be read-only as SQLite judges it; with an append table
    // the authorizer has already limited inserts to that table.
    if (readOnly && appendTable.isEmpty() && !sqlite3_stmt_readonly(m_stmt)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raiseJetError(JetErr::ReadOnly);
    }
    // The cached flag is set only once every check has passed, and it lets the destructor keep the
    // handle.
    m_cached = cached;
}

// Reset and cleared bindings let a cached handle start clean the next time it is taken.
Statement::~Statement()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    releaseUserTextKeys(m_connection.userTextKeys);
    // A handle is kept only if it may be cached, the connection is still open, the cache holds
    // fewer than 64, and no other handle for the same text was stored meanwhile; any other handle
    // is finalized.
    if (m_cached && m_connection.handle && m_connection.cache.size() < StatementCacheSize &&
        !m_connection.cache.contains(m_sql))
        m_connection.cache.insert(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

// The number of values must equal SQLite's parameter count exactly, and either more or fewer
// raises TooFewParameters. Values bind in order to indexes 1, 2 and so on.
void Statement::bind(const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (params.size() != expected)
        raiseJetError(JetErr::TooFewParameters, m_sql);
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_stmt, i + 1, params.at(i));
}

bool Statement::step()
{
    // Checked only at the first step of a writing statement, so a write to a file that was moved
    // or deleted raises before anything changes; reading statements are never refused.
    if (m_connection.writesNeedPath && !sqlite3_stmt_busy(m_stmt) && !sqlite3_stmt_readonly(m_stmt) &&
        !m_connection.atItsPath())
        raiseJetError(JetErr::FileNotFound, m_connection.path);
    // Outside text may run for ever (a recursive query): it is watched while it works.
    if (m_watch)
        sqlite3_progress_handler(m_connection.handle, ProgressSteps, interruptWhenDue, m_watch.get());
    const int rc = sqlite3_step(m_stmt);
    if (m_watch)
        sqlite3_progress_handler(m_connection.handle, 0, nullptr, nullptr);
    // A lock wait that happened during the step ends here, and the notice is told false.
    if (m_connection.lockWait.isValid())
        m_connection.endLockWait();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset after a failure so the handle can run again, or be cached.
    sqlite3_reset(m_stmt);
    // An interrupt caused by the watch raises a timeout or a cancel; every other failure goes
    // through raiseSqliteError.
    if (rc == SQLITE_INTERRUPT && m_watch && m_watch->stopped())
        m_watch->raiseStop();
    raiseSqliteError(m_connection.handle, rc, m_sql);
}

// Steps to the end, discarding any rows, and returns the row count SQLite reports for the
// connection's last completed insert, update or delete.
int Statement::run()
{
    while (step()) {
    }
    return sqlite3_changes(m_connection.handle);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return storedText(sqlite3_column_name(m_stmt, column));
}

int Statement::columnType(int column) const
{
    // An expression column has no declared type and gives 0.
    const char *declared = sqlite3_column_decltype(m_stmt, column);
    if (!declared)
        return 0;
    // fromRawData makes no copy; the key stored below is a real copy, because the declared text
    // lives only as long as the statement does.
    const QByteArray key = QByteArray::fromRawData(declared, qsizetype(std::strlen(declared)));
    if (const auto known = m_connection.declaredTypes.constFind(key); known != m_connection.declaredTypes.cend())
        return *known;
    const int type = jetTypeOf(storedText(key));
    // A schema declares few types; a bound keeps a strange one from growing the table.
    if (m_connection.declaredTypes.size() < DeclaredTypesKept)
        m_connection.declaredTypes.insert(QByteArray(key.constData(), key.size()), type);
    return type;
}

QVariant Statement::value(int column, int jetType) const
{
    return readValue(m_stmt, column, jetType);
}

// ---------------------------------------------------------------- database

Database::Database() = default;
// Closes the shared DbConnection, which any Recordset opened from this Database also holds.
Database::~Database()
{
    close();
}
// Moving a shared_ptr leaves the source empty, so destroying a moved-from Database closes nothing.
Database::Database(Database &&other) noexcept = default;
// The connection held so far is closed before the other one is taken over.
Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

Database::Database(std::shared_ptr<DbConnection> connection)
    : m_connection(std::move(connection))
{}

// Only an existing regular file is opened; anything else raises FileNotFound.
Database Database::open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        raiseJetError(JetErr::FileNotFound, path);
    return openConnection(path, OpenMode::Existing);
}

Database Database::openToRead(const QString &path)
{
    if (!QFileInfo(path).isFile())
        raiseJetError(JetErr::FileNotFound, path);
    return openConnection(path, OpenMode::ReadOnly);
}

// Refuses a path that already exists, whatever it is.
Database Database::create(const QString &path)
{
    if (QFileInfo::exists(path))
        raiseJetError(JetErr::DatabaseExists, path);
    return openConnection(path, OpenMode::Create);
}

namespace {

// A file in rollback-journal mode (made by another tool) takes the write lock
// to switch to WAL. The pragma already reads when it asks for that lock, so
// SQLite refuses at once instead of calling the busy handler: senders that
// start together would fail. It is retried within the busy timeout.
void switchToWal(Database &db)
{
    // One deadline covers all the retries.
    const QDeadlineTimer deadline(BusyTimeoutMs);
    for (;;) {
        try {
            db.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
            return;
        } catch (const VbError &error) {
            // Only Locked is retried, and only until the deadline; any other error is raised.
            if (error.number() != JetErr::Locked || deadline.hasExpired())
                throw;
        }
        QThread::msleep(LockRetryPauseMs);
    }
}

} // namespace

Database Database::openConnection(const QString &path, OpenMode mode)
{
    // Atomic, so Qt connection names stay unique when connections open on several threads.
    static std::atomic<int> serial{0};
    auto connection = std::make_shared<DbConnection>();
    connection->path = QFileInfo(path).absoluteFilePath();
    connection->qtName = QStringLiteral("plenvox-db-%1").arg(++serial);
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->qtName);
        qdb.setDatabaseName(connection->path);
        qdb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        // The handle is dropped before removeDatabase, so Qt finds no copy still in use.
        if (!qdb.open()) {
            qdb = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection->qtName);
            raiseJetError(JetErr::CannotOpen, path);
        }
        // Qt's driver handle is a QVariant holding the sqlite3 pointer.
        connection->handle = *static_cast<sqlite3 *const *>(qdb.driver()->handle().constData());
    }
    // Wrapped now, so that the catch below, or the destructor, closes the connection on failure.
    Database db(connection);
    // Extended codes let close, closeChecked and the copy functions mask with 0xff and still see
    // the detail.
    sqlite3_extended_result_codes(connection->handle, 1);
    sqlite3_busy_timeout(connection->handle, BusyTimeoutMs);
    // A double-quoted name is always a column or table name: SQLite would
    // otherwise take a misspelled one for a text value and copy its name
    // into every row instead of failing.
    sqlite3_db_config(connection->handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(connection->handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Custom functions and the collation are set per connection, so each new connection registers
    // them.
    registerJetFunctions(connection->handle);
    connection->userTextKeys = registerUserTextCollation(connection->handle);
    registerMailboxKeyFunction(connection->handle);
    try {
        // Reading the header first tells a foreign file (a Jet file from another
        // machine) before anything could be written to it.
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (mode == OpenMode::ReadOnly) {
            // query_only makes this connection refuse every write.
            db.execute(QStringLiteral("PRAGMA query_only=1"));
        } else {
            // In WAL mode, NORMAL lets a commit return once it is in the log; flushCommitted syncs
            // that log when asked.
            switchToWal(db);
            db.execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    } catch (const VbError &error) {
        // A failed create removes the file it made.
        db.close();
        if (mode == OpenMode::Create)
            QFile::remove(path);
        // A full disk is told naming the file, as every full disk is.
        if (error.number() == JetErr::DiskFull)
            throw;
        // Both NotADatabase and DatabaseCorrupt are reported as NotADatabase; every error is
        // raised again with the path as its text.
        raiseJetError(error.number() == JetErr::NotADatabase || error.number() == JetErr::DatabaseCorrupt
                          ? JetErr::NotADatabase
                          : error.number(),
                      path);
    }
    return db;
}

bool Database::isOpen() const
{
    return m_connection && m_connection->handle;
}

QString Database::path() const
{
    return m_connection ? m_connection->path : QString();
}

// Raises ObjectInvalid on a closed connection, through live().
bool Database::isAtItsPath() const
{
    return connection().atItsPath();
}

// Turns on the check in Statement::step for every later statement on this connection.
void Database::refuseWritesAwayFromPath()
{
    connection().writesNeedPath = true;
}

// A busy handler and SQLite's busy timeout replace each other. A notice installs waitForLock,
// which keeps the same 5 s bound, and an empty one brings back the plain timeout.
void Database::setLockWaitNotice(std::function<void(bool waiting)> waiting)
{
    DbConnection &c = connection();
    c.lockWaitNotice = std::move(waiting);
    if (c.lockWaitNotice)
        sqlite3_busy_handler(c.live(), waitForLock, &c);
    else
        sqlite3_busy_timeout(c.live(), BusyTimeoutMs);
}

// A zero timeout removes any busy handler, so a locked file fails at once with SQLITE_BUSY.
void Database::failAtOnceWhenLocked()
{
    DbConnection &c = connection();
    c.lockWaitNotice = {};
    sqlite3_busy_timeout(c.live(), 0);
}

void Database::close()
{
    if (m_connection)
        m_connection->close();
}

// Closes first, then raises if the checkpoint failed; the message tells the user the changes are
// kept in the -wal file.
void Database::closeChecked()
{
    if (!m_connection)
        return;
    const QString file = m_connection->path;
    const int checkpoint = m_connection->close();
    if (checkpoint == SQLITE_OK)
        return;
    const QString whole = QStringLiteral("\r\nIt is whole: the changes not yet written into it are kept in "
                                         "'%1-wal' beside it, which opening it reads.")
                              .arg(file);
    // A full disk raises DiskFull; any other failure raises a disk or network error with SQLite's
    // words.
    if ((checkpoint & 0xff) == SQLITE_FULL)
        raiseError(JetErr::DiskFull, writeFailure(file, ENOSPC) + whole);
    raiseError(JetErr::DiskOrNetworkError,
               QStringLiteral("Could not write '%1' (%2).").arg(file, QString::fromUtf8(sqlite3_errstr(checkpoint))) +
                   whole);
}

void Database::flushCommitted()
{
    // The shared mode's commits are whole in the write-ahead log once they
    // return; syncing the log puts them on the disk. A file without an open
    // log (not in WAL mode) has waited for the disk at each commit.
    sqlite3_file *log = nullptr;
    // Returns quietly when SQLite has no journal file open, or it has no methods.
    if (sqlite3_file_control(connection().live(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return;
    // Syncs the log itself; a failure is reported naming the database file.
    if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
        raiseJetError(JetErr::DiskOrNetworkError, path());
}

DbConnection &Database::connection() const
{
    if (!m_connection)
        raiseJetError(JetErr::ObjectInvalid);
    return *m_connection;
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    Statement statement(connection(), sql);
    statement.bind(params);
    return statement.run();
}

// Returns the first column of the first row, typed by its declared type; no row, or no columns,
// gives a null QVariant.
QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement statement(connection(), sql);
    statement.bind(params);
    if (!statement.step() || statement.columnCount() == 0)
        return {};
    return statement.value(0, statement.columnType(0));
}

// No row gives an empty DbRow.
DbRow Database::firstRow(const QString &sql, const QVariantList &params)
{
    Statement statement(connection(), sql);
    statement.bind(params);
    DbRow row;
    if (!statement.step())
        return row;
    for (int i = 0; i < statement.columnCount(); ++i) {
        row.names << statement.columnName(i);
        row.values << statement.value(i, statement.columnType(i));
    }
    return row;
}

// Reads the first column of each row as a 64-bit integer; a NULL reads as 0.
QList<qint64> Database::integers(const QString &sql, const QVariantList &params)
{
    Statement statement(connection(), sql);
    statement.bind(params);
    QList<qint64> values;
    while (statement.step())
        values.append(sqlite3_column_int64(statement.get(), 0));
    return values;
}

Recordset Database::openRecordset(const QString &sql, const QVariantList &params, RecordsetOption option)
{
    // Raises ObjectInvalid on a closed connection before a Recordset is made.
    connection().live();
    return Recordset::open(m_connection, sql, params, option);
}

Recordset Database::openTable(const QString &table)
{
    return openRecordset(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table));
}

void Database::setCriteriaLimits(const CriteriaLimits &limits)
{
    connection().criteriaLimits = limits;
}

// Until endBulkLoad, commits do not wait for the disk and there is no write-ahead log.
void Database::beginBulkLoad()
{
    // A memory journal, unlike none, still lets a transaction roll back.
    scalar(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    execute(QStringLiteral("PRAGMA synchronous=OFF"));
}

// Brings back the normal mode that openConnection set, WAL with NORMAL sync.
void Database::endBulkLoad()
{
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    switchToWal(*this);
}

void Database::startWriteBack() const
{
    // sync_file_range over 0, 0 starts the write of the whole file and does not wait for it to
    // finish.
    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return; // only a hint: endBulkLoad still waits for every page
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// The outermost level uses BEGIN IMMEDIATE, which takes the write lock at once, and inner levels
// are savepoints named by depth. A second call at depth 1 runs SAVEPOINT pvx_1 and leaves depth 2.
// The depth grows only if the statement succeeds.
void Database::beginTrans()
{
    DbConnection &c = connection();
    execute(c.transactionDepth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                    : QStringLiteral("SAVEPOINT pvx_%1").arg(c.transactionDepth));
    ++c.transactionDepth;
}

void Database::commitTrans()
{
    DbConnection &c = connection();
    if (c.transactionDepth == 0)
        raiseJetError(JetErr::NoTransaction);
    const int depth = c.transactionDepth - 1;
    // At depth 2 this runs RELEASE pvx_1 and leaves depth 1; at depth 1 it runs COMMIT. A failed
    // commit leaves the depth unchanged.
    execute(depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE pvx_%1").arg(depth));
    c.transactionDepth = depth;
}

void Database::rollback()
{
    DbConnection &c = connection();
    if (c.transactionDepth == 0)
        raiseJetError(JetErr::NoTransaction);
    const int depth = c.transactionDepth - 1;
    // The depth drops before the statements run, so a failed rollback still counts that level as
    // ended.
    c.transactionDepth = depth;
    if (depth == 0) {
        execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint open, and RELEASE then removes
        // it.
        execute(QStringLiteral("ROLLBACK TO pvx_%1").arg(depth));
        execute(QStringLiteral("RELEASE pvx_%1").arg(depth));
    }
}

int Database::transactionDepth() const
{
    return m_connection ? m_connection->transactionDepth : 0;
}

void Database::attach(const QString &path, const QString &alias)
{
    if (!QFileInfo(path).isFile())
        raiseJetError(JetErr::FileNotFound, path);
    // The path is bound as a parameter, and the alias is quoted as a name.
    execute(QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteIdentifier(alias), {path});
    try {
        // Reading the attached schema checks that the file really is a database; on failure it is
        // detached again, and a corrupt file is reported as not a database.
        scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(alias)));
    } catch (const VbError &error) {
        detach(alias);
        raiseJetError(error.number() == JetErr::DatabaseCorrupt ? JetErr::NotADatabase : error.number(), path);
    }
}

void Database::detach(const QString &alias)
{
    execute(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(alias));
}

QStringList Database::tableNames() const
{
    QStringList names;
    // ESCAPE makes the underscore literal, so only SQLite's own sqlite_ tables are left out; rowid
    // order is the order in which the tables were created.
    Statement statement(connection(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                     "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (statement.step())
        names << statement.value(0, dbText).toString();
    return names;
}

bool Database::hasTable(const QString &table) const
{
    Statement statement(
        connection(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    statement.bind({table});
    return statement.step();
}

// Reads the table in three passes: its stored name and CREATE text, the lowercased names of its
// triggers, then the columns from table_info.
TableDef Database::tableDef(const QString &table) const
{
    DbConnection &c = connection();
    TableDef def;
    QString createSql;
    {
        Statement statement(c, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                              "name = ?1 COLLATE NOCASE"));
        statement.bind({table});
        if (!statement.step())
            raiseJetError(JetErr::ItemNotFound);
        // The stored spelling of the name is used for every lookup that follows.
        def.name = statement.value(0, dbText).toString();
        createSql = statement.value(1, dbText).toString();
    }
    QSet<QString> rules;
    {
        Statement statement(c, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'trigger' AND "
                                              "tbl_name = ?1 COLLATE NOCASE"));
        statement.bind({def.name});
        while (statement.step())
            rules.insert(statement.value(0, dbText).toString());
    }
    QMap<int, QString> keyOrder;
    // "notnull" is quoted because it is an SQL keyword.
    Statement statement(c, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"));
    statement.bind({def.name});
    while (statement.step()) {
        ColumnDef column;
        column.name = statement.value(0, dbText).toString();
        column.declaredType = statement.value(1, dbText).toString();
        column.type = jetTypeOf(column.declaredType);
        column.size = textSizeOf(column.declaredType);
        // A column is required if it is NOT NULL or has the required insert trigger; the update
        // trigger is not looked at.
        column.required =
            statement.value(2, 0).toInt() != 0 ||
            rules.contains(ruleTriggerName(Rule::Required, def.name, column.name, QStringLiteral("insert")));
        // Only a text column can allow zero-length values, and it does unless its trigger exists.
        column.allowZeroLength =
            column.isText() &&
            !rules.contains(ruleTriggerName(Rule::ZeroLength, def.name, column.name, QStringLiteral("insert")));
        column.defaultValue = statement.value(3, dbText).toString();
        // pk is the column's 1-based position in the key, or 0 when it is not part of it; keyOrder
        // sorts the key columns into key order.
        const int keyPosition = statement.value(4, 0).toInt();
        column.primaryKey = keyPosition > 0;
        if (column.primaryKey)
            keyOrder.insert(keyPosition, column.name);
        int autoIncrement = 0;
        // The return code is not checked, so a failed lookup leaves autoIncrement at 0.
        sqlite3_table_column_metadata(c.handle, nullptr, def.name.toUtf8().constData(),
                                      column.name.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                      &autoIncrement);
        column.autoIncrement = autoIncrement != 0;
        def.columns << column;
    }
    def.primaryKey = keyOrder.values();
    // The constraint name may be double-quoted with "" escapes, bracketed, or a bare word. For
    // example, CONSTRAINT "Pri""Key" PRIMARY KEY gives Pri"Key.
    static const QRegularExpression keyName(
        QStringLiteral("CONSTRAINT\\s+(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[\\w]+)\\s+PRIMARY\\s+KEY"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = keyName.match(createSql);
    if (match.hasMatch()) {
        QString name = match.captured(1);
        if (name.startsWith(u'"') || name.startsWith(u'['))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        def.primaryKeyName = name;
    }
    return def;
}

void Database::createTable(const QString &table, const QList<ColumnDef> &columns, const QString &primaryKeyName,
                           const QStringList &primaryKey)
{
    const QString constraint =
        primaryKeyName.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + quoteIdentifier(primaryKeyName) + u' ';
    QStringList parts;
    for (const ColumnDef &column : columns) {
        QString part = columnSql(column);
        // An autoincrement column gets its key inline, with the constraint name; any other
        // required column gets NOT NULL.
        if (column.required && !column.autoIncrement)
            part += QStringLiteral(" NOT NULL");
        if (column.autoIncrement)
            part += QStringLiteral(" NOT NULL ") + constraint + QStringLiteral("PRIMARY KEY AUTOINCREMENT");
        parts << part;
    }
    if (!primaryKey.isEmpty()) {
        QStringList keyColumns;
        for (const QString &name : primaryKey)
            keyColumns << quoteIdentifier(name);
        parts << constraint + QStringLiteral("PRIMARY KEY (") + keyColumns.join(QLatin1String(", ")) + u')';
    }
    // The table and its rule triggers appear together or not at all.
    Transaction transaction(*this);
    execute(QStringLiteral("CREATE TABLE ") + quoteIdentifier(table) + QStringLiteral(" (") +
            parts.join(QLatin1String(", ")) + u')');
    // Required is already enforced by NOT NULL; only zero-length rules need triggers.
    for (const ColumnDef &column : columns) {
        if (column.isText() && !column.allowZeroLength)
            setAllowZeroLength(table, column.name, false);
    }
    transaction.commit();
}

// The table is rebuilt under a temporary name, its rows are copied, the old table is dropped and
// the new one renamed.
void Database::addPrimaryKey(const QString &table, const QString &name, const QStringList &columns)
{
    const TableDef def = tableDef(table);
    if (!def.primaryKey.isEmpty())
        raiseJetError(JetErr::PrimaryKeyExists);
    QList<ColumnDef> made = def.columns;
    QStringList keyColumns;
    for (const QString &column : columns)
        keyColumns << def.column(column).name;
    QStringList names;
    for (ColumnDef &column : made) {
        names << quoteIdentifier(column.name);
        // Key columns become required and get NOT NULL in the rebuilt table.
        column.required = column.required || keyColumns.contains(column.name);
        // Dropping the old table drops its triggers with it.
        column.allowZeroLength = true; // the rules come back below, under the table's own name
    }
    const QString rebuilt = def.name + QStringLiteral(" (being keyed)");
    Transaction transaction(*this);
    createTable(rebuilt, made, name, keyColumns);
    execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                .arg(quoteIdentifier(rebuilt), names.join(QLatin1String(", ")), quoteIdentifier(def.name)));
    execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(def.name));
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(rebuilt), quoteIdentifier(def.name)));
    for (const ColumnDef &column : def.columns) {
        if (column.isText() && !column.allowZeroLength)
            setAllowZeroLength(def.name, column.name, false);
    }
    transaction.commit();
}

// Wraps the select as s(c1, ..., cn) and inserts its rows. Rows that would break a zero-length or
// required rule are filtered out by WHERE rather than aborted by the triggers, and OR IGNORE skips
// rows that break a constraint.
int Database::appendRows(const QString &table, const QStringList &columns, const QString &selectSql,
                         const QVariantList &params, RecordsetOption option)
{
    const TableDef def = tableDef(table);
    QStringList names;
    QStringList targets;
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnDef &column = def.column(columns.at(i));
        // Generic names make the select's own column names irrelevant; it must give one column per
        // target.
        const QString name = QStringLiteral("c%1").arg(i + 1);
        names << name;
        targets << quoteIdentifier(column.name);
        if (column.isText() && !column.allowZeroLength)
            conditions << QStringLiteral("(%1 IS NULL OR %1 <> '')").arg(name);
        if (column.required)
            conditions << name + QStringLiteral(" IS NOT NULL");
    }
    for (const ColumnDef &column : def.columns) {
        if (column.required && !column.autoIncrement && column.defaultValue.isEmpty() &&
            !targets.contains(quoteIdentifier(column.name)))
            conditions << QStringLiteral("0"); // every row would lack a required value
    }
    const QString sql =
        QStringLiteral("WITH s(%1) AS (%2) INSERT OR IGNORE INTO %3 (%4) SELECT %1 FROM s")
            .arg(names.join(QLatin1String(", ")), selectSql, quoteIdentifier(def.name),
                 targets.join(QLatin1String(", "))) +
        (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND ")));
    // Prepared fresh as criteria may be, with inserts allowed only into this table in main.
    Statement statement(connection(), sql, option, Statement::Reuse::Fresh, def.name);
    statement.bind(params);
    return statement.run();
}

void Database::addColumn(const QString &table, const ColumnDef &column)
{
    const TableDef def = tableDef(table);
    if (def.hasColumn(column.name))
        raiseJetError(JetErr::FieldExists, column.name);
    Transaction transaction(*this);
    // A required rule on an added column is a trigger, not NOT NULL, because SQLite adds a NOT
    // NULL column only with a non-null default.
    execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(def.name) + QStringLiteral(" ADD COLUMN ") +
            columnSql(column));
    if (column.isText() && !column.allowZeroLength)
        setAllowZeroLength(def.name, column.name, false);
    if (column.required)
        setRequired(def.name, column.name, true);
    transaction.commit();
}

void Database::dropColumn(const QString &table, const QString &column)
{
    const TableDef def = tableDef(table);
    const ColumnDef &col = def.column(column);
    Transaction transaction(*this);
    // The rule triggers name the column, so they are removed before it is.
    setAllowZeroLength(def.name, col.name, true);
    setRequired(def.name, col.name, false);
    execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(def.name) + QStringLiteral(" DROP COLUMN ") +
            quoteIdentifier(col.name));
    transaction.commit();
}

void Database::renameColumn(const QString &table, const QString &from, const QString &to)
{
    const TableDef def = tableDef(table);
    const ColumnDef col = def.column(from);
    // Renaming to the same name in another case is allowed.
    if (def.hasColumn(to) && from.compare(to, Qt::CaseInsensitive) != 0)
        raiseJetError(JetErr::FieldExists, to);
    const bool zeroLengthRule = col.isText() && !col.allowZeroLength;
    const bool requiredRule = col.required;
    Transaction transaction(*this);
    // Rule triggers carry the column's name, so they are dropped now and made again under the new
    // name.
    setAllowZeroLength(def.name, col.name, true);
    setRequired(def.name, col.name, false);
    execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(def.name) + QStringLiteral(" RENAME COLUMN ") +
            quoteIdentifier(col.name) + QStringLiteral(" TO ") + quoteIdentifier(to));
    if (zeroLengthRule)
        setAllowZeroLength(def.name, to, false);
    // A NOT NULL column stays required through the rename, so a trigger is added only when it no
    // longer is.
    if (requiredRule && !tableDef(def.name).column(to).required)
        setRequired(def.name, to, true);
    transaction.commit();
}

namespace {

// Drops both triggers and makes them again when the rule is on, so it can be called any number of
// times. Inside a caller's transaction it runs as a savepoint.
void setRule(Database &db, Rule rule, const QString &table, const QString &column, bool on)
{
    const TableDef def = db.tableDef(table);
    const ColumnDef &col = def.column(column);
    const QString insertName = ruleTriggerName(rule, def.name, col.name, QStringLiteral("insert"));
    const QString updateName = ruleTriggerName(rule, def.name, col.name, QStringLiteral("update"));
    Transaction transaction(db);
    db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteIdentifier(insertName));
    db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteIdentifier(updateName));
    if (on) {
        const QString field = QStringLiteral("NEW.") + quoteIdentifier(col.name);
        // The zero-length rule fires on empty text and the required rule on NULL; the update
        // trigger fires only when that column is updated.
        const QString when =
            rule == Rule::ZeroLength ? field + QStringLiteral(" = ''") : field + QStringLiteral(" IS NULL");
        const int number = rule == Rule::ZeroLength ? JetErr::ZeroLengthField : JetErr::RequiredField;
        // RAISE(ABORT) undoes the statement that fired the trigger and fails it with this message.
        const QString body =
            QStringLiteral(" WHEN %1 BEGIN SELECT RAISE(ABORT, %2); END")
                .arg(when, quoteText(QStringLiteral("pvx:%1:%2.%3").arg(number).arg(def.name, col.name)));
        db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2")
                       .arg(quoteIdentifier(insertName), quoteIdentifier(def.name)) +
                   body);
        db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3")
                       .arg(quoteIdentifier(updateName), quoteIdentifier(col.name), quoteIdentifier(def.name)) +
                   body);
    }
    transaction.commit();
}

} // namespace

void Database::setAllowZeroLength(const QString &table, const QString &column, bool allow)
{
    // The trigger enforces "no zero-length", so allowing zero-length turns the rule off.
    setRule(*this, Rule::ZeroLength, table, column, !allow);
}

void Database::setRequired(const QString &table, const QString &column, bool required)
{
    setRule(*this, Rule::Required, table, column, required);
}

namespace {

// The files SQLite keeps beside a database: they belong to it.
const QStringList companionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

// A companion that does not exist is skipped without error.
void removeCompanions(const QString &path)
{
    for (const QString &suffix : companionSuffixes)
        QFile::remove(path + suffix);
}

// What became of SQLite's backup into a new file: SQLITE_OK when the copy is
// whole, else the failure with SQLite's words and the system's error number
// of the write that failed (0 when none did).
struct BackupOutcome
{
    int rc = SQLITE_OK;
    QString message;
    int systemError = 0;
};

BackupOutcome backupInto(sqlite3 *source, const QString &path)
{
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        if (backup) {
            // A step of -1 copies every page in one pass; finish returns the outcome of the whole
            // copy.
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        } else {
            // If init fails, the error is read from the target connection.
            rc = sqlite3_errcode(target);
        }
    }
    BackupOutcome outcome{rc};
    if (rc != SQLITE_OK) {
        outcome.message = QString::fromUtf8(sqlite3_errmsg(target));
        outcome.systemError = sqlite3_system_errno(target);
    }
    // A copy that succeeded but whose close failed is reported as a disk I/O error.
    if (sqlite3_close(target) != SQLITE_OK && rc == SQLITE_OK)
        outcome = {SQLITE_IOERR, QStringLiteral("disk I/O error")};
    return outcome;
}

// SQLite tells a full disk by its own code, having forgotten the system's
// error, and some failures come with no system error at all: the file is
// named either way.
QString copyFailureText(const BackupOutcome &copy, const QString &to)
{
    // The system's error is used first, then SQLite's full-disk code, then SQLite's own words.
    if (copy.systemError)
        return writeFailure(to, copy.systemError);
    if ((copy.rc & 0xFF) == SQLITE_FULL)
        return writeFailure(to, ENOSPC);
    return writeFailure(to, copy.message);
}

[[noreturn]] void raiseCopyFailure(const BackupOutcome &copy, const QString &to)
{
    raiseError(jetErrorNumber(copy.rc, copy.message), copyFailureText(copy, to), QStringLiteral("DAO.Database"));
}

} // namespace

void Database::copyFile(const QString &from, const QString &to)
{
    Database source = open(from);
    // The copy is made beside its target and takes the target's name only
    // when whole and on the disk, so a failed copy leaves the file it was to
    // replace.
    QTemporaryFile partial(QFileInfo(to).absolutePath() + QStringLiteral("/.copy-XXXXXX"));
    if (!partial.open())
        raiseFileAccessError(writeFailure(to, partial), to);
    // Kept as private as a new file of the program's: the user's access only.
    partial.setPermissions(QFile::permissions(from) & PrivateFileAccess);
    // Closed so that SQLite alone opens the empty file and writes the copy into it.
    partial.close();
    const BackupOutcome copy = backupInto(source.handle(), partial.fileName());
    if (copy.rc != SQLITE_OK) {
        // Only the companions are removed here; the partial file itself is removed by
        // QTemporaryFile.
        removeCompanions(partial.fileName());
        raiseCopyFailure(copy, to);
    }
    if (const QString failure = replaceWith(partial.fileName(), to); !failure.isEmpty())
        raiseFileAccessError(failure, to);
    // Companions left by the file replaced would be read as the new one's;
    // until the new file had its name they held the old one's last changes.
    removeCompanions(to);
    ProcessFileLock::releaseDeletedFiles(); // the file replaced may have been locked
}

void Database::copyTo(const QString &to)
{
    // Refuses a target that exists; on failure the partial copy and its companions are removed.
    if (QFileInfo::exists(to))
        raiseJetError(JetErr::DatabaseExists, to);
    const BackupOutcome copy = backupInto(handle(), to);
    if (copy.rc != SQLITE_OK) {
        QFile::remove(to);
        removeCompanions(to);
        raiseCopyFailure(copy, to);
    }
}

void Database::removeFile(const QString &path)
{
    // Companions go first; a missing database file is not an error.
    removeCompanions(path);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        raiseError(VbErr::PermissionDenied, QStringLiteral("Permission denied"), path);
    ProcessFileLock::releaseDeletedFiles(); // a list's sending lock kept its file open
}

void Database::renameFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        raiseError(VbErr::FileAlreadyExists, QStringLiteral("File already exists"), to);
    if (!QFile::rename(from, to))
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error"), from);
    // Any companions already at the target are removed first, so they cannot pass for the renamed
    // file's own; each one of the source's follows under the new name.
    for (const QString &suffix : companionSuffixes) {
        QFile::remove(to + suffix);
        QFile::rename(from + suffix, to + suffix);
    }
}

sqlite3 *Database::handle() const
{
    return connection().live();
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Database &db, Commit commit)
    : m_db(db)
{
    // The level holds for a whole transaction: it is set before it begins.
    if (commit == Commit::Durable && m_db.transactionDepth() == 0) {
        // Only an outermost durable transaction saves the current level and sets FULL; inner ones
        // run at the level already set.
        m_synchronous = m_db.scalar(QStringLiteral("PRAGMA synchronous")).toInt();
        m_db.execute(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    try {
        // A failed begin restores the level here, because the destructor never runs for a
        // constructor that throws.
        m_db.beginTrans();
    } catch (const VbError &) {
        restoreSynchronous();
        throw;
    }
}

Transaction::~Transaction()
{
    // A transaction that was not committed is rolled back, and a destructor cannot let the error
    // out.
    if (!m_done && m_db.isOpen()) {
        try {
            m_db.rollback();
        } catch (const VbError &) {
            // a failed rollback leaves nothing more to undo
        }
    }
    restoreSynchronous();
}

void Transaction::commit()
{
    // If the commit raises, m_done stays false and the destructor rolls the transaction back.
    m_db.commitTrans();
    m_done = true;
    restoreSynchronous();
}

void Transaction::restoreSynchronous()
{
    // Does nothing if no level was saved; resetting it afterwards makes repeated calls do nothing
    // too.
    if (!m_synchronous || !m_db.isOpen())
        return;
    try {
        m_db.execute(QStringLiteral("PRAGMA synchronous=%1").arg(*m_synchronous));
    } catch (const VbError &) {
        // the connection's later commits then wait for the disk as well
    }
    m_synchronous.reset();
}
