/*
 * Drives a send window's controller through its three buttons, given as cmdSend indices 0 Send, 1
 * Pause and 2 Stop, against a FakeEngine that the setup's factory creates on load(). The tests
 * then check the window's state, pictures, labels and the engine's flags. The fixture's callbacks
 * count option loads and keep a raw pointer to the last engine, so tests can script the engine
 * after the controller owns it. Later tests answer message boxes through ScriptedPrompts and use
 * QSignalSpy to wait for closeAgain before a second close request. The last two tests drive the
 * frmSendMail widget with real clicks and keys.
 */
#include "mailings/frmsendmail.h"
#include "mailings/sendwindowcontroller.h"

#include "platform/timescale.h"
#include "platform/vberror.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An engine that records what the window asks of it; it can refuse a start
// as the real one does, raise an error, or pretend to wait.
class FakeEngine : public SendEngine
{
  public:
    bool Paused() const override { return paused; }
    void setPaused(bool p) override { paused = p; }
    bool Stopped() const override { return stopped; }
    void setStopped(bool s) override { stopped = s; }
    bool inWait() const override { return waiting; }
    bool running() const override { return isRunning; }
    void endRunAtOnce() override { endedAtOnce = true; }

    // Records the start before anything else, so erroring and refused starts are counted too. A
    // zero errorNumber raises nothing. A refusal emits ReenableSendButton and returns 0, which the
    // refused-start test expects to leave the window Stopped with its engine stopped and not
    // paused.
    qint32 sendEmailToList(const MailingStart &start) override
    {
        starts.push_back(start);
        if (errorNumber)
            raiseError(errorNumber, QStringLiteral("Disk not ready"));
        stopped = false;
        paused = false;
        if (refuse) {
            emit ReenableSendButton();
            return 0;
        }
        return 1;
    }

    // Clears the wait and emits waitsEnded, the signal the window waits for before it lets Send
    // through again or emits closeAgain after a deferred close.
    void leaveWait()
    {
        waiting = false;
        emit waitsEnded();
    }

    // The overrides above read these flags back, and tests set waiting, isRunning, refuse and
    // errorNumber directly to script how the engine answers the window.
    bool paused = false;
    bool stopped = false;
    bool waiting = false;
    bool isRunning = false;
    // Set by endRunAtOnce, so a test can tell whether a second Stop or a Close abandoned the
    // message under way. Tests reset it by hand between checks.
    bool endedAtOnce = false;
    bool refuse = false;
    int errorNumber = 0;
    // Every MailingStart passed to sendEmailToList, in call order. Its size is the number of runs
    // the window began.
    std::vector<MailingStart> starts;
};

class SendWindowTest : public ::testing::Test
{
  protected:
    // loadMailingStart returns the fixture's start and counts each call, so a test can see the
    // options reread on every Send. createEngine hands ownership to the controller and keeps only
    // a raw pointer, which is usable only while the controller still holds that engine.
    SendWindowSetup makeSetup(bool unattended = false)
    {
        SendWindowSetup setup;
        setup.unattended = unattended;
        setup.MailOptionsName = QStringLiteral("Weekly");
        setup.Plenvox = QStringLiteral("News");
        setup.AddrListName = QStringLiteral("Customers");
        setup.MsgName = QStringLiteral("Autumn");
        setup.loadMailingStart = [this] {
            ++loads;
            return start;
        };
        setup.createEngine = [this] {
            auto engine = std::make_unique<FakeEngine>();
            lastEngine = engine.get();
            return engine;
        };
        return setup;
    }

    // load() is what calls createEngine (see the first test). Without it lastEngine stays null.
    std::unique_ptr<SendWindowController> makeController(bool unattended = false)
    {
        auto controller = std::make_unique<SendWindowController>(makeSetup(unattended));
        controller->load();
        return controller;
    }

