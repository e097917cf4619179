// A logout while the Save question of a new message is open, whatever the
// session manager does: asks the program to save letting it ask or not,
// saving its state only, or not at all ("shutdown immediately"); then ends
// the session, or closes its connection and the display goes. The program
// asks nothing more, ends, and the next start finds the typed message kept
// under a name of its own, named in Errors.log, and no empty new message's
// row.
#include "app/sessionondisplay.h"
#include "common/stores/messagestore.h"
#include "support/xsmpmanager.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Save = XsmpManager::Save;
using Interaction = XsmpManager::Interaction;

enum class End {
    Die,                 // the session manager ends the session
    ConnectionThenXGoes, // it closes the connection (it was ended), then the X server ends
};

struct LogoutCase
{
    const char *name;
    std::optional<Save> save; // none: shut down without saving
    Interaction interaction;
    End end;
};

void PrintTo(const LogoutCase &c, std::ostream *out)
{
    *out << c.name;
}

class LogoutWithTheSaveQuestionOpen : public SessionOnADisplay, public ::testing::WithParamInterface<LogoutCase>
{
};

TEST_P(LogoutWithTheSaveQuestionOpen, TheMessageIsKeptAndNamedAndNothingMoreIsAsked)
{
    const LogoutCase c = GetParam();
    ASSERT_TRUE(start("message-question", "asking", manager.networkIds())) << standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the program joins the session";

    if (c.save) {
        manager.askToSave(*c.save, true, c.interaction);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
        EXPECT_EQ(manager.interactionsAsked(), 0) << "nothing to ask: the message is kept";
    }
    if (c.end == End::Die) {
        manager.die();
    } else {
        manager.closeConnection();
        endTheDisplay();
    }
    ASSERT_TRUE(programEnds()) << "the program ends, asking nothing";

    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(newMessageRows(), 0) << "no new message's row is left";
    const QStringList kept = MessageStore().namedMessages().filter(" (kept ");
    ASSERT_EQ(kept.size(), 1) << kept.join(" | ").toStdString() << standardError().toStdString();
    const MessageWindowText text = MessageStore().readContent(kept[0]).value_or(MessageWindowText{});
    EXPECT_EQ(text.subject, "Typed before the logout");
    EXPECT_EQ(text.messageText, "The plain body");
    const QString why = c.save || c.end == End::Die ? "The desktop session is ending." : "The display was lost.";
    EXPECT_TRUE(errorLog().contains(why +
                                    " The message 'Untitled Message 1' had not been saved: it is kept as the "
                                    "message '" +
                                    kept[0] + "'"))
        << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Logouts, LogoutWithTheSaveQuestionOpen,
    ::testing::Values(
        LogoutCase{"SaveWithoutAskingThenDie", Save::Both, Interaction::None, End::Die},
        LogoutCase{"SaveMayAskThenDie", Save::Both, Interaction::Any, End::Die},
        LogoutCase{"SaveItsStateOnlyThenDie", Save::Local, Interaction::None, End::Die},
        LogoutCase{"DieWithoutSaving", std::nullopt, Interaction::None, End::Die},
        LogoutCase{"SaveThenTheManagerAndTheDisplayGo", Save::Both, Interaction::Any, End::ConnectionThenXGoes},
        LogoutCase{"TheManagerAndTheDisplayGo", std::nullopt, Interaction::None, End::ConnectionThenXGoes}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
