#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Database;

// The schedule of the mailings table and the error table of the system
// database, as the scheduler reads and writes them: the one owner of that
// SQL. Every call works on a database the caller opened; failures reach the
// caller as VbError.

// A mailing as the scheduler lists it.
struct ScheduledMailing
{
    qint32 number = 0;       // MailEventName
    QString listName;        // ListName
    QVariant scheduledDate;  // Null, QDate or (a date with a time of day) QDateTime
    QVariant scheduledTime;  // Null, QTime or QDateTime
    bool active = false;
    bool sent = false;       // MailingSent
};

// The columns the scheduler's queries may be ordered by.
enum class ScheduleSortField { ListName, MailEventName, ScheduledDate, ScheduledTime };

struct ScheduleOrder
{
    ScheduleSortField field = ScheduleSortField::ListName;
    bool descending = true;
};

// One row of the error table: where a failure happened, the SQL it concerned
// and the error.
struct ErrorTableRow
{
    QString function;    // ErrFunction
    QString description; // ErrDescription
    QString sql;         // ErrSQLStr
    QString source;      // ErrSource
    qint32 number = 0;   // ErrNumber
};

namespace ScheduleStore {

// The active (or inactive) mailings in the given order.
QList<ScheduledMailing> mailings(Database &db, bool active, ScheduleOrder order);
// The active, unsent mailings scheduled for the day (a date without a time
// of day), in the given order.
QList<ScheduledMailing> dueOn(Database &db, const QDate &day, ScheduleOrder order);
// Marks an unsent mailing sent with the text of the date sent. True only when
// this call changed the mailing's row: false when the mailing is missing or
// already marked, so two callers never both win the same row.
bool markSent(Database &db, qint32 number, const QString &dateSent);
// Makes a mailing active or inactive.
void setActive(Database &db, qint32 number, bool active);

// The statements' texts, as the scheduler's error rows quote them.
QString listText(bool active);
QString dueText(const QDate &day);
// The mark-sent statement followed by the mailing's number between apostrophes.
QString markSentText(qint32 number);
QString setActiveText(qint32 number, bool active);

// Adds a row to the error table; ID numbers itself, Date and Time stay empty.
void addErrorRow(Database &db, const ErrorTableRow &row);
// Every row of the error table in the order written.
QList<ErrorTableRow> errorRows(Database &db);

} // namespace ScheduleStore
