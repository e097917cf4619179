#pragma once

#include "engine/enginenotice.h"
#include "engine/mailingstart.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// How one run of a mailing ended, for the mailing's record.
struct MailingOutcome
{
    enum End { Completed, Stopped, Failed };

    qint32 mailEventId = 0;
    End end = Completed;
    qint32 passed = 0; // addresses the server accepted
    qint32 failed = 0; // addresses tried and refused, or not sendable
    // The run's start, as the text a mailing's date sent is written in.
    QString dateSent;
    // Why a failed run ended; empty for the others.
    QString reason;
};

// The mailing engine as the send window and the program see it: two flags,
// one start call, one question it asks, and one set of signals through which
// it reports everything else: its progress, the result lines, the results of
// a completed mailing, what the user must be told and the failures it
// stepped over. It shows no window: its program binds the notices and the
// question to its prompts.
class SendEngine : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual bool Paused() const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool Stopped() const = 0;
    virtual void setStopped(bool stopped) = 0;
    // Stops the running mailing as Stop does, for a reason its send log and
    // its result lines give, but at once: the system is ending the program,
    // or the user will not wait for the server's answer after a Stop. A
    // message whose end has gone out gets a few seconds for its answer, by
    // which it is marked or counted failed, as the server may have taken it;
    // any other message under way, or one still unanswered then, is
    // abandoned (its recipients stay unmarked). The run ends with its record.
    void stopBecause(const QString &reason)
    {
        m_stopReason = reason;
        setStopped(true);
        endRunAtOnce();
    }

    // 1 when the connection was started, 0 when the start was refused.
    virtual qint32 sendEmailToList(const MailingStart &start) = 0;

    // True while the engine runs the event loop inside one of its own calls
    // (a delay, a pause, a question); it must not be released then.
    virtual bool inWait() const = 0;
    // True from a start that went ahead until its run has ended.
    virtual bool running() const = 0;

    // The one question: the message names merge fields the list lacks; true
    // sends it anyway. Unanswered (none bound), the mailing goes on.
    using InvalidFieldsQuestion = std::function<bool(const QStringList &invalidFields)>;
    void setInvalidFieldsQuestion(InvalidFieldsQuestion question) { m_invalidFieldsQuestion = std::move(question); }

    // Keeps the record of a run before its first message: the mailing, the
    // run's start as the text a date sent is written in, and the number of
    // addresses it selected. It answers why the record cannot be kept, and
    // the start is then refused, as nothing sent could be counted; the empty
    // text once it is kept. None set: nothing is kept.
    using RunKeeper = std::function<QString(qint32 mailEventId, const QString &dateSent, qint32 addresses)>;
    void setRunKeeper(RunKeeper keeper) { m_runKeeper = std::move(keeper); }

  protected:
    // Ends the run under way now, wherever its conversation with the server
    // stands, once a message whose end has gone out has its answer or a few
    // seconds have passed; nothing when no run is under way.
    virtual void endRunAtOnce() = 0;

    // Why the mailing was stopped, when something other than its user
    // stopped it; empty otherwise. A start clears it.
    QString stopReason() const { return m_stopReason; }
    void clearStopReason() { m_stopReason.clear(); }

    bool continueWithInvalidFields(const QStringList &invalidFields) const
    {
        return !m_invalidFieldsQuestion || m_invalidFieldsQuestion(invalidFields);
    }
    QString keepRun(qint32 mailEventId, const QString &dateSent, qint32 addresses) const
    {
        return m_runKeeper ? m_runKeeper(mailEventId, dateSent, addresses) : QString();
    }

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
    // A run of a mailing has ended, however it ended: completed, stopped by
    // the user, or failed (refused at its start or aborted).
    void MailingEnded(const MailingOutcome &outcome);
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
    // Something the user must be told; the engine waits until it is.
    void Notice(const EngineNotice &notice);

  private:
    InvalidFieldsQuestion m_invalidFieldsQuestion;
    RunKeeper m_runKeeper;
    QString m_stopReason;
};

// How this process binds every engine it makes to its prompts: each
// program's main() sets it once; an engine applies it when it is made.
void setEngineBinding(std::function<void(SendEngine &)> bind);
void bindEngine(SendEngine &engine);