    // ErrorsTo carries surrounding spaces on purpose: the Send test checks that they reach the
    // engine untrimmed.
    MailingStart start{QStringLiteral("me@example.com"), QStringLiteral(" errors@example.com "),
                       QStringLiteral("reply@example.com"), QStringLiteral("www.example.com"),
                       QStringLiteral("smtp.example.com")};
    int loads = 0;
    FakeEngine *lastEngine = nullptr;
};

// Brings a fresh window into a state through its buttons.
void reach(SendWindowController &window, enuSendState state)
{
    // Every state is reached from Idle by a Send first: Running is Send alone, Paused is Send then
    // Pause, Stopped is Send then Stop. This relies on the command table's Idle and Running rows.
    if (state == SEND_IDLE)
        return;
    window.cmdSend(0);
    if (state == SEND_PAUSED)
        window.cmdSend(1);
    if (state == SEND_STOPPED)
        window.cmdSend(2);
}

} // namespace

TEST_F(SendWindowTest, LoadingCreatesTheEngineStoppedAndIdle)
{
    auto window = makeController();
    ASSERT_NE(lastEngine, nullptr);
    EXPECT_EQ(window->sendState(), SEND_IDLE);
    EXPECT_TRUE(lastEngine->Stopped());
    EXPECT_FALSE(lastEngine->Paused());
    EXPECT_TRUE(window->closeEnabled());
    EXPECT_TRUE(lastEngine->starts.empty());
}

TEST_F(SendWindowTest, CommandTable)
{
    // Row is the current state and column the button pressed. For example, Paused with Pause
    // resumes to Running, while Pause or Stop in Idle leaves it Idle. The loop indexes rows by the
    // enum's integer value, so it assumes IDLE, RUNNING, PAUSED, STOPPED run 0 to 3 in that order.
    const enuSendState expected[4][3] = {
        {SEND_RUNNING, SEND_IDLE, SEND_IDLE},
        {SEND_RUNNING, SEND_PAUSED, SEND_STOPPED},
        {SEND_RUNNING, SEND_RUNNING, SEND_STOPPED},
        {SEND_RUNNING, SEND_STOPPED, SEND_STOPPED},
    };
    for (int state = SEND_IDLE; state <= SEND_STOPPED; ++state) {
        for (int button = 0; button < 3; ++button) {
            // A fresh controller per cell keeps one cell's presses from leaking into the next.
            auto window = makeController();
            reach(*window, enuSendState(state));
            ASSERT_EQ(window->sendState(), state);
            window->cmdSend(button);
            EXPECT_EQ(window->sendState(), expected[state][button]) << "state " << state << " button " << button;
        }
    }
}

TEST_F(SendWindowTest, WhatEachStateShows)
{
    struct Look
    {
        enuSendState state;
        const char *send, *pause, *stop;
        bool blinking, animating, stopped, paused, closeEnabled;
    };
    // Only Paused blinks and only Running animates. Stopped looks like Idle except for stop_on,
    // and Close is enabled only in those two.
    const Look looks[] = {
        {SEND_IDLE, "send_off", "pause_off", "stop_off", false, false, true, false, true},
        {SEND_RUNNING, "send_on", "pause_off", "stop_off", false, true, false, false, false},
        {SEND_PAUSED, "send_pause", "pause_on", "stop_off", true, false, false, true, false},
        {SEND_STOPPED, "send_off", "pause_off", "stop_on", false, false, true, false, true},
    };
    for (const Look &look : looks) {
        auto window = makeController();
        reach(*window, look.state);
        EXPECT_EQ(window->buttonPicture(0), look.send) << look.state;
        EXPECT_EQ(window->buttonPicture(1), look.pause) << look.state;
        EXPECT_EQ(window->buttonPicture(2), look.stop) << look.state;
        EXPECT_EQ(window->blinking(), look.blinking) << look.state;
        EXPECT_EQ(window->animating(), look.animating) << look.state;
        EXPECT_EQ(lastEngine->Stopped(), look.stopped) << look.state;
        EXPECT_EQ(lastEngine->Paused(), look.paused) << look.state;
        EXPECT_EQ(window->closeEnabled(), look.closeEnabled) << look.state;
        // Running is skipped because its picture is an animation frame, checked in the frames
        // test.
        if (look.state != SEND_RUNNING) {
            EXPECT_EQ(window->image1(), "wiz_4") << look.state;
        }
    }
}

