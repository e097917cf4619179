#pragma once

#include <QString>

struct sqlite3;
class VbError;

// The Jet error numbers that callers branch on, in one table. SQLite failures
// are raised as VbError with these numbers.
namespace JetErr {
inline constexpr int ReservedError = 3000; // any failure without a number of its own
inline constexpr int InvalidArgument = 3001;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;
inline constexpr int TableExists = 3010;
inline constexpr int OperationCanceled = 3059; // a statement of outside text stopped by the user
inline constexpr int NoTransaction = 3034;
inline constexpr int ResourcesExceeded = 3035; // the import reader's memory limit reached
inline constexpr int DiskOrNetworkError = 3043;
inline constexpr int NotValidPath = 3044; // a folder of a file-per-table source that is not there
inline constexpr int DatabaseCorrupt = 3049;
inline constexpr int CannotOpen = 3051;
inline constexpr int TooFewParameters = 3061;
inline constexpr int SyntaxError = 3075;
inline constexpr int TableNotFound = 3078;
inline constexpr int UndefinedFunction = 3085;
inline constexpr int CharactersAfterEnd = 3142;
inline constexpr int NoReadPermission = 3112; // a source table the user may not read
inline constexpr int FieldTooSmall = 3163;
inline constexpr int TooManyFields = 3190;
inline constexpr int RecordDeleted = 3167;
inline constexpr int DatabaseExists = 3204;
inline constexpr int Locked = 3218;
inline constexpr int QueryTimeout = 3234; // a statement of outside text stopped at its deadline
inline constexpr int FieldInIndex = 3280;
inline constexpr int PrimaryKeyExists = 3283;
inline constexpr int ItemNotFound = 3265;
inline constexpr int RequiredField = 3314;
inline constexpr int ZeroLengthField = 3315;
inline constexpr int NotExpectedFormat = 3274; // a table file of the wrong kind
inline constexpr int NotADatabase = 3343;
inline constexpr int FieldExists = 3380;
inline constexpr int ObjectInvalid = 3420;
inline constexpr int TypeMismatch = 3464;
} // namespace JetErr

// Raises the Jet error `number`; `name` fills the place its text names
// (a file, table, field or query text).
[[noreturn]] void raiseJetError(int number, const QString &name = {});

// Whether `error` is the engine's error `number` in its own words, as
// raiseJetError raises it, rather than a fault a driver describes itself
// under that number.
bool isJetError(const VbError &error, int number);

// Raises the SQLite failure `rc` of `db` as its Jet error; `context` is the
// statement or file it concerns.
[[noreturn]] void raiseSqliteError(sqlite3 *db, int rc, const QString &context = {});

// The Jet number a SQLite result code and message stand for.
int jetErrorNumber(int extendedCode, const QString &message);
