#pragma once

#include <QString>
#include <QVariant>

// The start-up check of the system database: create it when it is missing,
// and when its schema version is not the current one, build a new file with
// the current schema, copy every user table into it and put it in place,
// keeping the previous file as plenvox.pvf.old.

// Called by start-up. A file that is not a database at all is reported and
// left as it is; its error then reaches the caller.
void VerifySystemDatabase();

// The schema version of system/plenvox.pvf: 0 when missing, PVFVersion of
// table ProductVersion, else 2 or 1 by the shape of table List.
qint16 GetSystemDatabaseVersion();

// Copies every user table of plenvox.pvf into the new file at newPath (made
// with the current schema) and, when every table was copied without error,
// renames the new file into place. Each failure is reported and the copy
// goes on; an incomplete copy leaves plenvox.pvf as it was.
void UpgradeSystemDatabase(const QString &newPath);

// The value the copy writes for a Null or empty old value, by the Jet type
// code of the new column.
QVariant DefaultValueForFieldType(int fieldType);
