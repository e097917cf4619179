#pragma once

#include <QString>

// The system database system/plenvox.pvf: eight tables (Plenvox, List,
// MailEvent, Message, ErrorTable, Profile, POPAccounts, ProductVersion)
// shared by the main program, the unattended sender and the scheduler.

// The schema version this program writes and expects.
inline constexpr qint16 CurrentSchemaVersion = 9;

// Makes a new system database at path, replacing any file there. With
// zeroLength the description-like columns accept an empty text; with
// defaults the default delivery options are written and the user is asked
// whether to make the sample data. Failures reach the caller; what was done
// before stays done.
void CreateSystemDatabase(const QString &path, bool zeroLength, bool defaults);

// Lets the 21 columns that take free text accept an empty text.
void AllowZeroLengthTextFields(const QString &path);

// The number of rows of table whose column equals value (without regard to
// case); -1, with an error-log record, after a failure.
qint32 CountRecordsBySpecificStringValue(const QString &database, const QString &table, const QString &column,
                                         const QString &value);
