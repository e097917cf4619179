#include "mailings/mailingrecord.h"

#include "common/stores/mailingstore.h"

#include <QDateTime>

void recordMailingOutcome(Database &systemDb, const MailingOutcome &outcome, const QString &dateSent,
                          const QString &program)
{
    MailingRun run;
    run.sent = outcome.passed;
    run.failed = outcome.failed;
    run.dateSent = dateSent;
    run.failedAttempt = outcome.end == MailingOutcome::Failed;
    run.reason = outcome.reason;
    run.when = QDateTime::currentDateTime();
    run.program = program;
    MailingStore(systemDb).recordRun(outcome.mailEventId, run);
}
