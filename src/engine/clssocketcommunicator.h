#pragma once

#include "engine/engineerrorlog.h"
#include "engine/messagecomposer.h"
#include "engine/sendengine.h"
#include "engine/sendlog.h"
#include "engine/sendpacer.h"
#include "engine/sendsettings.h"
#include "platform/descriptorreserve.h"
#include "socket/clssocket.h"

#include <QDateTime>
#include <QList>
#include <QTimer>

#include <memory>
#include <optional>

class clsListMgr;
class VbError;

// The mailing engine: sends one mailing at a time over one SMTP connection,
// driven by the socket library's events. It walks the mailing's list through
// the list manager, hands the library each recipient (or block of recipients)
// and its message, counts and marks the accepted addresses, writes the send
// log and reports its progress and results through its signals; its one
// question (invalid fields) and its warnings go through the prompt
// seam. It owns its timers: the state poll runs from its creation until it
// goes, the delay and the block pause while a mailing asks for them.
class clsSocketCommunicator : public SendEngine, private PacedSession, private EngineErrorLog
{
    Q_OBJECT

  public:
    // mailing: the current-mailing object.
    explicit clsSocketCommunicator(clsListMgr &mailing, QObject *parent = nullptr);
    ~clsSocketCommunicator() override;

    bool Paused() const override { return m_pacer.Paused(); }
    void setPaused(bool paused) override { m_pacer.setPaused(paused); }
    bool Stopped() const override { return m_pacer.Stopped(); }
    void setStopped(bool stopped) override { m_pacer.setStopped(stopped); }
    bool inWait() const override { return m_waits.inWait(); }
    bool running() const override { return m_running; }

    qint32 sendEmailToList(const MailingStart &start) override;

    // One line of the send log, with the start block before it or the end
    // block after it.
    void LogSend(const QString &SendStr, bool bStartMailing = false, bool bEndMailing = false);
    // Ends the running mailing early: stopped when the user stopped it, else
    // failed for the reason given last by abortWithReason.
    void AbortCleanup();
    // The server did not answer in time.
    void TimeoutAndCleanup();

    bool personalizedMode() const { return m_composer.personalizedMode(); }
    clsSocket &socket() { return *sckWirelet; }

  protected:
    void endRunAtOnce() override;

  private:
    // The socket library's events.
    void sckWirelet_Connected();
    void sckWirelet_DataRecieved(const QString &sCMD, const QString &sResponse);
    void sckWirelet_Disconnected();
    void sckWirelet_Ready();
    void sckWirelet_SENDFrom();
    void sckWirelet_SENDTo();
    void sckWirelet_SENDToArray();
    void sckWirelet_SENDBody();
    void sckWirelet_SENT(const udtAddressList &sAddr);
    void sckWirelet_SENTBlock(const QList<udtAddressList> &block);
    void sckWirelet_State(int socketstate);
    void sckWirelet_Timeout(const QString &sCMD);
    void tmrStateClock_Timer();

    // Refusals and transport errors that leave the conversation stuck.
    void abortWithReason(const QString &reason);
    // Ends the run stopped at once, unless one of the engine's own waits is
    // on the stack: its caller goes on when it returns, so the run ends once
    // the last wait has been left. A message whose end has gone out is
    // waited for first, briefly: the server may have taken it.
    void abandonRun();
    // The answer to the message whose end has gone out, read without the
    // event loop for what is left of the answer's wait.
    void awaitTheAnswerWithoutTheLoop();
    // The end of the message under way has gone out and the server has not
    // answered it yet.
    bool messageEndUnanswered() const;
    // A run stopped at once ends once the answer to its message is in.
    void endRunStoppedAtOnce();
    // Why a stop ends the run, for its "Reason:" line: the one it was given,
    // else its user's Stop; empty when the run was not stopped, or another
    // reason ended it (the server's, a failure's).
    QString stoppedReason() const;
    // Why a start that did not open its list goes no further.
    QString listOpenFailure(std::optional<qint32> systemDatabaseFailure) const;
    // Why a start a notice refused goes no further: what its selection failed
    // on (the notice only follows it), else what its first notice said.
    QString startFailure() const;

