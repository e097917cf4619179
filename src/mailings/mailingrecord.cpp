#include "mailings/mailingrecord.h"

#include "common/programfolders.h"
#include "common/stores/mailingstore.h"
#include "common/stores/pendingruns.h"
#include "engine/headerblock.h"
#include "engine/sendlog.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <memory>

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

MailingRunRecorder::MailingRunRecorder(QObject *parent)
    : QObject(parent)
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &MailingRunRecorder::retry);
}

MailingRunRecorder::~MailingRunRecorder() = default;

void MailingRunRecorder::follow(SendEngine &engine, const RunRecordRule &rule)
{
    // An engine sends one run at a time.
    auto sending = std::make_shared<qint32>(0);
    engine.setRunKeeper([this, rule, sending](qint32 mailEventId, const QString &dateSent, qint32 addresses) {
        *sending = mailEventId;
        return begin(mailEventId, dateSent, rule.program, addresses);
    });
    // The counts come after the sent marks of the message they count.
    connect(&engine, &SendEngine::CounterUpdate, this,
            [this, sending](qint32 sent, qint32 failed) { progress(*sending, sent, failed); });
    connect(&engine, &SendEngine::MailingEnded, this, [this, rule](const MailingOutcome &outcome) {
        record(outcome, rule.datedByEnd ? StartDateText(QDateTime::currentDateTime()) : outcome.dateSent, rule.program);
    });
}

QString MailingRunRecorder::begin(qint32 mailEventId, const QString &dateSent, const QString &program, qint32 addresses)
{
    MailingRun start;
    start.dateSent = dateSent;
    start.program = program;
    try {
        m_running[mailEventId] = std::make_unique<PendingRun>(mailEventId, start, addresses);
    } catch (const VbError &error) {
        m_running.erase(mailEventId);
        return error.description();
    }
    return {};
}

void MailingRunRecorder::progress(qint32 mailEventId, qint32 sent, qint32 failed)
{
    if (const auto running = m_running.find(mailEventId); running != m_running.end())
        running->second->progress(sent, failed);
}

std::unique_ptr<PendingRun> MailingRunRecorder::endedRun(const MailingOutcome &outcome, const MailingRun &run)
{
    std::unique_ptr<PendingRun> kept;
    if (const auto running = m_running.find(outcome.mailEventId); running != m_running.end()) {
        kept = std::move(running->second);
        m_running.erase(running);
    }
    try {
        if (!kept) // a start refused before it sent
            kept = std::make_unique<PendingRun>(outcome.mailEventId, run, 0);
    } catch (const VbError &) {
        return nullptr;
    }
    try {
        kept->end(run);
    } catch (const VbError &) {
        // The file keeps the run's last counts, and its lock: the end goes
        // onto the row under the run's own identity all the same, so that
        // the file, should it outlive this program, adds nothing again.
    }
    return kept;
}

bool MailingRunRecorder::record(const MailingOutcome &outcome, const QString &dateSent, const QString &program)
{
    MailingRun run = mailingRunOf(outcome, dateSent, program);
    std::unique_ptr<PendingRun> kept = endedRun(outcome, run);
    if (!kept) {
        // A run refused before it sent that no file can keep: written now, or
        // not at all.
        try {
            run.id = newRunId(outcome.mailEventId);
            Database systemDb = Database::open(SystemDatabasePath());
            MailingStore(systemDb).recordRun(outcome.mailEventId, run);
            return true;
        } catch (const VbError &) {
            showRecordFailure();
            return false;
        }
    }
    QString why;
    if (write(*kept, &why))
        return true;
    // Kept in its file, the run is not lost: it is written later, and the
    // words say so, whatever keeps it from the database now.
    tell(QStringLiteral("The record of this mailing waits: the Plenvox database cannot be written now (%1). It is "
                        "written as soon as it can be, by this program or, should this program end first, by the "
                        "next program that starts.")
             .arg(why));
    m_kept.push_back(std::move(kept));
    m_retry.start();
    return false;
}

bool MailingRunRecorder::write(PendingRun &kept, QString *why)
{
    const QString heldElsewhere = QStringLiteral("another program holds it");
    try {
        Database systemDb = Database::open(SystemDatabasePath());
        systemDb.failAtOnceWhenLocked(); // tried again by the timer, never held up here
        if (kept.write(systemDb))
            return true;
        if (why)
            *why = heldElsewhere;
    } catch (const VbError &error) {
        if (why)
            *why = error.number() == JetErr::Locked ? heldElsewhere : error.description();
    }
    return false;
}

void MailingRunRecorder::retry()
{
    for (auto kept = m_kept.begin(); kept != m_kept.end();) {
        if (!write(**kept)) {
            ++kept;
            continue;
        }
        const qint32 mailEventId = (*kept)->mailEventName();
        kept = m_kept.erase(kept);
        tell(QStringLiteral("The record of mailing %1 has been written.").arg(mailEventId));
        emit recorded(mailEventId);
    }
    if (m_kept.empty())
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
