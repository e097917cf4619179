#pragma once

#include "engine/waitdepth.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

// The delivery options that slow a mailing down: a delay before every message
// and a pause of some minutes after every block of messages.
struct PacingOptions
{
    bool bInsertTimeDelay = false;
    qint32 TimeDelay = 0; // tenths of a second
    bool bTimedBlocks = false;
    qint32 TimedBlockSize = 0; // recipients per block
    qint16 TimeIncrement = 0;  // minutes of pause
};

// What the pacer asks of the send session it slows down.
class PacedSession
{
  public:
    virtual ~PacedSession() = default;
    virtual void logLine(const QString &line) = 0;
    virtual void sayQuit() = 0;
    // Opens the connection again after a pause; the session starts over.
    virtual void reconnect() = 0;
    // Ends the mailing before the end of its list.
    virtual void abortMailing() = 0;
};

// Decides, each time the server is ready for the next message, whether the
// mailing goes on, waits for its delay, pauses for the user, pauses between
// blocks or disconnects because it was stopped. It owns the two timers of
// the delay and the block pause.
class SendPacer : public QObject
{
    Q_OBJECT

  public:
    SendPacer(PacedSession &session, WaitDepth &waits, QObject *parent = nullptr);

    bool Paused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool Stopped() const { return m_stopped; }
    // A Stop takes effect at the next Ready, or at once during a block pause,
    // which waits for no Ready. Clearing it clears a stop at once too.
    void setStopped(bool stopped);
    // A Stop that does not let the delay before a message run out: the
    // system is ending the program.
    void stopAtOnce();
    bool stoppingAtOnce() const { return m_stopAtOnce; }

    // A new mailing: the flags are cleared and the options taken.
    void begin(const PacingOptions &options);

    // The beginning of every Ready. True when the next message is to be
    // prepared now (after its delay); false when Ready ends here.
    bool beginReady(qint32 totalSent);

    // True when each message waits for a delay first.
    bool delaysEachMessage() const { return m_options.bInsertTimeDelay; }
    int pauseMinutes() const { return m_pauseMinutes; }
    // When the block pause under way ends; invalid outside a block pause.
    QDateTime blockPauseEnds() const { return m_blockPauseEnds; }

    const QTimer &tmrPauseEachMessage() const { return m_tmrPauseEachMessage; }
    const QTimer &tmrPauseInBlocks() const { return m_tmrPauseInBlocks; }

  private:
    bool blockPauseDue(qint32 totalSent) const;
    void beginBlockPause();
    void waitForDelay();
    void PauseMailing();
    void endStopped();
    void tmrPauseEachMessage_Timer();
    void tmrPauseInBlocks_Timer();

    PacedSession &m_session;
    WaitDepth &m_waits;
    QTimer m_tmrPauseEachMessage{this}; // the delay before each message
    QTimer m_tmrPauseInBlocks{this};    // minute ticks of a block pause
    PacingOptions m_options;
    bool m_paused = false;
    bool m_stopped = false;
    bool m_stopAtOnce = false;
    bool m_delayElapsed = false;
    bool m_afterBlockPause = false;
    int m_pauseMinutes = 0;
    QDateTime m_blockPauseEnds;
};
