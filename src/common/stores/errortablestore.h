#pragma once

#include "common/stores/systemstore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The last failed attempt to send a mailing: when, and the mailing's total
// mailed at that moment.
struct FailedAttempt
{
    QDateTime when;
    qint32 totalMailed = 0;

    bool isValid() const { return when.isValid(); }
};

// One recorded failure: a row of table ErrorTable. Its number is given by the
// table; date and time stay empty but for failed attempts of a mailing.
struct ErrorRow
{
    QString ErrFunction; // where it failed
    QString ErrDescription;
    QString ErrSQLStr; // the statement that was run, if any
    QString ErrSource;
    qint32 ErrNumber = 0;
};

// The failures the scheduler records, and the failed attempts to send a
// mailing of both sending programs: the rows of table ErrorTable.
class ErrorTableStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The location under which a failed attempt is recorded; its statement
    // text names the mailing (attemptStatement).
    static constexpr auto AttemptFunction = "SendMail";
    static QString attemptStatement(qint32 mailEventName);

    void append(const ErrorRow &row);
    // Records that an attempt to send the mailing failed at that moment, and
    // why; totalMailed is the mailing's total mailed once the attempt's own
    // counts are in (kept in ErrNumber), so that a later send the server
    // accepts, which raises the total, is seen to come after it. program:
    // the program that sent it (ErrSource).
    void appendFailedAttempt(qint32 mailEventName, const QString &reason, const QDateTime &when, qint32 totalMailed,
                             const QString &program);
    // The last failed attempt of each mailing that has one.
    QHash<qint32, FailedAttempt> lastFailedAttempts();
    // Every row, in the order they were written.
    QList<ErrorRow> rows();
};
