#pragma once

#include <QByteArray>
#include <QString>

class VbError;

// Appends one record for an error to Errors.log in the program folder: the
// version, the date and time, "Called From: " and the location (the
// procedure's name, " in " and its window, class or module), then the error's
// number and description, and an empty line. Shows nothing and never fails
// towards its caller.
void LogError(const QString &location, int number, const QString &description);
void LogError(const QString &location, const VbError &error);
// Logs the exception being handled (call it inside a catch block); outside
// one it logs error 0 with an empty description.
void LogError(const QString &location);

// LogError's record, in its two parts around the date and time, for a writer
// that dates it itself.
struct ErrorRecord
{
    QByteArray beforeDate;
    QByteArray afterDate;
};
ErrorRecord errorRecord(const QString &location, int number, const QString &description);

// The word the main program leaves when it ends without its user closing it,
// so no end goes unexplained: the reason on standard error ("Plenvox HTML: "
// and the reason) and as a record in Errors.log (number 0, the reason).
void logProgramEnd(const QString &location, const QString &reason);
// From now on a fatal signal (a crash, a fatal error) leaves that word, with
// fatalSignalReason(), before it ends the program as it would have.
void logFatalSignals(const QString &location);