    // Ends a start that goes no further, closing the mailing's data; the send
    // log ends on the reason and its end block.
    qint32 refuseStart(const QString &reason);
    // The end of a refused start, once: recorded, and the reason with the
    // end block in the send log and the window.
    void endRefusedStart(const QString &reason);
    // Why the mailing cannot start (empty when it can): the message's files,
    // its addresses and the message built once.
    QString startSession(const MailingStart &start);
    bool acceptInvalidFields();
    void connectToServer();
    // The next address of the selection that can be sent to, its domain in
    // ASCII form; one that fails the address check, needs SMTPUTF8 or is too
    // long for a mail path is counted failed on the way, never sent.
    QString GetNextAddress();
    // Counts an address failed without offering it to the server, logged
    // and shown by address.
    void failUnsent(const QString &address, const QString &why);
    void countFailed(const QString &address, const QString &why);
    // The recipients of the message under way get nothing: counted failed,
    // and the transaction begun for them is reset.
    void failMessage(const QStringList &addresses, const QString &why);
    void GetNewRecipient();
    // The To line's name of the current recipient in one message each;
    // false when the recipient's row could not be read for it.
    bool namePersonalRecipient();
    // Reads the recipient's row and composes the message while the server
    // answers MAIL FROM.
    void composeAhead();
    // The text of the message under way, or nothing when it could not be
    // merged or composed.
    std::optional<MimeMessage> GetMsgBody();
    // False when a sent mark could not be written.
    bool RecordSentFlags();
    // Records the marks of the message just through; a mark that cannot be
    // written ends the mailing after it.
    void recordSentMarks();
    // Why the mailing ends when its list could not be read.
    QString listUnreadable(const VbError &error) const;
    void MailingComplete();
    // Ends a start whose selection is empty, without a session: told, and
    // recorded as a run that sent nothing.
    qint32 endWithNothingToSend();
    // The end of a run that went through: recorded, the window and the log
    // told, the mailing's data closed.
    void recordCompletion(const QString &windowLine, const QString &logLine);
    void reportOutcome(MailingOutcome::End end, const QString &reason);
    // Something the user must be told, through the Notice signal.
    void tell(const EngineNotice &notice);
    // Whether a notice that comes before the run sends ends its start.
    static bool refusesStart(const EngineNotice &notice);
    // Shows a notice and waits for it, whatever the run's state.
    void show(const EngineNotice &notice);
    // One moment of waiting for a list that another mailing is being sent
    // to, told in the log the first time; false once the user stops.
    bool waitForBusyList(bool first);
    // Lines of the send log: an exchange with the server is held while a
    // message is under way (one locked write per message, not one per
    // command); any other line is written at once, after the held ones.
    void logExchange(const QStringList &lines);
    void writeLog(const QStringList &lines);
    // Writes the held lines and ends the hold.
    void flushLog();
    // Writes the held lines, those of the message under way too, and holds
    // on: a failed recipient is in the log at once, not at the next tick,
    // which a program killed outright never reaches.
    void writeHeldLines();
    // Writes the first count held lines; the others are held still.
    void writeHeldLog(qsizetype count);

    // What the pacer asks of the session.
    void logLine(const QString &line) override { LogSend(line); }
    void sayQuit() override;
    void reconnect() override;
    void abortMailing() override { AbortCleanup(); }

    // Failures stepped over by the engine and its pieces.
    void logEngineError(const QString &location, int number, const QString &description) override;
    template <typename Step> void guarded(const QString &location, Step step);

    clsListMgr &m_mailing;
    SendSettings m_settings;
    WaitDepth m_waits;
    SendPacer m_pacer;
    SendLog m_log;
    // Set aside while a run sends, for its end should the program's
    // descriptors run out.
    DescriptorReserve m_descriptors;
    std::unique_ptr<clsSocket> sckWirelet;
    // Polls the connection state, and paces what a run need not do for each
    // message: writing the lines of the messages through, the descriptor check.
    QTimer tmrStateClock{this};
    // Bounds the wait of a run stopped at once for the server's answer to the
    // message whose end has gone out.
    QTimer m_answerWait{this};
    bool m_answerWaitOver = false;  // that wait has run out: the message is abandoned
    bool m_endOfBodyLogged = false; // the line of the message's end is in the log before its answer
    MessageComposer m_composer;
    GreetingSettings m_greeting;

    bool m_flagSends = false; // mark every accepted address in the list
    SendStatistics m_stats;
    bool m_running = false;     // a mailing is under way
    bool m_firstRead = true;    // the next list read is GetFirstAddr
    bool m_quitSent = false;    // this side ended the conversation
    bool m_bodyRefused = false; // the server refused the last message after its body
    bool m_holdLog = false;     // a message is under way: its log lines wait
    QStringList m_heldLog;
    qsizetype m_lastMessageLines = 0; // held lines of the messages before the one under way
    bool m_checkDescriptors = false;  // the next message first asks for a spare descriptor
    qint32 m_offered = 0;      // recipients offered to the server (timed blocks count these)
    QString m_startFailure;    // what the first notice of a start said
    QString m_abortReason;     // why the running mailing is being aborted
    QString m_endAfterMessage; // the mailing ends once the message under way is through, for this reason
    MimeMessage m_pendingBody; // the message under way, composed before its recipients go out
    // The refused start is on the mailing's row and in the send log already.
    bool m_refusalEnded = false;
    // A personal message composed while the server answered MAIL FROM (none
    // when it failed), with the log lines composing it gave.
    struct ComposedAhead
    {
        std::optional<MimeMessage> body;
        QStringList logLines;
    };
    std::optional<ComposedAhead> m_composedAhead;
    QStringList m_inFlight; // the recipients of the message under way, until the server answers its end
    QString MailServerName;
    QString SenderAddress;
    QString CurrentAddress;
    QString ToName;
    udtAddressList CurrentRecipient;
    QList<udtAddressList> RecipientBlock;
};
