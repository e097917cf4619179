// A desktop session's end as it comes: the X server and the program are
// signalled in the same instant, or the display goes first and SIGHUP
// follows; or a session manager asks the program to save at a logout the
// user then cancels. The program runs as main() runs it, on an X display of
// the test's own, its user's work typed with real key events: a new list
// with an address still in its cell, a new message with its subject, its
// text and its HTML pane. Whichever reaches the program first, the work is
// kept, the end named in Errors.log and no new message's row left.
#include "app/sessionondisplay.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "support/processsignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

enum class Order {
    SameInstant,  // the X server and the program signalled in one go
    DisplayFirst, // the X server has ended before the signal comes
};

struct SessionEnd
{
    const char *name;
    Order order;
    int signal;
};

// The case's name in the test's listing, in place of its bytes.
void PrintTo(const SessionEnd &end, std::ostream *out)
{
    *out << end.name;
}

class SessionTyped : public SessionOnADisplay
{
  protected:
    // The program on the display, once its user's work is in its widgets.
    bool startTyping(const QString &sessionManager = {}) { return start({}, "typed", sessionManager); }

    // The kept message's subject, text and HTML, the kept list's addresses.
    static void expectTheWorkKept()
    {
        const QStringList messages = MessageStore().namedMessages().filter(" (kept ");
        ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].startsWith("Untitled Message 1 (kept ")) << messages[0].toStdString();
        const MessageWindowText kept = MessageStore().readContent(messages[0]).value_or(MessageWindowText{});
        EXPECT_EQ(kept.subject, "Typed before the logout");
        EXPECT_EQ(kept.messageText, "The plain body");
        EXPECT_TRUE(kept.htmlText.contains("Typed into the page")) << kept.htmlText.toStdString();

        const QStringList lists = ListRegistryStore().listNames().filter(" (kept ");
        ASSERT_EQ(lists.size(), 1) << lists.join(" | ").toStdString();
        EXPECT_TRUE(lists[0].startsWith("Untitled Mailing List 1 (kept ")) << lists[0].toStdString();
        EXPECT_EQ(addressesOf(lists[0]), QStringList({"ann@x.test", "bob@x.test"}));
    }
};

class DisplayEnd : public SessionTyped, public ::testing::WithParamInterface<SessionEnd>
{
};

TEST_P(DisplayEnd, TheNextStartFindsTheTypedWorkKeptAndTheEndNamed)
{
    ASSERT_TRUE(startTyping()) << standardError().toStdString();

    const SessionEnd end = GetParam();
    endTheDisplay();
    if (end.order == Order::DisplayFirst) {
        ASSERT_TRUE(display.waitUntilEnded());
    }
    signalProcess(program, end.signal); // the program may have ended already
    ASSERT_TRUE(programEnds()) << "the program ends";

    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(newMessageRows(), 0) << "no new message's row is left";
    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept()) << standardError().toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("The program was asked to end (SIG") || log.contains("The display was lost."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("it is kept as the message 'Untitled Message 1 (kept ")) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sessions, DisplayEnd,
                         ::testing::Values(SessionEnd{"SameInstantSIGTERM", Order::SameInstant, SIGTERM},
                                           SessionEnd{"DisplayFirstThenSIGHUP", Order::DisplayFirst, SIGHUP}),
                         [](const auto &info) { return std::string(info.param.name); });

using SessionManagerLogout = SessionTyped;

// The session manager asks the program to save before it takes the display
// away: the typed work is kept there, the program goes on (the user may
// cancel the logout), and its end later keeps nothing twice.
TEST_F(SessionManagerLogout, TheProgramKeepsTheTypedWorkAndGoesOn)
{
    ASSERT_TRUE(startTyping(manager.networkIds())) << standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the program joins the session";

    manager.askToSave();
    ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept());
    EXPECT_TRUE(errorLog().contains("The desktop session is ending.")) << errorLog().toStdString();
    manager.cancelShutdown();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program goes on";

    ASSERT_TRUE(signalProcess(program, SIGTERM));
    ASSERT_TRUE(programEnds()) << "the program ends";
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(newMessageRows(), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept()) << "kept once";
}

} // namespace
