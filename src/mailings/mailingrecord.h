#pragma once

#include "engine/sendengine.h"

#include <QString>

class Database;

// Records how a run of a mailing ended on its row, by the one rule of both
// sending programs: the counts, the date sent (dateSent) when the server
// accepted anything, and for a failed run a failed attempt, which the
// console and the scheduler show; all in one transaction. program names the
// program that sent it. Raises VbError when the database cannot be written.
void recordMailingOutcome(Database &systemDb, const MailingOutcome &outcome, const QString &dateSent,
                          const QString &program);
