#include "mailings/sendwindowcontroller.h"

#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <utility>

namespace {

const QString StopAndCloseQuestion =
    QStringLiteral("This mailing is still being sent.\r\n\r\nDo you want to stop it and close the window?");

const QString RunStillEndingMessage =
    QStringLiteral("The last run of this mailing is still ending: the mail server has not yet answered its last "
                   "message.\r\n\r\nPress Send again once it has ended, or Stop to end it now.");

// Why a run ends at once when its user stops it, or closes its window, again
// after a Stop that waits for the server's answer.
const QString StoppedAgainReason =
    QStringLiteral("Stopped again before the mail server answered the message under way.");

const QString BadFileNameMessage = QStringLiteral(
    "Windows complained of an invalid file name.  In this case the error may be due to accessing a drive letter "
    "assigned to a device which is not ready, for instance an empty ZIP drive or CD-ROM drive.");

// The command table: the next state for each state and button.
enuSendState nextState(enuSendState state, int button)
{
    static const enuSendState table[4][3] = {
        /* SEND_IDLE    */ {SEND_RUNNING, SEND_IDLE, SEND_IDLE},
        /* SEND_RUNNING */ {SEND_RUNNING, SEND_PAUSED, SEND_STOPPED},
        /* SEND_PAUSED  */ {SEND_RUNNING, SEND_RUNNING, SEND_STOPPED},
        /* SEND_STOPPED */ {SEND_RUNNING, SEND_STOPPED, SEND_STOPPED},
    };
    if (button < 0 || button > 2)
        return state;
    return table[state][button];
}

} // namespace

SendWindowController::SendWindowController(SendWindowSetup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    m_tmrWiz.setObjectName(QStringLiteral("tmrWiz"));
    m_tmrImages.setObjectName(QStringLiteral("tmrImages"));
    m_tmrWiz.setInterval(250);
    m_tmrImages.setInterval(250);
    connect(&m_tmrWiz, &QTimer::timeout, this, &SendWindowController::tmrWiz_Timer);
    connect(&m_tmrImages, &QTimer::timeout, this, &SendWindowController::tmrImages_Timer);
}

SendWindowController::~SendWindowController()
{
    releaseEngine();
}

void SendWindowController::load()
{
    m_sendState = SEND_IDLE;
    if (m_setup.createEngine)
        m_engine = m_setup.createEngine();
    connectEngine();
    SetSendState();
    clearMailingList();
    m_mailingStatus.clear();
    setEngineFlags(false, true);
    emit changed();
}

void SendWindowController::connectEngine()
{
    if (!m_engine)
        return;
    SendEngine *engine = m_engine.get();
    connect(engine, &SendEngine::CounterUpdate, this, [this](qint32 nSent, qint32 nFailed) {
        m_msgCount = QString::number(nSent);
        m_failedCount = QString::number(nFailed);
        emit changed();
    });
    connect(engine, &SendEngine::ReenableSendButton, this, &SendWindowController::SMTP1_stopped);
    connect(engine, &SendEngine::MailOutComplete, this, &SendWindowController::SMTP1_stopped);
    connect(engine, &SendEngine::ResultString, this, [this](const QString &text) {
        m_mailingStatus = text;
        emit changed();
    });
    connect(engine, &SendEngine::MailingStarted, this, &SendWindowController::clearMailingList);
    connect(engine, &SendEngine::Mailed, this, &SendWindowController::AddMailed);
    connect(engine, &SendEngine::sckState, this, [this](const QString &state) {
        m_connectionStatus = state;
        emit changed();
    });
    // A close held back goes ahead once the run has ended and the engine has
    // left its waits.
    const auto closeIfPending = [this] {
        if (m_closePending)
            QMetaObject::invokeMethod(this, &SendWindowController::closeAgain, Qt::QueuedConnection);
    };
    connect(engine, &SendEngine::waitsEnded, this, closeIfPending);
    connect(engine, &SendEngine::ReenableSendButton, this, closeIfPending);
}

void SendWindowController::SMTP1_stopped()
{
    m_sendState = SEND_STOPPED;
    SetSendState();
}

void SendWindowController::cmdSend(int Index)
{
    if (Index == 2 && m_sendState == SEND_IDLE)
        m_stopPressedWhileIdle = true;
    // A mailing has one run at a time: the stopped one holds its list and
    // its mailing until it has ended and recorded itself.
    if (runEnding()) {
        if (Index == 0) {
            MsgBox(RunStillEndingMessage, vbOKOnly | vbInformation, windowTitle());
            return;
        }
        if (Index == 2)
            endStoppedRunAtOnce();
    }
    m_sendState = nextState(m_sendState, Index);
    SetSendState();
}

void SendWindowController::Start()
{
    m_startStopped = m_stopPressedWhileIdle;
    cmdSend(0);
}

void SendWindowController::setButtonPictures(const QString &send, const QString &pause, const QString &stop)
{
    m_buttonPictures = {send, pause, stop};
}

void SendWindowController::setEngineFlags(bool paused, bool stopped)
{
    if (!m_engine)
        return;
    m_engine->setPaused(paused);
    m_engine->setStopped(stopped);
}