TEST_F(SendWindowTest, SendStartsOneRunWithTheFreshlyLoadedOptions)
{
    auto window = makeController();
    window->cmdSend(0);
    ASSERT_EQ(lastEngine->starts.size(), 1u);
    const MailingStart &call = lastEngine->starts[0];
    EXPECT_EQ(call.FromAddress, "me@example.com");
    EXPECT_EQ(call.ErrorsTo, " errors@example.com ");
    EXPECT_EQ(call.ReplyTo, "reply@example.com");
    EXPECT_EQ(call.XURL, "www.example.com");
    EXPECT_EQ(call.MailServer, "smtp.example.com");
    // The counters are reset to the text "0" when a run starts.
    EXPECT_EQ(window->msgCount(), "0");
    EXPECT_EQ(window->failedCount(), "0");
    EXPECT_EQ(loads, 1);

    // Send while running redraws the running state: no second run.
    window->cmdSend(0);
    EXPECT_EQ(lastEngine->starts.size(), 1u);
    // Pause and resume: the engine goes on, no new run.
    window->cmdSend(1);
    window->cmdSend(1);
    EXPECT_EQ(window->sendState(), SEND_RUNNING);
    EXPECT_EQ(lastEngine->starts.size(), 1u);
    // Send after Stop starts a new run with the counts back at 0.
    emit lastEngine->CounterUpdate(4, 1);
    EXPECT_EQ(window->msgCount(), "4");
    window->cmdSend(2);
    window->cmdSend(0);
    EXPECT_EQ(lastEngine->starts.size(), 2u);
    EXPECT_EQ(window->msgCount(), "0");
    // Two loads for two starts show the options are read per start, not once at load.
    EXPECT_EQ(loads, 2);
}

TEST_F(SendWindowTest, RefusedStartLeavesTheWindowStopped)
{
    auto window = makeController();
    lastEngine->refuse = true;
    window->cmdSend(0);
    EXPECT_EQ(window->sendState(), SEND_STOPPED);
    EXPECT_TRUE(lastEngine->Stopped());
    EXPECT_FALSE(lastEngine->Paused());
    EXPECT_TRUE(window->closeEnabled());
    EXPECT_FALSE(window->animating());
    EXPECT_EQ(window->buttonPicture(2), "stop_on");
    // A following Send starts again.
    lastEngine->refuse = false;
    window->cmdSend(0);
    EXPECT_EQ(lastEngine->starts.size(), 2u);
    EXPECT_EQ(window->sendState(), SEND_RUNNING);
}

TEST_F(SendWindowTest, ErrorsOfTheStartAreShownAndChangeNoState)
{
    const struct
    {
        int number;
        QString message;
    } cases[] = {
        {52, "Windows complained of an invalid file name.  In this case the error may be due to accessing a drive "
             "letter assigned to a device which is not ready, for instance an empty ZIP drive or CD-ROM drive."},
        {71, "71. Disk not ready"},
    };
    for (const auto &c : cases) {
        auto window = makeController();
        lastEngine->errorNumber = c.number;
        // One queued vbOK answers the single message box the error raises.
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        window->cmdSend(0);
        EXPECT_EQ(prompts.messages(), QStringList{c.message});
        EXPECT_EQ(window->sendState(), SEND_RUNNING);
    }
}

