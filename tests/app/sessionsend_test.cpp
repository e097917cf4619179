// A desktop session's end while a mailing is being sent from Plenvox
// Central, the mail server holding its answer to the second message's end
// of data: the display goes (alone, or with SIGTERM in the same instant),
// or the session manager ends the session after a save request that let
// the program ask nothing, or after the user said to stop the send. The
// run waits for that answer, marks and counts the message by it, writes
// its end and its reason, and is recorded; the program ends, asking
// nothing. Where the session manager closes the connection, or the user
// keeps the send at a logout, the send goes on to its end.
#include "app/sessionondisplay.h"
#include "support/processsignal.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"
#include "support/xsmpmanager.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Save = XsmpManager::Save;
using Interaction = XsmpManager::Interaction;

const QString EndBlock = QStringLiteral("MAILING ENDS HERE");
const QString WaitingForTheAnswer = QStringLiteral("Stopping once the mail server answers the message under way");
const QString Taken = QStringLiteral("250 2.0.0 queued as 4711");

class SessionSend : public SessionOnADisplay
{
  protected:
    SessionSend()
    {
        mailingNumber = StoredMailing::create(StoredMailing::recipients(3));
        MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {});
        StoredMailing::useServer(server.port());
        // The first message is taken, the answer to the second's end held.
        server.greet();
        server.accept(1);
        server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyWhenReleased(Taken);
    }

    bool startSending(const QString &sessionManager = {}, const QStringList &extra = {})
    {
        return start(QStringLiteral("send %1").arg(mailingNumber), "sending", sessionManager, extra) &&
               waitUntil([&] { return server.received().size() >= ReceivedAtTheSecondEnd; }, 60000);
    }

    static bool waiting() { return StoredMailing::sendLog().contains(WaitingForTheAnswer); }
    static bool runEnded() { return StoredMailing::sendLog().contains(EndBlock); }

    // Every message the server took is marked, and counted in the run's
    // end and the mailing's record.
    void expectTheRunRecorded(int taken)
    {
        const QString log = StoredMailing::sendLog();
        EXPECT_EQ(log.count(EndBlock), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QString("*** Total Passed:      %1\r\n").arg(taken))) << log.toStdString();
        EXPECT_FALSE(log.contains("The mailing ended before the server took the message")) << log.toStdString();
        EXPECT_EQ(StoredMailing::sentMarks().values().count("SentNov5"), taken);
        EXPECT_EQ(StoredMailing::record(mailingNumber).first, taken);
        EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    }

    // One message held in the middle of three.
    static constexpr int ReceivedAtTheSecondEnd = 1 + 2 * 4;

    ScriptedServer server;
    qint32 mailingNumber = 0;
};

enum class Way {
    DisplayEnds,
    DisplayEndsWithSigterm,
    SessionEndsAskingNothing,
    SessionEndsAfterTheUserSaidStop,
};

struct SendEnd
{
    const char *name;
    Way way;
};

void PrintTo(const SendEnd &end, std::ostream *out)
{
    *out << end.name;
}

class SessionEndsUnderASend : public SessionSend, public ::testing::WithParamInterface<SendEnd>
{
};