void SendWindowController::SetSendState()
{
    bool start = false;
    switch (m_sendState) {
    case SEND_IDLE:
    case SEND_STOPPED:
        if (m_sendState == SEND_IDLE)
            setButtonPictures(QStringLiteral("send_off"), QStringLiteral("pause_off"), QStringLiteral("stop_off"));
        else
            setButtonPictures(QStringLiteral("send_off"), QStringLiteral("pause_off"), QStringLiteral("stop_on"));
        m_image1 = QStringLiteral("wiz_4");
        m_tmrImages.stop();
        mbAnimate = false;
        setEngineFlags(false, true);
        m_closeEnabled = true;
        break;
    case SEND_RUNNING:
        setButtonPictures(QStringLiteral("send_on"), QStringLiteral("pause_off"), QStringLiteral("stop_off"));
        mnWizFrame = 1;
        m_tmrImages.stop();
        mbAnimate = true;
        start = m_engine && m_engine->Stopped();
        setEngineFlags(false, std::exchange(m_startStopped, false));
        m_closeEnabled = false;
        break;
    case SEND_PAUSED:
        setButtonPictures(QStringLiteral("send_pause"), QStringLiteral("pause_on"), QStringLiteral("stop_off"));
        m_image1 = QStringLiteral("wiz_4");
        mbBlinkOn = true;
        m_tmrImages.start();
        mbAnimate = false;
        setEngineFlags(true, false);
        m_closeEnabled = false;
        break;
    }
    // The run starts after the running state is in place: a refusal comes
    // back as ReenableSendButton during the start and then leaves the
    // stopped state, with the engine stopped and Close enabled.
    if (start)
        StartMailing();
    if (mbAnimate)
        m_tmrWiz.start();
    else
        m_tmrWiz.stop();
    emit changed();
}

void SendWindowController::StartMailing()
{
    m_msgCount = QStringLiteral("0");
    m_failedCount = QStringLiteral("0");
    emit changed();
    try {
        m_engine->sendEmailToList(m_setup.loadMailingStart ? m_setup.loadMailingStart() : MailingStart{});
    } catch (const VbError &error) {
        if (error.number() == VbErr::BadFileNameOrNumber)
            MsgBox(BadFileNameMessage, vbOKOnly);
        else
            MsgBox(QString::number(error.number()) + QStringLiteral(". ") + error.description(), vbOKOnly | vbCritical);
    }
}

void SendWindowController::AddMailed(const QString &SendStr, bool bPicture, bool bPass)
{
    if (m_lstMailing.lineCount() > MaxMailingLines)
        m_lstMailing.clear();
    const QString picture = !bPicture ? QString() : bPass ? QStringLiteral("Ok") : QStringLiteral("Fail");
    m_lstMailing.append(SendStr, picture);
    emit changed();
}

void SendWindowController::clearMailingList()
{
    m_lstMailing.clear();
}

void SendWindowController::tmrImages_Timer()
{
    // The Stop picture does not blink.
    if (mbBlinkOn)
        setButtonPictures(QStringLiteral("send_off"), QStringLiteral("pause_off"), m_buttonPictures[2]);
    else
        setButtonPictures(QStringLiteral("send_pause"), QStringLiteral("pause_on"), m_buttonPictures[2]);
    mbBlinkOn = !mbBlinkOn;
    emit changed();
}

void SendWindowController::tmrWiz_Timer()
{
    if (mnWizFrame >= 1 && mnWizFrame <= 6) {
        m_image1 = QStringLiteral("wiz_") + QString::number(mnWizFrame);
        mnWizFrame = mnWizFrame % 6 + 1;
        emit changed();
    }
}

bool SendWindowController::runEnding() const
{
    return m_sendState == SEND_STOPPED && m_engine && (m_engine->running() || m_engine->inWait());
}

void SendWindowController::endStoppedRunAtOnce()
{
    // A start still under way ends by itself on the Stop: it has no message
    // to abandon.
    if (m_engine->running())
        m_engine->stopBecause(StoppedAgainReason);
}

QString SendWindowController::windowTitle() const
{
    return m_setup.unattended ? QStringLiteral("Plenvox Mailer") : QStringLiteral("Send Mailing");
}

bool SendWindowController::requestClose()
{
    // Closing a window that sends is a Stop, which the user confirms. When
    // the system ends the program no one is there to answer: the run ends at
    // once, whatever the window shows, and says why in the send log. Closing
    // after a Stop whose run still waits for the server's answer ends that
    // run at once, as a second Stop does.
    const bool wasSending = sending();
    if (terminationRequested()) {
        stopForTheEnd(terminationReason());
    } else if (wasSending) {
        if (!askToStop())
            return false;
    } else if (runEnding()) {
        endStoppedRunAtOnce();
    }
    if (wasSending)
        cmdSend(2);
    // The stopped run writes its lines and its record before the engine goes:
    // the message under way is finished first. While the engine is inside
    // one of its own event loops it cannot go either.
    if (m_engine && (m_engine->running() || m_engine->inWait())) {
        m_closePending = true;
        return false;
    }
    m_closePending = false;
    releaseEngine();
    return true;
}

void SendWindowController::stopForTheEnd(const QString &reason)
{
    // Once more when the display goes as the run stops: the loop that would
    // have ended it never runs again.
    if (m_engine && (sending() || m_engine->running()) && (!std::exchange(m_stoppedForTheEnd, true) || displayLost()))
        m_engine->stopBecause(reason);
}

bool SendWindowController::askToStop()
{
    return MsgBox(StopAndCloseQuestion, vbYesNo | vbQuestion, windowTitle()) == vbYes;
}

void SendWindowController::releaseEngine()
{
    if (!m_engine)
        return;
    m_engine->disconnect(this);
    m_engine.reset();
}