TEST_F(SendWindowTest, EngineEventsReachTheLabels)
{
    auto window = makeController();
    window->cmdSend(0);
    emit lastEngine->ResultString(QStringLiteral("Sending From"));
    EXPECT_EQ(window->mailingStatus(), "Sending From");
    emit lastEngine->sckState(QStringLiteral("Connected"));
    EXPECT_EQ(window->connectionStatus(), "Connected");
    emit lastEngine->CounterUpdate(7, 2);
    EXPECT_EQ(window->msgCount(), "7");
    EXPECT_EQ(window->failedCount(), "2");
    emit lastEngine->MailOutComplete(7);
    EXPECT_EQ(window->sendState(), SEND_STOPPED);
    EXPECT_TRUE(window->closeEnabled());
}

TEST_F(SendWindowTest, TheEnginesResultLinesReachTheListWhichEachStartEmpties)
{
    auto window = makeController();
    // The first flag decides whether a picture is shown and the second picks Ok or Fail, as the
    // next test spells out.
    emit lastEngine->Mailed(QStringLiteral("To: a@example.com"), true, true);
    emit lastEngine->Mailed(QStringLiteral("Reason: refused"), false, false);
    ASSERT_EQ(window->lstMailing()->lineCount(), 2);
    EXPECT_EQ(window->lstMailing()->line(0).picture, "Ok");
    EXPECT_EQ(window->lstMailing()->line(1).text, "Reason: refused");
    // MailingStarted empties the list, so each run begins with no old lines.
    emit lastEngine->MailingStarted();
    EXPECT_EQ(window->lstMailing()->lineCount(), 0);
}

TEST_F(SendWindowTest, ResultLinesAndTheirLimit)
{
    auto window = makeController();
    MailingLines *list = window->lstMailing();
    // Pictures: (true,true) gives "Ok", (true,false) gives "Fail", and (false,false) gives no
    // picture.
    window->AddMailed(QStringLiteral("To: a@example.com"), true, true);
    window->AddMailed(QStringLiteral("To: b@example.com"), true, false);
    window->AddMailed(QStringLiteral("Mailing Statistics"), false, false);
    EXPECT_EQ(list->line(0).picture, "Ok");
    EXPECT_EQ(list->line(1).picture, "Fail");
    EXPECT_EQ(list->line(2).picture, "");

    // The list may hold 5001 lines. One more line clears it, leaving only that new line.
    while (list->lineCount() < 5001)
        window->AddMailed(QStringLiteral("line"), false, false);
    EXPECT_EQ(list->lineCount(), 5001);
    window->AddMailed(QStringLiteral("last"), false, false);
    ASSERT_EQ(list->lineCount(), 1);
    EXPECT_EQ(list->line(0).text, "last");
}

TEST_F(SendWindowTest, BlinkingAndAnimationFrames)
{
    auto window = makeController();
    window->cmdSend(0);
    // Each tmrWiz_Timer tick advances the frame 1 to 6, then wraps back to 1.
    for (int frame : {1, 2, 3, 4, 5, 6, 1}) {
        window->tmrWiz_Timer();
        EXPECT_EQ(window->image1(), QStringLiteral("wiz_%1").arg(frame));
    }
    // While paused, image ticks alternate: the first shows the off pictures and the second the
    // paused ones.
    window->cmdSend(1);
    window->tmrImages_Timer();
    EXPECT_EQ(window->buttonPicture(0), "send_off");
    EXPECT_EQ(window->buttonPicture(1), "pause_off");
    window->tmrImages_Timer();
    EXPECT_EQ(window->buttonPicture(0), "send_pause");
    EXPECT_EQ(window->buttonPicture(1), "pause_on");
    EXPECT_EQ(window->buttonPicture(2), "stop_off");
}

