// Stop in the main program's send window while the mail server holds its
// answer to a message's end: the run goes on ending, holds its list and its
// mailing, and every way out ends it with its record and its end block.
#include "consolesendfixture.h"

#include "common/programend.h"
#include "mailings/frmsendmail.h"
#include "platform/processfilelock.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "support/storedmailing.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// What the server has been sent once it holds its answer to the second
// message's end: HELO, then MAIL, RCPT, DATA and the body of each message.
constexpr int ReceivedAtTheSecondEnd = 1 + 2 * 4;

const QString EndBlock = QStringLiteral("MAILING ENDS HERE");

// A user's click, once the button is enabled: the window redraws its state
// a moment after it changes.
void click(frmSendMail &window, const char *button)
{
    QAbstractButton *pressed = window.findChild<QAbstractButton *>(QLatin1String(button));
    ASSERT_TRUE(pressed) << button;
    ASSERT_TRUE(waitUntil([pressed] { return pressed->isEnabled(); }, 5000)) << button;
    QTest::mouseClick(pressed, Qt::LeftButton);
}

bool runEnded()
{
    return StoredMailing::sendLog().contains(EndBlock);
}

class ConsoleStopTest : public ConsoleSendTest
{
  protected:
    void SetUp() override
    {
        ConsoleSendTest::SetUp();
        // The user looks at the window, and leaves it, as the test says.
        prompts.keepOpen = true;
    }

    // The server takes the first message and holds its answer to the
    // second's end of data.
    void holdTheSecondMessagesEnd(ScriptedServer &held)
    {
        held.greet();
        held.accept(1);
        held.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").silent();
    }

    // Runs `act` on the send window once the server holds its answer, then
    // closes the window once the run has ended. A run that does not end is
    // ended by the server hanging up, so that a failing test does not hang.
    void whileTheServerHoldsItsAnswer(ScriptedServer &held, std::function<void(frmSendMail &)> act)
    {
        onSendWindow(
            window.get(), [&held](frmSendMail &) { return held.received().size() >= ReceivedAtTheSecondEnd; },
            [&held, act](frmSendMail &w) {
                act(w);
                if (!w.isVisible())
                    return;
                if (!waitUntil(runEnded, 10000)) {
                    ADD_FAILURE() << "the run did not end";
                    held.hangUpNow();
                    waitUntil(runEnded, 10000);
                }
                click(w, "cmdClose");
            });
    }

    // The run ended as stopped: the first message counted and marked, the
    // one in flight abandoned, unmarked and counted failed, the record
    // written and no run file left.
    void expectTheStoppedRunRecorded(const ScriptedServer &held)
    {
        const QString log = StoredMailing::sendLog();
        EXPECT_EQ(log.count(EndBlock), 1) << log.toStdString();
        EXPECT_TRUE(log.contains("The mailing ended before the server took the message to: <r001@example.com>"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("*** Total Passed:      1\r\n")) << log.toStdString();
        EXPECT_EQ(held.connectionCount(), 1);
        EXPECT_EQ(recipientsReceived(held).size(), 2);
        EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList({"SentNov5", "", ""}));
        const DbRow row = results();
        EXPECT_EQ(row.values.value(0).toInt(), 1);
        EXPECT_FALSE(row.values.value(2).toString().isEmpty());
        EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty()) << StoredMailing::pendingRuns().join(' ').toStdString();
    }
};

} // namespace

// Send again while the stopped run still waits for the server's answer is
// refused, saying so: no second run, no second connection or run file, and
// the first run keeps its list and its mailing until it has ended.
TEST_F(ConsoleStopTest, SendWhileAStoppedRunIsStillEndingIsRefused)
{
    holdTheSecondMessagesEnd(server);
    prompts.button(vbOK); // the refusal
    QStringList runFilesAfterSend;
    enuSendState stateAfterSend = SEND_IDLE;
    whileTheServerHoldsItsAnswer(server, [&](frmSendMail &w) {
        click(w, "cmdSend_2");
        click(w, "cmdSend_0");
        runFilesAfterSend = StoredMailing::pendingRuns();
        stateAfterSend = w.controller().sendState();
        click(w, "cmdSend_2"); // a second Stop ends it at once
    });
    sendFromConsole();

    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains("still ending")) << prompts.messages()[0].toStdString();
    EXPECT_EQ(stateAfterSend, SEND_STOPPED);
    EXPECT_EQ(runFilesAfterSend.size(), 1) << runFilesAfterSend.join(' ').toStdString();
    EXPECT_EQ(StoredMailing::sendLog().count("Opening Addresslist..."), 1);
    expectTheStoppedRunRecorded(server);
}

