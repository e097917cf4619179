#pragma once

#include "common/stores/mailingstore.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;
class VbError;

// The scheduler's way to the system database: every call opens the database
// afresh and closes it before it returns, so the main program and the
// unattended senders share the file between calls. Its failures become rows
// of the error table; the one failure that the user sees is a database that
// cannot be opened for a query.
class cADOUtils
{
  public:
    // Runs a query. Nothing comes back when the database cannot be opened
    // ("Fatal Connection Application Error" is shown) or the query fails (an
    // error row under "ADOGetInformation" quoting sqlText).
    std::optional<QList<ScheduledMailing>>
    ADOGetInformation(const QString &sqlText, const std::function<QList<ScheduledMailing>(Database &)> &query);

    // Runs a statement: true when it ran and reported success. A failure is
    // recorded under "ADOUpdateRecordset" quoting sqlText; nothing is shown.
    bool ADOUpdateRecordset(const QString &sqlText, const std::function<bool(Database &)> &statement);
};

// The error recorder: writes one row of the error table for a failure of the
// scheduler, never failing towards its caller (a row that cannot be written
// is lost).
namespace cErrorUtil {
void ErrorLevel(const QString &strErrFunction, const QString &SQLstr, const VbError &error);
void ErrorLevel(const QString &strErrFunction, const QString &SQLstr, int number, const QString &description,
                const QString &source);
} // namespace cErrorUtil

// The title of every box the scheduler shows.
inline constexpr auto HoradexTitle = "Horadex";
