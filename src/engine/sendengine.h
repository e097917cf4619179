#pragma once

#include <QObject>
#include <QString>

class QTimer;

// What the mailing engine uses of the send window that created it: the
// result list and the three timers the window lends it.
class SendWindowHost
{
  public:
    virtual ~SendWindowHost() = default;

    // Appends a result line, with the Ok or Fail picture when bPicture.
    virtual void AddMailed(const QString &SendStr, bool bPicture, bool bPass) = 0;
    // Empties the result list (at every start of a mailing).
    virtual void clearMailingList() = 0;

    virtual QTimer *tmrPauseMsgs() = 0;   // delay before each message
    virtual QTimer *tmrPauseBlocks() = 0; // minute ticks of a block pause
    virtual QTimer *tmrState() = 0;       // poll of the connection state
};

// The mailing engine as the send window sees it: two flags, one start call
// and the engine's events.
class SendEngine : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual bool Paused() const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool Stopped() const = 0;
    virtual void setStopped(bool stopped) = 0;

    // 1 when the connection was started, 0 when the start was refused.
    virtual qint32 sendEmailToList(const QString &FromAddress, const QString &ErrorsTo, const QString &ReplyTo,
                                   const QString &XURL, const QString &MailServer) = 0;

    // True while the engine runs the event loop inside one of its own calls
    // (a delay, a pause, a question); it must not be released then.
    virtual bool inWait() const = 0;

  signals:
    void MessageSent(qint32 counter);
    void MailOutComplete(qint32 counter);
    void ResultString(const QString &ResultText);
    void ReenableSendButton();
    void CounterUpdate(qint32 nSent, qint32 nFailed);
    void sckState(const QString &sState);
    // The system database could not be opened at the start (the error's
    // number): the unattended sender ends on it.
    void SystemDatabaseUnavailable(qint32 number);
    // The engine has left its last wait: a release held back may go ahead.
    void waitsEnded();
};