TEST_F(SendWindowTest, ClosingWhileTheEngineWaitsStopsFirstAndReleasesAfterTheWait)
{
    ScriptedPrompts prompts;
    // vbYes answers the stop-and-close question that requestClose asks while a run is under way.
    prompts.button(vbYes); // stop and close
    auto window = makeController();
    window->cmdSend(0);
    window->cmdSend(1);
    // The QPointer turns null when the engine object is destroyed, which is how the test sees the
    // controller release it.
    QPointer<SendEngine> engine = lastEngine;
    lastEngine->waiting = true;
    QSignalSpy closeAgain(window.get(), &SendWindowController::closeAgain);

    // With the engine waiting, the close is deferred: the run is stopped but the engine is kept
    // until the wait ends.
    EXPECT_FALSE(window->requestClose());
    EXPECT_EQ(window->sendState(), SEND_STOPPED);
    EXPECT_TRUE(lastEngine->Stopped());
    EXPECT_FALSE(engine.isNull());

    lastEngine->leaveWait();
    // wait() runs the event loop, so a closeAgain emitted later, not only at once, is still
    // caught.
    EXPECT_TRUE(closeAgain.wait(1000));
    EXPECT_TRUE(window->requestClose());
    EXPECT_TRUE(engine.isNull()) << "its timers go with it";
}

// Closing a window that sends asks first; No leaves the mailing running and
// the window open, Yes stops it and the window goes once the run has ended.
TEST_F(SendWindowTest, ClosingWhileSendingAsksAndWaitsForTheRunToEnd)
{
    ScriptedPrompts prompts;
    // Answers two questions in turn: No to the first close request, Yes to the second.
    prompts.button(vbNo).button(vbYes);
    auto window = makeController();
    window->cmdSend(0);
    QPointer<SendEngine> engine = lastEngine;
    lastEngine->isRunning = true;
    QSignalSpy closeAgain(window.get(), &SendWindowController::closeAgain);

    EXPECT_FALSE(window->requestClose());
    EXPECT_EQ(window->sendState(), SEND_RUNNING);
    EXPECT_FALSE(lastEngine->Stopped());

    EXPECT_FALSE(window->requestClose());
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[1].text,
              "This mailing is still being sent.\r\n\r\nDo you want to stop it and close the window?");
    EXPECT_TRUE(lastEngine->Stopped());
    EXPECT_FALSE(engine.isNull()) << "the message under way is finished first";

    // isRunning is cleared first, so the run reads as ended when ReenableSendButton arrives.
    lastEngine->isRunning = false;
    emit lastEngine->ReenableSendButton();
    EXPECT_TRUE(closeAgain.wait(1000));
    EXPECT_TRUE(window->requestClose());
    EXPECT_TRUE(engine.isNull());
}

// After a Stop the run may still wait for the server's answer to the message
// under way: Send is refused, saying so, without touching the engine's flags
// (the stopped run goes on ending), and Stop or Close again ends it at once.
TEST_F(SendWindowTest, WhileAStoppedRunEndsSendIsRefusedAndStopOrCloseEndsItAtOnce)
{
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    // An unattended window, whose prompts carry the "Plenvox Mailer" title checked below. An
    // attended window uses "Send Mailing", as in the next test.
    auto window = makeController(true);
    window->cmdSend(0);
    lastEngine->isRunning = true;
    window->cmdSend(2);
    // After Stop the engine still reports running, so the run counts as ending rather than ended.
    ASSERT_TRUE(window->runEnding());

    window->cmdSend(0);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "Plenvox Mailer");
    EXPECT_TRUE(prompts.asked()[0].text.startsWith("The last run of this mailing is still ending"));
    EXPECT_EQ(lastEngine->starts.size(), 1u);
    EXPECT_EQ(window->sendState(), SEND_STOPPED);
    EXPECT_TRUE(lastEngine->Stopped());
    EXPECT_FALSE(lastEngine->endedAtOnce);

    // A second Stop while the run ends abandons it through endRunAtOnce, leaving the state
    // Stopped.
    window->cmdSend(2);
    EXPECT_TRUE(lastEngine->endedAtOnce);
    EXPECT_EQ(window->sendState(), SEND_STOPPED);

    // Reset so the check below shows that Close alone ends the run at once.
    lastEngine->endedAtOnce = false;
    QSignalSpy closeAgain(window.get(), &SendWindowController::closeAgain);
    EXPECT_FALSE(window->requestClose());
    EXPECT_TRUE(lastEngine->endedAtOnce);
    lastEngine->isRunning = false;
    emit lastEngine->ReenableSendButton();
    EXPECT_TRUE(closeAgain.wait(1000));
    EXPECT_TRUE(window->requestClose());
    EXPECT_EQ(prompts.asked().size(), 1) << "no question: the user has stopped it already";
}

