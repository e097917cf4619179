#include "engine/sendpacer.h"

#include "platform/timescale.h"

#include <QTimer>

namespace {
constexpr qint64 MinuteMs = 60000;
}

SendPacer::SendPacer(PacedSession &session, WaitDepth &waits, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_waits(waits)
{
    m_tmrPauseEachMessage.setObjectName(QStringLiteral("tmrPauseMsgs"));
    m_tmrPauseInBlocks.setObjectName(QStringLiteral("tmrPauseBlocks"));
    connect(&m_tmrPauseEachMessage, &QTimer::timeout, this, &SendPacer::tmrPauseEachMessage_Timer);
    connect(&m_tmrPauseInBlocks, &QTimer::timeout, this, &SendPacer::tmrPauseInBlocks_Timer);
}

void SendPacer::begin(const PacingOptions &options)
{
    m_options = options;
    // The stopped flag is the window's: a Stop pressed while the run was
    // being set up still holds.
    m_paused = false;
    m_afterBlockPause = false;
    m_pauseMinutes = 0;
    m_blockPauseEnds = QDateTime();
    m_tmrPauseInBlocks.stop();
}

void SendPacer::setStopped(bool stopped)
{
    m_stopped = stopped;
    if (!stopped)
        m_stopAtOnce = false;
    if (!stopped || !m_tmrPauseInBlocks.isActive())
        return;
    m_tmrPauseInBlocks.stop();
    // Not inside the caller's own state change.
    QMetaObject::invokeMethod(this, &SendPacer::endStopped, Qt::QueuedConnection);
}

void SendPacer::stopAtOnce()
{
    m_stopAtOnce = true;
    setStopped(true);
}

void SendPacer::endStopped()
{
    m_session.logLine(QStringLiteral("Stopping"));
    m_session.abortMailing();
}

bool SendPacer::beginReady(qint32 totalSent)
{
    // A stopped mailing ends as one stopped in a pause does: its lines and
    // its counts are written.
    if (m_stopped) {
        endStopped();
        return false;
    }
    if (m_paused) {
        m_session.logLine(QStringLiteral("Mailing is Paused... Sending Quit"));
        m_session.sayQuit();
        PauseMailing();
        return false;
    }
    if (blockPauseDue(totalSent)) {
        beginBlockPause();
        return false;
    }
    m_afterBlockPause = false;
    if (m_options.bInsertTimeDelay)
        waitForDelay();
    // The system ends the program during the delay: no message goes after it.
    if (m_stopAtOnce) {
        endStopped();
        return false;
    }
    return true;
}

bool SendPacer::blockPauseDue(qint32 totalSent) const
{
    // A block size or a pause length below 1 could never make a pause that
    // ends, so no pause begins.
    if (!m_options.bTimedBlocks || m_options.TimedBlockSize < 1 || m_options.TimeIncrement < 1)
        return false;
    return totalSent > 0 && totalSent % m_options.TimedBlockSize == 0 && !m_afterBlockPause;
}

void SendPacer::beginBlockPause()
{
    m_session.logLine(QStringLiteral("Mailing is pausing after the block of ") +
                      QString::number(m_options.TimedBlockSize) + QStringLiteral(" was sent. Sending Quit."));
    m_session.sayQuit();
    m_pauseMinutes = 0;
    m_afterBlockPause = true;
    m_tmrPauseInBlocks.setInterval(scaledInterval(MinuteMs));
    m_tmrPauseInBlocks.start();
    m_blockPauseEnds =
        QDateTime::currentDateTime().addMSecs(qint64(m_tmrPauseInBlocks.interval()) * m_options.TimeIncrement);
}

void SendPacer::waitForDelay()
{
    // A delay of 0 would be a timer that never ticks: there is nothing to wait for.
    if (m_options.TimeDelay < 1)
        return;
    m_delayElapsed = false;
    m_tmrPauseEachMessage.setInterval(scaledInterval(qint64(m_options.TimeDelay) * 100));
    m_tmrPauseEachMessage.start();
    WaitDepth::Scope wait(m_waits);
    waitUntil([this] { return m_delayElapsed || m_stopAtOnce; });
    m_tmrPauseEachMessage.stop();
}

void SendPacer::PauseMailing()
{
    m_session.logLine(QStringLiteral("Pausing"));
    {
        WaitDepth::Scope wait(m_waits);
        waitUntil([this] { return m_stopped || !m_paused; });
    }
    if (m_stopped) {
        endStopped();
        return;
    }
    m_session.logLine(QStringLiteral("Resuming"));
    m_session.reconnect();
}

void SendPacer::tmrPauseEachMessage_Timer()
{
    m_tmrPauseEachMessage.stop();
    m_delayElapsed = true;
}

void SendPacer::tmrPauseInBlocks_Timer()
{
    ++m_pauseMinutes;
    if (m_pauseMinutes >= m_options.TimeIncrement) {
        m_tmrPauseInBlocks.stop();
        m_blockPauseEnds = QDateTime();
        m_session.reconnect();
    }
}
