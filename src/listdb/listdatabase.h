#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>

// List files: a list file holds one table AddressList keyed on EAddress (key
// MyPrKey). The list operations, the imports and the extraction make, open
// and check them here; new lists take the temp folder's next name.
namespace ListEngine {

// True when the database has a table AddressList with a field EAddress.
bool IsPlenvoxDB(Database &db);
void CreateKeyIndex(Database &db, const QString &tname = QStringLiteral("AddressList"),
                    const QString &fName = QStringLiteral("EAddress"));
// The path of a new, closed, empty list file in the temp folder.
QString CreateBlankDatabase();
// A new temporary database, open: a list file when addTbl, else with no
// table (the caller makes its own AddressList).
Database CreateTargetDatabase(bool addTbl = false);
// Opens the list file fName for a list operation (either list of an
// operation on two): no database (not open) when the name lacks ".mdb" or
// the file lacks AddressList.
Database OpenListDatabase(const QString &fName);

// Rows of AddressList whose mailbox another row holds too, in any of its
// forms (mailboxKey: brackets, letter case, the domain's two forms), as a
// condition on the table.
QString RepeatedMailboxCondition();
// Whether a row of AddressList holds the mailbox of `address`, in any of its
// forms.
bool HoldsMailbox(Database &db, const QString &address);
// The later rows of each mailbox that several rows of AddressList hold, by
// row key in order: the rows DeleteRepeatedMailboxes deletes, so an import
// can name them.
QList<qint64> LaterRepeatedMailboxRows(Database &db);
// Deletes the later rows of each mailbox that several rows of AddressList
// hold: the first row (the lowest row key) stays.
void DeleteRepeatedMailboxes(Database &db);

} // namespace ListEngine
