#include "listdb/importrowsaccount.h"

#include <QStringList>

namespace {

// "1 row" or "3 rows", and the verb that goes with the number.
QString rowsWith(qint64 rows, const char *one, const char *more)
{
    return QStringLiteral("%1 %2").arg(rows).arg(QLatin1String(rows == 1 ? one : more));
}

} // namespace

QString ImportRowsAccount::text() const
{
    if (read == 0)
        return {};
    const bool rows = counted == Counted::Rows;
    // The line of rows left out; rows are named by number, found addresses
    // only counted.
    auto leftOut = [rows](const RowTally &tally, const char *one, const char *more) -> QString {
        return rowsWith(tally.rows(), one, more) + (rows ? QStringLiteral(": ") + tally.rowsText() : QString()) +
               QLatin1Char('.');
    };
    QStringList parts{rowsWith(listed, "is in the list", "are in the list")};
    if (!setApart.isEmpty())
        parts << (rows ? rowsWith(setApart.rows(), "without a valid address was set apart",
                                  "without a valid address were set apart") +
                             QStringLiteral(" (") + setApart.rowsText() + QLatin1Char(')')
                       : rowsWith(setApart.rows(), "not a valid address was set apart",
                                  "not valid addresses were set apart"));
    if (!twoAddresses.isEmpty())
        parts << rowsWith(twoAddresses.rows(), "holding two addresses in one cell was set apart",
                          "holding two addresses in one cell were set apart") +
                     QStringLiteral(" (") + twoAddresses.rowsText() + QLatin1Char(')');
    if (notSelected > 0)
        parts << rowsWith(notSelected, "did not meet the selection criteria", "did not meet the selection criteria");
    QStringList lines{(rows ? rowsWith(read, "row was read: ", "rows were read: ")
                            : rowsWith(read, "address was found: ", "addresses were found: ")) +
                      parts.join(QLatin1String(", ")) + QLatin1Char('.')};
    if (!repeated.isEmpty())
        lines << (rows ? leftOut(repeated, "row repeated an address already in the list and was left out",
                                 "rows repeated an address already in the list and were left out")
                       : leftOut(repeated, "address found repeated one already in the list and was left out",
                                 "addresses found repeated one already in the list and were left out"));
    if (!refused.isEmpty())
        lines << (rows ? leftOut(refused, "row was refused by the list and left out",
                                 "rows were refused by the list and left out")
                       : leftOut(refused, "address found was refused by the list and left out",
                                 "addresses found were refused by the list and left out"));
    if (!withoutContact.isEmpty())
        lines << leftOut(withoutContact, "row belongs to no contact and was left out",
                         "rows belong to no contact and were left out");
    return lines.join(QLatin1Char('\n'));
}