// A start stopped while it waits (for a list that another mailing is being
// sent to) ends by itself: Send meanwhile would start a second one inside it.
TEST_F(SendWindowTest, WhileAStoppedStartStillWaitsSendIsRefused)
{
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    auto window = makeController();
    window->cmdSend(0);
    // Waiting is set before Stop, so the stop reaches a start that is still waiting rather than a
    // run.
    lastEngine->waiting = true;
    window->cmdSend(2);

    window->cmdSend(0);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "Send Mailing");
    EXPECT_EQ(lastEngine->starts.size(), 1u);
    EXPECT_TRUE(lastEngine->Stopped()) << "the waiting start still sees the Stop";

    window->cmdSend(2);
    EXPECT_FALSE(lastEngine->endedAtOnce) << "a start has no message to abandon";
    // Once the wait ends, Send starts a second run normally.
    lastEngine->leaveWait();
    window->cmdSend(0);
    EXPECT_EQ(lastEngine->starts.size(), 2u);
}

TEST_F(SendWindowTest, WindowWiresButtonsAndCaption)
{
    // The unattended flag alone picks the caption: false gives "Send Mailing", true gives "Plenvox
    // Mailer".
    frmSendMail mainWindow(makeSetup(false));
    EXPECT_EQ(mainWindow.windowTitle(), "Send Mailing");
    frmSendMail window(makeSetup(true));
    EXPECT_EQ(window.windowTitle(), "Plenvox Mailer");
    window.show();
    auto *send = window.findChild<QToolButton *>("cmdSend_0");
    auto *close = window.findChild<QPushButton *>("cmdClose");
    ASSERT_TRUE(send && close);
    EXPECT_TRUE(close->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(window.controller().sendState(), SEND_RUNNING);
    EXPECT_EQ(lastEngine->starts.size(), 1u);
    // The view redraws from the window's state a moment later.
    EXPECT_TRUE(waitUntil([&] { return !close->isEnabled(); }, 60000));
    EXPECT_EQ(window.findChild<QLabel *>("lblList")->text(), "Customers");

    QTest::mouseClick(window.findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return close->isEnabled(); }, 60000));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // SMTP1() is null once the window has closed, so closing releases the engine.
    EXPECT_EQ(window.controller().SMTP1(), nullptr);
}

// The window opens on Send: Enter sends, Alt+T stops, Alt+C closes.
TEST_F(SendWindowTest, TheWindowOpensOnSendAndItsButtonsHaveAltLetters)
{
    frmSendMail window(makeSetup(false));
    window.setModal(false);
    window.show();
    window.activateWindow();
    // Focus and the key clicks below only reach an active window, so the test waits for activation
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *send = window.findChild<QToolButton *>("cmdSend_0");
    EXPECT_EQ(QApplication::focusWidget(), send);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window.controller().sendState(), SEND_RUNNING);
    EXPECT_TRUE(window.isVisible()) << "Enter sends; it does not close";
    auto *close = window.findChild<QPushButton *>("cmdClose");
    EXPECT_TRUE(waitUntil([&] { return !close->isEnabled(); }, 60000));
    // An Alt-letter clicks its button a moment later, as a click shows.
    QTest::keyClick(window.windowHandle(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return window.controller().sendState() != SEND_RUNNING; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return close->isEnabled(); }, 60000));
    QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }, 60000));
}
