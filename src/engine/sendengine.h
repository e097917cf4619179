#pragma once

#include "engine/mailingstart.h"

#include <QObject>
#include <QString>

// The mailing engine as the send window and the program see it: two flags,
// one start call, and the signals through which it reports its progress, the
// result lines, the results of a completed mailing and the failures it
// stepped over (its questions and warnings go through the prompt seam).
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
    virtual qint32 sendEmailToList(const MailingStart &start) = 0;

    // True while the engine runs the event loop inside one of its own calls
    // (a delay, a pause, a question); it must not be released then.
    virtual bool inWait() const = 0;

  signals:
    void MailOutComplete(qint32 counter);
    void ResultString(const QString &ResultText);
    void ReenableSendButton();
    void CounterUpdate(qint32 nSent, qint32 nFailed);
    void sckState(const QString &sState);
    // A mailing starts: the result lines of the last one go.
    void MailingStarted();
    // A result line, with the Ok or Fail picture when bPicture.
    void Mailed(const QString &SendStr, bool bPicture, bool bPass);
    // A mailing has completed: its number, the accepted and refused counts
    // and the text of its start date (the mailing's date sent).
    void MailingResults(qint32 mailEventId, qint32 sent, qint32 failed, const QString &dateSent);
    // A mailing ended without any message accepted, refused at its start or
    // aborted: its number and the count of addresses it was to reach.
    void MailingNotSent(qint32 mailEventId, qint32 failed);
    // The selection turned out empty when the walk began.
    void NoAddresses();
    // The system database could not be opened at the start (the error's
    // number): the unattended sender ends on it.
    void SystemDatabaseUnavailable(qint32 number);
    // A failure the engine stepped over, with the location text of the
    // procedure; the main program writes it to its error log.
    void ErrorLogged(const QString &location, qint32 number, const QString &description);
    // The engine has left its last wait: a release held back may go ahead.
    void waitsEnded();
};
