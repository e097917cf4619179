#pragma once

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
