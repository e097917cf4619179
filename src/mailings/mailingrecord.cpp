#include "mailings/mailingrecord.h"

#include "common/programfolders.h"
#include "common/stores/mailingstore.h"
#include "common/stores/pendingruns.h"
#include "engine/sendlog.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace {

MailingRun mailingRunOf(const MailingOutcome &outcome, const QString &dateSent, const QString &program)
{
    MailingRun run;
    run.sent = outcome.passed;
    run.failed = outcome.failed;
    run.dateSent = dateSent;
    run.failedAttempt = outcome.end == MailingOutcome::Failed;
    run.reason = outcome.reason;
    run.when = QDateTime::currentDateTime();
    run.program = program;
    return run;
}

void showRecordFailure()
{
    MsgBox(QStringLiteral("Could not update Mailing results into the MailEvent database."), vbExclamation);
}

} // namespace

void recordMailingOutcome(Database &systemDb, const MailingOutcome &outcome, const QString &dateSent,
                          const QString &program)
{
    MailingStore(systemDb).recordRun(outcome.mailEventId, mailingRunOf(outcome, dateSent, program));
}

MailingRunRecorder::MailingRunRecorder(QObject *parent)
    : QObject(parent)
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &MailingRunRecorder::retry);
}

bool MailingRunRecorder::record(const MailingOutcome &outcome, const QString &dateSent, const QString &program)
{
    KeptRun run{outcome.mailEventId, {}, false};
    try {
        run.file = keepPendingRun(outcome.mailEventId, mailingRunOf(outcome, dateSent, program));
    } catch (const VbError &) {
        // Without a file to keep it in, the run is written now or not at all.
        try {
            Database systemDb = Database::open(SystemDatabasePath());
            recordMailingOutcome(systemDb, outcome, dateSent, program);
            return true;
        } catch (const VbError &) {
            showRecordFailure();
            return false;
        }
    }
    if (write(run))
        return true;
    tell(QStringLiteral("The record of this mailing waits: the Plenvox database cannot be written now (another "
                        "program holds it). It is written as soon as it can be, by this program or, should this "
                        "program end first, by the next program that opens the database."));
    m_kept.append(run);
    m_retry.start();
    return false;
}

bool MailingRunRecorder::write(KeptRun &run)
{
    try {
        Database systemDb = Database::open(SystemDatabasePath());
        systemDb.failAtOnceWhenLocked(); // tried again by the timer, never held up here
        return writePendingRun(systemDb, run.file);
    } catch (const VbError &error) {
        if (error.number() != JetErr::Locked && !run.failureShown) {
            run.failureShown = true;
            showRecordFailure();
        }
        return false;
    }
}

void MailingRunRecorder::retry()
{
    for (qsizetype i = 0; i < m_kept.size();) {
        if (!write(m_kept[i])) {
            ++i;
            continue;
        }
        const qint32 mailEventId = m_kept.takeAt(i).mailEventId;
        tell(QStringLiteral("The record of mailing %1 has been written.").arg(mailEventId));
        emit recorded(mailEventId);
    }
    if (m_kept.isEmpty())
        m_retry.stop();
}

void MailingRunRecorder::tell(const QString &line)
{
    SendLog().writeLines({line});
    emit told(line);
}

MailingRunRecorder &mailingRunRecorder()
{
    // Made with the application, which ends its timer before it goes.
    static QPointer<MailingRunRecorder> recorder;
    if (!recorder)
        recorder = new MailingRunRecorder(QCoreApplication::instance());
    return *recorder;
}
