#pragma once

#include "common/stores/mailingstore.h"

#include <QString>

// Runs of mailings whose record is not yet on their rows (another program
// held the system database's write lock when they ended). Each run is kept
// in a file of its own in the system folder's PendingRuns folder until it is
// written, by the program that sent it or by whichever program opens the
// system database next, so a run is never lost, however its program ends.

// Keeps a run of a mailing; the path of its file. Raises VbError when the
// file cannot be written.
QString keepPendingRun(qint32 mailEventName, const MailingRun &run);

// Writes the run kept in the file onto its mailing's row, without waiting
// for the write lock, and deletes the file; no two programs write one run.
// False while the run stays kept (the lock is held elsewhere, or another
// program is writing it now); true once it is written, by this call or
// another program's. Raises VbError for any other failure of the database.
bool writePendingRun(Database &systemDb, const QString &file);

// Writes every kept run it can into the system database at the path; those
// it cannot stay kept. Nothing is raised.
void writePendingRuns(const QString &systemDatabasePath);

// Adds the runs kept for the mailing to it as read from its row: a run not
// yet written counts as recorded.
void addPendingRuns(Mailing &mailing);