TEST_P(SessionEndsUnderASend, TheAnswerInFlightIsAwaitedAndTheRunRecorded)
{
    const Way way = GetParam().way;
    const bool sessionEnds = way == Way::SessionEndsAskingNothing || way == Way::SessionEndsAfterTheUserSaidStop;
    const QStringList userSaysStop =
        way == Way::SessionEndsAfterTheUserSaidStop ? QStringList{"PLENVOX_DRIVER_STOP=yes"} : QStringList{};
    ASSERT_TRUE(startSending(manager.networkIds(), userSaysStop)) << standardError().toStdString();

    if (way == Way::DisplayEnds || way == Way::DisplayEndsWithSigterm) {
        endTheDisplay();
        if (way == Way::DisplayEndsWithSigterm)
            signalProcess(program, SIGTERM);
    } else {
        ASSERT_TRUE(manager.clientRegistered());
        manager.askToSave(Save::Both, true,
                          way == Way::SessionEndsAskingNothing ? Interaction::None : Interaction::Any);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
        EXPECT_FALSE(manager.shutdownCancelledByClient());
        manager.die();
    }
    ASSERT_TRUE(waitUntil(waiting, 30000)) << StoredMailing::sendLog().toStdString();
    server.release();
    ASSERT_TRUE(programEnds()) << "the program ends, asking nothing";

    EXPECT_EQ(said("asked"), way == Way::SessionEndsAfterTheUserSaidStop ? 1 : 0);
    EXPECT_EQ(manager.interactionsAsked(), way == Way::SessionEndsAfterTheUserSaidStop ? 1 : 0);
    expectTheRunRecorded(2);
    const QString log = StoredMailing::sendLog();
    const QString why = sessionEnds ? "The desktop session is ending." : "The display was lost.";
    const bool signalFirst = way == Way::DisplayEndsWithSigterm && log.contains("Reason: The program was asked to end");
    if (!signalFirst) {
        EXPECT_TRUE(log.contains("Reason: " + why + "\r\n")) << log.toStdString();
    }
    EXPECT_TRUE(errorLog().contains(signalFirst ? "The program was asked to end (SIGTERM)." : why))
        << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndsUnderASend,
                         ::testing::Values(SendEnd{"DisplayEnds", Way::DisplayEnds},
                                           SendEnd{"DisplayEndsWithSigterm", Way::DisplayEndsWithSigterm},
                                           SendEnd{"SessionEndsAskingNothing", Way::SessionEndsAskingNothing},
                                           SendEnd{"SessionEndsAfterTheUserSaidStop",
                                                   Way::SessionEndsAfterTheUserSaidStop}),
                         [](const auto &info) { return std::string(info.param.name); });

// The session manager closes its connection while a message's answer is
// held (as one does that gives up on a client): that ends nothing, and the
// send goes on to its end. A logout that lets the program ask, where the
// user says to keep the send, is cancelled, and the send goes on too.
class TheSendGoesOn : public SessionSend, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TheSendGoesOn, ToItsEndAndTheProgramWithIt)
{
    const bool userKeepsIt = GetParam();
    server.accept(1).reply("221 bye");
    ASSERT_TRUE(startSending(manager.networkIds(), {"PLENVOX_DRIVER_STOP=no"})) << standardError().toStdString();
    ASSERT_TRUE(manager.clientRegistered());
    if (userKeepsIt) {
        manager.askToSave(Save::Both, true, Interaction::Any);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
        EXPECT_TRUE(manager.shutdownCancelledByClient()) << "the user cancelled the logout";
        manager.cancelShutdown();
    } else {
        manager.closeConnection();
    }
    server.release();
    ASSERT_TRUE(waitUntil(runEnded, 30000)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program goes on";
    EXPECT_EQ(said("asked"), userKeepsIt ? 1 : 0);
    expectTheRunRecorded(3);

    ASSERT_TRUE(signalProcess(program, SIGTERM));
    ASSERT_TRUE(programEnds());
    EXPECT_TRUE(errorLog().contains("The program was asked to end (SIGTERM).")) << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains("The display was lost.")) << errorLog().toStdString();
}

// Another program cancels the logout while the question whether to stop
// the send is on the screen: the question goes, its answer is not given for
// a logout that is no more, the save is said done, and the send goes on to
// its end.
TEST_F(SessionSend, ALogoutCancelledWhileTheQuestionIsOpenTakesTheQuestionAway)
{
    server.accept(1).reply("221 bye");
    ASSERT_TRUE(startSending(manager.networkIds(), {"PLENVOX_DRIVER_STOP=open"})) << standardError().toStdString();
    ASSERT_TRUE(manager.clientRegistered());
    manager.askToSave(Save::Both, true, Interaction::Any);
    ASSERT_TRUE(waitForWord("asked", 60000)) << "the question is open";
    EXPECT_FALSE(manager.saveDone());

    manager.cancelShutdown();
    ASSERT_TRUE(waitForWord("gone", 30000)) << "the question goes at the cancel";
    ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 30000)) << "the save is said done";
    EXPECT_FALSE(manager.interactionDone()) << "no answer for the cancelled logout";
    server.release();
    ASSERT_TRUE(waitUntil(runEnded, 30000)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program goes on";
    expectTheRunRecorded(3);

    ASSERT_TRUE(signalProcess(program, SIGTERM));
    ASSERT_TRUE(programEnds());
    EXPECT_FALSE(errorLog().contains("This mailing is still being sent.")) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sends, TheSendGoesOn, ::testing::Values(false, true), [](const auto &info) {
    return std::string(info.param ? "TheUserKeepsItAtALogout" : "TheManagerLeaves");
});

} // namespace
