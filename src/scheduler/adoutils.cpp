/*
 * Gives every scheduler database call one shape: open the system database, run the caller's query
 * or statement on it, and turn any VbError into an empty result or false plus a row of the error
 * table. The Database lives only for one call, so it is closed when the function returns. The
 * recorder opens the database by itself, by path, apart from the caller's connection.
 */
#include "scheduler/adoutils.h"

#include "common/programfolders.h"
#include "common/stores/errortablestore.h"
#include "common/stores/systemstore.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

std::optional<QList<ScheduledMailing>>
cADOUtils::ADOGetInformation(const QString &sqlText, const std::function<QList<ScheduledMailing>(Database &)> &query)
{
    // Declared outside the try so that the query's own try below can use it. A failed open shows
    // the box and writes no error row.
    Database db;
    try {
        db = OpenSystemDatabase();
    } catch (const VbError &) {
        MsgBox(QStringLiteral("Fatal Connection Application Error"), vbOKOnly, QString::fromLatin1(HoradexTitle));
        return std::nullopt;
    }
    // Only failures of the query itself reach this handler, so a row under ADOGetInformation
    // always means the database did open.
    try {
        return query(db);
    } catch (const VbError &error) {
        cErrorUtil::ErrorLevel(QStringLiteral("ADOGetInformation"), sqlText, error);
        return std::nullopt;
    }
}

bool cADOUtils::ADOUpdateRecordset(const QString &sqlText, const std::function<bool(Database &)> &statement)
{
    try {
        Database db = OpenSystemDatabase();
        return statement(db);
    } catch (const VbError &error) {
        cErrorUtil::ErrorLevel(QStringLiteral("ADOUpdateRecordset"), sqlText, error);
        return false;
    }
}

namespace cErrorUtil {

void ErrorLevel(const QString &strErrFunction, const QString &SQLstr, const VbError &error)
{
    ErrorLevel(strErrFunction, SQLstr, error.number(), error.description(), error.source());
}

void ErrorLevel(const QString &strErrFunction, const QString &SQLstr, int number, const QString &description,
                const QString &source)
{
    // Any VbError from the open or the append is swallowed here, so ErrorLevel always returns
    // normally to callers that are already handling a failure.
    try {
        Database db = Database::open(SystemDatabasePath());
        ErrorTableStore(db).append({strErrFunction, description, SQLstr, source, number});
    } catch (const VbError &) {
        // The error table is the last place a failure can go.
    }
}

} // namespace cErrorUtil
