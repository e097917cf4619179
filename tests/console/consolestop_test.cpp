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
#include <cstring>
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
// the close box gives that answer a few seconds more and then abandons the
// message in flight; the run ends with its record and its end block, and the
// window closes on Close.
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

// SIGTERM after a Stop that waits for the server's answer ends the run once
// that answer has had its few seconds, with its reason, its record and its
// end block, and then the program.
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

namespace {

const QString WaitingForTheAnswer = QStringLiteral("Stopping once the mail server answers the message under way");

// The server takes the first message and holds its answer to the second's
// end of data until the test releases it.
void holdTheSecondMessagesAnswer(ScriptedServer &held, const QString &answer)
{
    held.greet();
    held.accept(1);
    held.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyWhenReleased(answer);
}

bool waitingForTheAnswer()
{
    return StoredMailing::sendLog().contains(WaitingForTheAnswer);
}

const QString Taken = QStringLiteral("250 2.0.0 queued as 4711");
const QString Refused = QStringLiteral("554 5.7.1 Message refused");

// The run ended with the held message marked and counted by the server's
// answer, never abandoned, and recorded. A run stopped at once says that it
// waits for the answer where it began to: after the message's end went out,
// before the answer came.
void expectMarkedByTheAnswer(const QString &answer, const DbRow &results, bool stoppedAtOnce)
{
    const bool taken = answer == Taken;
    const QString log = StoredMailing::sendLog();
    EXPECT_EQ(log.count(EndBlock), 1) << log.toStdString();
    const QString waited = stoppedAtOnce ? WaitingForTheAnswer + "\r\n" : QString();
    EXPECT_TRUE(log.contains("C: <CrLf>.<CrLf>\r\n" + waited + "S: " + answer + "\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("The mailing ended before the server took the message")) << log.toStdString();
    EXPECT_TRUE(log.contains(QString("*** Total Passed:      %1\r\n").arg(taken ? 2 : 1))) << log.toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().values(),
              taken ? QStringList({"SentNov5", "SentNov5", ""}) : QStringList({"SentNov5", "", ""}));
    EXPECT_EQ(results.values.value(0).toInt(), taken ? 2 : 1);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty()) << StoredMailing::pendingRuns().join(' ').toStdString();
}

struct HeldAnswerEnd
{
    const char *name;
    int signal;
    bool stopFirst; // the user pressed Stop before the signal came
    QString answer;
};

void PrintTo(const HeldAnswerEnd &end, std::ostream *os)
{
    *os << end.name;
}

class ConsoleHeldAnswerSignalTest : public ConsoleStopTest, public ::testing::WithParamInterface<HeldAnswerEnd>
{
};

} // namespace

// A signal while the server holds its answer to a message's end of data (a
// logout, a session manager's SIGHUP, also after a Stop): the run waits for
// that answer, marks and counts the message by it, then ends with its record
// as a signal ends it, and the program ends.
TEST_P(ConsoleHeldAnswerSignalTest, TheRunWaitsForTheAnswerAndMarksByIt)
{
    const HeldAnswerEnd c = GetParam();
    setTimeScale(1.0); // the few seconds the answer is given pass as they do for a user
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    window->show();
    holdTheSecondMessagesAnswer(server, c.answer);
    bool waited = false;
    whileTheServerHoldsItsAnswer(server, [&](frmSendMail &w) {
        if (c.stopFirst)
            click(w, "cmdSend_2");
        ::raise(c.signal);
        waited = waitUntil(waitingForTheAnswer, 10000);
        server.release();
    });
    sendFromConsole();

    EXPECT_TRUE(waited) << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 10000)) << "the main window closes after it";
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains(
        QString("Reason: The program was asked to end (SIG%1).\r\n").arg(sigabbrev_np(c.signal))))
        << StoredMailing::sendLog().toStdString();
    expectMarkedByTheAnswer(c.answer, results(), true);
}

INSTANTIATE_TEST_SUITE_P(HeldAnswers, ConsoleHeldAnswerSignalTest,
                         ::testing::Values(HeldAnswerEnd{"TakenSigterm", SIGTERM, false, Taken},
                                           HeldAnswerEnd{"RefusedSigterm", SIGTERM, false, Refused},
                                           HeldAnswerEnd{"TakenSighupAfterStop", SIGHUP, true, Taken}),
                         [](const auto &info) { return std::string(info.param.name); });

// Stop while the server holds its answer to a message's end, and Stop again:
// the message is marked and counted by the answer that then comes, as at a
// signal.
TEST_F(ConsoleStopTest, StopWhileTheServerHoldsItsAnswerMarksByTheAnswer)
{
    setTimeScale(1.0);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "Stop twice" : "Stop");
        freshMailingOfThree();
        ScriptedServer held;
        useServer(held.port());
        holdTheSecondMessagesAnswer(held, Taken);
        whileTheServerHoldsItsAnswer(held, [&](frmSendMail &w) {
            click(w, "cmdSend_2");
            if (again) {
                click(w, "cmdSend_2");
                EXPECT_TRUE(waitUntil(waitingForTheAnswer, 10000)) << StoredMailing::sendLog().toStdString();
            }
            held.release();
        });
        sendFromConsole();

        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
        expectMarkedByTheAnswer(Taken, results(), again);
    }
}
