#pragma once

#include "common/stores/mailingstore.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class cADOUtils;
class ProgramStarter;

// The poll timer: a ten-second tick, taken through the core time scale.
class cTimer : public QObject
{
    Q_OBJECT

  public:
    static constexpr int PollMilliseconds = 10000;

    explicit cTimer(QObject *parent = nullptr);
    // Starts (or restarts) the ticks.
    void StartTimerCallback();
    // Ends the ticks once started.
    void EndTimerCallback();
    // Stops the ticks while a question is open.
    void KillTimerNow();
    bool isRunning() const { return m_timer.isActive(); }

  signals:
    void tick();

  private:
    QTimer m_timer;
};

// What the poll works with: the database, the program starter, the clock,
// the launch key and the order of the scheduler's queries.
struct SchedulePollServices
{
    cADOUtils *database = nullptr;
    ProgramStarter *starter = nullptr;
    std::function<QDateTime()> now;
    std::function<QString()> launchKey;
    std::function<ScheduleOrder()> order;
};

// True when a scheduled time falls in the minute of `now` (hour and minute
// equal; a Null or unreadable time never does).
bool isDueInMinute(const QVariant &scheduledTime, const QTime &now);

// The poll: at every tick finds the active, unsent mailings of today whose
// scheduled time falls in the current minute, marks each one sent and then
// starts the unattended sender for it. A mailing that another poll marked
// first is left to that poll; a start that fails becomes an error row and
// the scheduler goes on.
class SchedulePoll : public QObject
{
    Q_OBJECT

  public:
    explicit SchedulePoll(SchedulePollServices services, QObject *parent = nullptr);

    // One tick. A tick that comes while a poll is still running (waiting in
    // its failure box) does nothing.
    void ProcCallBack();

  signals:
    // After every poll: the scheduler list is read again.
    void polled();

  private:
    void launch(const ScheduledMailing &mailing);

    SchedulePollServices m_services;
    bool m_polling = false;
};