// After a Stop that waits for the server's answer, a second Stop, Close or
// the close box abandons the message in flight at once; the run ends with
// its record and its end block, and the window closes on Close.
TEST_F(ConsoleStopTest, AfterStopASecondStopOrCloseAbandonsTheMessageInFlight)
{
    const struct
    {
        const char *name;
        std::function<void(frmSendMail &)> wayOut;
    } cases[] = {
        {"second Stop", [](frmSendMail &w) { click(w, "cmdSend_2"); }},
        {"Close", [](frmSendMail &w) { click(w, "cmdClose"); }},
        {"close box", [](frmSendMail &w) { w.close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshMailingOfThree();
        ScriptedServer held;
        useServer(held.port());
        holdTheSecondMessagesEnd(held);
        whileTheServerHoldsItsAnswer(held, [&](frmSendMail &w) {
            click(w, "cmdSend_2");
            c.wayOut(w);
        });
        sendFromConsole();

        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
        expectTheStoppedRunRecorded(held);
        EXPECT_TRUE(held.waitForClientClose());
    }
}

// SIGTERM after a Stop that waits for the server's answer ends the run at
// once, with its reason, its record and its end block, and then the program.
TEST_F(ConsoleStopTest, SigtermAfterStopEndsTheHeldRunAndTheProgram)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    window->show();
    holdTheSecondMessagesEnd(server);
    whileTheServerHoldsItsAnswer(server, [](frmSendMail &w) {
        click(w, "cmdSend_2");
        ::raise(SIGTERM);
    });
    sendFromConsole();

    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 10000)) << "the main window closes after it";
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains(
        "Reason: The program was asked to end (SIGTERM).\r\nMailing Aborted...Sending Quit\r\n"))
        << StoredMailing::sendLog().toStdString();
    expectTheStoppedRunRecorded(server);
}

// The reply limit of a message's end still ends a run that was stopped
// while the server held its answer.
TEST_F(ConsoleStopTest, TheReplyLimitEndsAHeldAnswerAfterStop)
{
    // The limit of ten minutes passes in six seconds.
    setTimeScale(0.01);
    holdTheSecondMessagesEnd(server);
    prompts.button(vbOK); // "No response from Mail Server"
    whileTheServerHoldsItsAnswer(server, [](frmSendMail &w) { click(w, "cmdSend_2"); });
    sendFromConsole();

    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(StoredMailing::sendLog().contains("Server Timeout.")) << StoredMailing::sendLog().toStdString();
    expectTheStoppedRunRecorded(server);
}

// The reply limit ends a run stopped while the server held its answer
// without waiting for anyone: by the time "No response from Mail Server" is
// on the screen the run is recorded, its run file is gone, its list is free
// for another sender, and the end block says why the run ended.
TEST_F(ConsoleStopTest, TheReplyLimitAfterStopEndsTheRunBeforeItsBoxIsAnswered)
{
    setTimeScale(0.01);
    holdTheSecondMessagesEnd(server);
    struct
    {
        bool asked = false;
        int sentCount = -1;
        QStringList runFiles;
        bool listFree = false;
        QString log;
    } atTheBox;
    prompts.shown([&](QWidget *front) {
        atTheBox.asked = true;
        atTheBox.sentCount = results().values.value(0).toInt();
        atTheBox.runFiles = StoredMailing::pendingRuns();
        ProcessFileLock probe;
        atTheBox.listFree = probe.tryLock(StoredMailing::listPath()) == ProcessFileLock::Locked;
        probe.unlock();
        atTheBox.log = StoredMailing::sendLog();
        qobject_cast<QMessageBox *>(front)->defaultButton()->click();
    });
    whileTheServerHoldsItsAnswer(server, [](frmSendMail &w) { click(w, "cmdSend_2"); });
    sendFromConsole();

    ASSERT_TRUE(atTheBox.asked);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "No response from Mail Server");
    EXPECT_EQ(atTheBox.sentCount, 1) << "the run is recorded";
    EXPECT_TRUE(atTheBox.runFiles.isEmpty()) << atTheBox.runFiles.join(' ').toStdString();
    EXPECT_TRUE(atTheBox.listFree) << "the list is free for another sender";
    const qsizetype reason = atTheBox.log.indexOf("\r\nReason: Server timed out.\r\n");
    EXPECT_GT(reason, atTheBox.log.indexOf("Server Timeout.")) << atTheBox.log.toStdString();
    EXPECT_LT(reason, atTheBox.log.indexOf("Mailing Aborted...Sending Quit\r\n")) << atTheBox.log.toStdString();
    EXPECT_EQ(atTheBox.log.count(EndBlock), 1) << atTheBox.log.toStdString();
    expectTheStoppedRunRecorded(server);
}
