// The unattended sender's window on a display of the test's own while the
// mail server holds its answer to the message in flight: the display goes
// (the X server ended), or the desktop session ends after a save request
// that let the program ask nothing. The sender waits for that answer, marks
// and counts the message by it, ends its send log with the end's reason,
// records its run, names the end in Errors.log and ends with success; the
// resume mails nobody twice.
#include "support/courlaneprocess.h"
#include "support/heldanswer.h"
#include "support/owndisplay.h"
#include "support/storedmailing.h"
#include "support/xsmpmanager.h"

#include "platform/timescale.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Save = XsmpManager::Save;
using Interaction = XsmpManager::Interaction;

enum class End { DisplayEnds, SessionEnds };

struct SenderEnd
{
    const char *name;
    End end;
    const char *reason;
};

void PrintTo(const SenderEnd &end, std::ostream *out)
{
    *out << end.name;
}

class SenderDisplayEnd : public HomeTest, public ::testing::WithParamInterface<SenderEnd>
{
  protected:
    void SetUp() override
    {
        if (display.name().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed or did not start";
        ASSERT_FALSE(manager.networkIds().isEmpty());
    }
    void TearDown() override
    {
        courlane.kill();
        courlane.waitForFinished(10000);
    }

    // The sender's window on the display, joined to the session manager.
    void startSending()
    {
        QProcessEnvironment env = senderEnvironment(home);
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SESSION_MANAGER", manager.networkIds());
        courlane.setProcessEnvironment(env);
        courlane.start(binPath("courlane"), {courlaneArgument(mailing.mailingNumber)});
        ASSERT_TRUE(courlane.waitForStarted(10000));
        ASSERT_TRUE(
            waitUntil([&] { return mailing.secondMessageSent() || courlane.state() != QProcess::Running; }, 60000));
        ASSERT_TRUE(mailing.secondMessageSent()) << courlane.readAllStandardError().toStdString();
    }

    QString errorLog() const
    {
        QFile log(home.file("Errors.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    OwnDisplay display;
    XsmpManager manager;
    HeldSecondAnswer mailing;
    QProcess courlane;
};

TEST_P(SenderDisplayEnd, TheAnswerInFlightIsAwaitedTheRunRecordedAndTheResumeMailsNobodyTwice)
{
    const SenderEnd c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startSending());
    if (c.end == End::DisplayEnds) {
        ::kill(pid_t(display.serverPid()), SIGTERM);
    } else {
        ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the sender joins the session";
        manager.askToSave(Save::Both, true, Interaction::None);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the sender has saved";
        manager.die();
    }
    ASSERT_TRUE(waitUntil([&] { return HeldSecondAnswer::awaited() || courlane.state() != QProcess::Running; }, 30000));
    ASSERT_TRUE(HeldSecondAnswer::awaited()) << StoredMailing::sendLog().toStdString();
    mailing.server.release();
    ASSERT_TRUE(courlane.waitForFinished(30000)) << "the sender ends";
    const QString said = QString::fromUtf8(courlane.readAllStandardError());
    EXPECT_EQ(courlane.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(courlane.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains("This mailing is still being sent.")) << "nobody is asked";

    mailing.expectTheRunRecorded(2, c.reason);
    EXPECT_TRUE(errorLog().contains(c.reason)) << errorLog().toStdString();
    mailing.expectTheResumeToMailTheRestOnce(home);
}

INSTANTIATE_TEST_SUITE_P(Ends, SenderDisplayEnd,
                         ::testing::Values(SenderEnd{"DisplayEnds", End::DisplayEnds, "The display was lost."},
                                           SenderEnd{"SessionEnds", End::SessionEnds,
                                                     "The desktop session is ending."}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
