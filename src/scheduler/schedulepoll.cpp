/*
 * Runs the scheduler's poll. cTimer turns a scaled ten-second QTimer into tick signals. Each
 * ProcCallBack reads today's due mailings in the scheduler's order, keeps those whose time falls
 * in the current minute and launches each one. A launch first marks the mailing sent through the
 * database, and starts the sender only when that update returns true; a start that fails is
 * reported through the error utility. m_polling keeps a poll from running inside another, and
 * polled is emitted at the end of each poll that runs.
 */
#include "scheduler/schedulepoll.h"

#include "scheduler/adoutils.h"
#include "scheduler/senderlaunch.h"

#include "platform/timescale.h"
#include "platform/vberror.h"

#include <QScopedValueRollback>

cTimer::cTimer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &cTimer::tick);
}

void cTimer::StartTimerCallback()
{
    // The ten seconds pass through scaledInterval, so the core time scale can stretch or shorten
    // them; start on a running QTimer restarts it.
    m_timer.start(scaledInterval(PollMilliseconds));
}

void cTimer::EndTimerCallback()
{
    m_timer.stop();
}

void cTimer::KillTimerNow()
{
    m_timer.stop();
}

bool isDueInMinute(const QVariant &scheduledTime, const QTime &now)
{
    QTime time;
    // Only a QTime or QDateTime value is read; any other type, including null, leaves time
    // invalid, so it is never due.
    if (scheduledTime.typeId() == QMetaType::QTime)
        time = scheduledTime.toTime();
    else if (scheduledTime.typeId() == QMetaType::QDateTime)
        time = scheduledTime.toDateTime().time();
    // Only hour and minute are compared, so a mailing at 14:05 matches on each ten-second tick
    // from 14:05:00 to 14:05:59, and the sent mark in launch decides which of those matches starts
    // it.
    return time.isValid() && time.hour() == now.hour() && time.minute() == now.minute();
}

SchedulePoll::SchedulePoll(SchedulePollServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void SchedulePoll::ProcCallBack()
{
    if (m_polling)
        return;
    // The rollback holds m_polling true for the whole poll and restores false on every return or
    // exception, so a tick that arrives while a failure box runs its own event loop returns at
    // once.
    QScopedValueRollback<bool> polling(m_polling, true);
    const QDateTime now = m_services.now();
    const QDate today = now.date();
    const ScheduleOrder order = m_services.order();
    const auto due = m_services.database->ADOGetInformation(
        MailingStore::dueText(today), [&](Database &db) { return MailingStore(db).dueOn(today, order); });
    // A failed read gives an empty optional, taken as no due mailings; polled is still emitted.
    for (const ScheduledMailing &mailing : due.value_or(QList<ScheduledMailing>())) {
        if (isDueInMinute(mailing.scheduledTime, now.time()))
            launch(mailing);
    }
    emit polled();
}

void SchedulePoll::launch(const ScheduledMailing &mailing)
{
    const QString markSent = MailingStore::markSentText(mailing.number);
    // The mark is committed before the sender starts, and only the poll that
    // changed the row starts it: no mailing is sent twice.
    const bool marked = m_services.database->ADOUpdateRecordset(
        markSent, [&](Database &db) { return MailingStore(db).markScheduledSent(mailing.number); });
    if (!marked)
        return;
    QString failure;
    // The mark has already been written when the start is tried, so a mailing whose start fails
    // stays marked sent, and its failure becomes an error row that uses the update text as
    // context.
    if (!m_services.starter->start(QString::fromLatin1(SenderProgram),
                                   timedSenderArguments(mailing.number, m_services.launchKey()), &failure))
        cErrorUtil::ErrorLevel(QStringLiteral("ProcCallBack"), markSent, VbErr::FileNotFound, failure,
                               QString::fromLatin1(HoradexTitle));
}
