#pragma once

#include "common/programend.h"
#include "engine/sendengine.h"
#include "mailings/mailinglines.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

// The states of the send window.
enum enuSendState : int {
    SEND_IDLE = 0,
    SEND_RUNNING = 1,
    SEND_PAUSED = 2,
    SEND_STOPPED = 3,
};

// What a send window is told when it is made: which program it serves, the
// names of the current mailing, how it loads the mailing's start values
// afresh at every start and how it creates its engine.
struct SendWindowSetup
{
    bool unattended = false; // the unattended sender's window ("Plenvox Mailer")
    QString MailOptionsName;
    QString Plenvox; // the mailing group
    QString AddrListName;
    QString MsgName;
    // Loads the mailing's set of delivery options and returns what the
    // engine is started with.
    std::function<MailingStart()> loadMailingStart;
    std::function<std::unique_ptr<SendEngine>()> createEngine;
};

// The rules of the send window, callable without a click: its send, pause
// and stop states, what each state shows, the start of a mailing and the
// engine's events. The widget frmSendMail is a view over it.
class SendWindowController : public QObject, private WorkUnderWay
{
    Q_OBJECT

  public:
    // Result lines past this count empty the list first.
    static constexpr int MaxMailingLines = 5000;

    explicit SendWindowController(SendWindowSetup setup, QObject *parent = nullptr);
    ~SendWindowController() override;

    // Loading: the engine is created and the window shows the idle state.
    void load();

    // The three command buttons: 0 Send, 1 Pause, 2 Stop. After a Stop that
    // waits for the server's answer to the message under way, Send is
    // refused until the run has ended, and Stop again ends it at once.
    void cmdSend(int Index);
    // The unattended sender's start: the same as pressing Send, but a Stop
    // pressed while the window came up ends the run before it sends.
    void Start();

    // Unloading. Returns true when the window may close now: the engine has
    // been released. A mailing being sent is stopped first, when the user
    // says so (else the window stays), or at once without a question when
    // the system ends the program; a run still ending after a Stop is ended
    // at once. closeAgain() comes once its run has ended and the engine has
    // left its waits.
    bool requestClose();

    // The program's end stops the mailing being sent, or a run still ending
    // after a Stop, at once, for reason: once, and again should the display
    // go meanwhile; nothing when none runs.
    void stopForTheEnd(const QString &reason) override;
    // While a mailing is being sent, a close asks whether to stop it.
    bool asksBeforeStopping() const override { return sending(); }
    bool askToStop() override;

    enuSendState sendState() const { return m_sendState; }
    // Stopped, but the run has not ended yet: the server has still to answer
    // the message under way, or the engine is still inside one of its waits
    // (a start that waits for its list).
    bool runEnding() const;
    const SendWindowSetup &setup() const { return m_setup; }
    SendEngine *SMTP1() const { return m_engine.get(); }

    // What the window shows.
    QString buttonPicture(int index) const { return m_buttonPictures.at(size_t(index)); }
    QString image1() const { return m_image1; }
    bool closeEnabled() const { return m_closeEnabled; }
    bool blinking() const { return m_tmrImages.isActive(); }
    bool animating() const { return m_tmrWiz.isActive(); }
    QString msgCount() const { return m_msgCount; }
    QString failedCount() const { return m_failedCount; }
    QString connectionStatus() const { return m_connectionStatus; }
    QString mailingStatus() const { return m_mailingStatus; }
    MailingLines *lstMailing() { return &m_lstMailing; }

    // Appends a result line, with the Ok or Fail picture when bPicture.
    void AddMailed(const QString &SendStr, bool bPicture, bool bPass);
    // Empties the result list (at every start of a mailing).
    void clearMailingList();
    QTimer *tmrWiz() { return &m_tmrWiz; }
    QTimer *tmrImages() { return &m_tmrImages; }

    // Ticks of the window's own timers: blinking while paused, animation
    // while sending.
    void tmrImages_Timer();
    void tmrWiz_Timer();

  signals:
    // Something the window shows has changed.
    void changed();
    // A close held back while the engine waited may now go ahead.
    void closeAgain();

  private:
    bool sending() const { return m_sendState == SEND_RUNNING || m_sendState == SEND_PAUSED; }
    QString windowTitle() const;
    // A second Stop, or a Close, after a Stop whose run still ends.
    void endStoppedRunAtOnce();
    void SetSendState();
    void StartMailing();
    void setEngineFlags(bool paused, bool stopped);
    void setButtonPictures(const QString &send, const QString &pause, const QString &stop);
    void connectEngine();
    void releaseEngine();
    void SMTP1_stopped();

    SendWindowSetup m_setup;
    std::unique_ptr<SendEngine> m_engine;
    QTimer m_tmrWiz;
    QTimer m_tmrImages;
    MailingLines m_lstMailing;

    bool mbBlinkOn = false;
    enuSendState m_sendState = SEND_IDLE;
    bool mbAnimate = false;
    int mnWizFrame = 1;
    bool m_closePending = false;
    // The program's end has stopped the run: the window is asked to close
    // again until it has gone, and the run is not stopped twice.
    bool m_stoppedForTheEnd = false;
    bool m_stopPressedWhileIdle = false;
    bool m_startStopped = false; // the next run starts with the engine stopped

    std::array<QString, 3> m_buttonPictures;
    QString m_image1;
    bool m_closeEnabled = true;
    QString m_msgCount;
    QString m_failedCount;
    QString m_connectionStatus;
    QString m_mailingStatus;
};
