/*
 * Checks that the main window's list, message, delivery option and group commands, clicked by id
 * through the window's command dispatcher, either tell the user that nothing of that kind is
 * stored or open the open/delete chooser for the kind. ScriptedPrompts answers each message box
 * and window from a queue and records what was asked, so each check reads the last request. The
 * fixture loads the main window and creates a fresh system database before every test. The
 * kCommands table drives the first two tests, and its order matters because a later test picks the
 * two message commands by index.
 */
#include "shellfixture.h"

#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"

#include "common/programfolders.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/stores/systemdatabase.h"
#include "support/hostparts.h"
#include "support/recordedstoredobjects.h"
#include "support/scriptedprompts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ObjectCommandsTest : public ShellTest
{
  protected:
    ObjectCommandsTest()
    {
        window.Load();
        CreateSystemDatabase(SystemDatabasePath(), true, false);
    }

    // Puts one list, one message and one group into the system database; delivery options are
    // stored separately by storeDefaultDeliveryOptions.
    void storeOneOfEach()
    {
        ListRegistryStore().add("Members", "Members.mdb", "");
        MessageStore().add(DbRow{QStringList{"MessageName"}, QVariantList{QString("Welcome")}});
        GroupStore().add("Clubs", "");
    }

    void storeDefaultDeliveryOptions()
    {
        ProfileFormValues values;
        values.txtPVProfile = DefaultProfileName;
        // The chained assignment gives all four block and timing fields the same "0".
        values.txtBlockSendNumber = values.txtTimedBlockSize = values.txtTimeIncr = values.txtMsgDelay = "0";
        DeliveryOptionsStore().store(values);
    }

    // Declared before window, so both exist for the window's whole life: members are built in
    // declaration order and destroyed in reverse.
    ScriptedPrompts prompts;
    RecordedStoredObjects storedObjects;
    mdiMain window{HostParts::noConsoleToShow};
};

// One menu command, with the text and title of the message it shows when nothing is stored and the
// prompt its chooser shows otherwise.
struct CommandCase
{
    const char *id;
    const char *noneText;
    const char *noneTitle; // empty: the program's title
    const char *chooserPrompt;
};

// Entries 2 and 3 are the two message commands; AnUntitledMessageAloneIsNoMessageToOpenOrDelete
// picks them by these indexes.
const CommandCase kCommands[] = {
    {"id_FileOpenList", "There are no lists to open.", "No Lists",
     "Select a mailing list or lists from the list to open:"},
    {"id_FileDeleteList", "There are no lists to delete.", "No Lists",
     "Select a mailing list or lists from the list to delete:"},
    {"id_FileOpenMessage", "There are no messages available", "",
     "Select a message or messages from the list to open:"},
    {"id_FileDeleteMessage", "There are no messages available.", "",
     "Select a message or messages from the list to delete:"},
    {"id_FileOpenPlenvoxSetup", "There are no plenvox delivery options to open",
     "No Plenvox Delivery Options Available", "Select a set of delivery options from the list to open:"},
    {"id_FileDeletePlenvoxSetup", "There are no plenvox delivery options to delete.",
     "No Plenvox Delivery Options Available", "Select a set or sets of delivery options from the list to delete:"},
    {"id_OpenPV", "There are no plenvox groups to open.", "No Plenvox Groups",
     "Select a plenvox group from the list to rename:"},
    {"id_DeletePV", "There are no plenvox groups to delete.", "No Plenvox Groups Available",
     "Select a plenvox group or groups from the list to delete:"},
};

TEST_F(ObjectCommandsTest, WithNothingStoredEachCommandSaysSoAndOpensNoChooser)
{
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.id);
        // One OK is queued per click to answer the "nothing stored" message box.
        prompts.button(vbOK);
        window.commands().click(c.id);
        const PromptRequest &asked = prompts.asked().last();
        EXPECT_EQ(asked.kind, PromptKind::Message);
        EXPECT_EQ(asked.text, c.noneText);
        EXPECT_EQ(asked.title, QString(c.noneTitle));
        EXPECT_EQ(asked.style, vbOKOnly);
    }
    // The total equals the table size, so each click asked exactly one question and no chooser
    // window was opened as well.
    EXPECT_EQ(prompts.asked().size(), qsizetype(std::size(kCommands)));
}

TEST_F(ObjectCommandsTest, WithAnObjectStoredEachCommandOpensTheChooserForItsKind)
{
    storeOneOfEach();
    storeDefaultDeliveryOptions(); // counted by rows: the default set is enough
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.id);
        // A queued cancel answers the chooser window, which is asked as a prompt of kind Window
        // whose text is the form name and whose title is the chooser's prompt.
        prompts.cancel();
        window.commands().click(c.id);
        const PromptRequest &asked = prompts.asked().last();
        EXPECT_EQ(asked.kind, PromptKind::Window);
        EXPECT_EQ(asked.text, "frmOpenDelete");
        EXPECT_EQ(asked.title, c.chooserPrompt);
    }
}

TEST_F(ObjectCommandsTest, AnUntitledMessageAloneIsNoMessageToOpenOrDelete)
{
    // The row an untitled message window keeps is not offered by the chooser.
    MessageStore().add(
        DbRow{QStringList{"MessageName"}, QVariantList{QVariant(MessageStore::temporaryPrefix() + "1")}});
    // Only the open-message and delete-message commands are checked; the untitled row must leave
    // both with their "nothing stored" message.
    for (const CommandCase &c : {kCommands[2], kCommands[3]}) {
        SCOPED_TRACE(c.id);
        prompts.button(vbOK);
        window.commands().click(c.id);
        EXPECT_EQ(prompts.asked().last().kind, PromptKind::Message);
        EXPECT_EQ(prompts.asked().last().text, c.noneText);
    }
}

TEST_F(ObjectCommandsTest, NewGroupAlwaysOpensTheChooserInSaveMode)
{
    prompts.cancel();
    // Unlike the other commands, this one opens the chooser even with nothing stored, and it asks
    // exactly one thing.
    window.commands().click("id_NewPV");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "Select a name for your new plenvox group:");
}

TEST_F(ObjectCommandsTest, AFailureIsToldWithTheCommandsOwnName)
{
    // With the system database file gone, both commands fail; each failure message is answered by
    // one of the two queued OKs and starts with the name of the routine that failed.
    QFile::remove(SystemDatabasePath());
    prompts.button(vbOK).button(vbOK);
    window.commands().click("id_FileDeleteList");
    window.commands().click("id_DeletePV");
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[0].startsWith("In deleteList, Error 3024 ")) << prompts.messages()[0].toStdString();
    EXPECT_TRUE(prompts.messages()[1].startsWith("In DeletePlenvox, Error 3024 "));
}

TEST_F(ObjectCommandsTest, NewMessageRunsTheMessageWindowsRoutine)
{
    // No prompt is queued: each click only has to reach the recorder's newMessage routine, and two
    // clicks record it twice.
    window.commands().click("id_FileNewMessage");
    window.commands().click("id_FileNewMessage");
    EXPECT_EQ(storedObjects.calls, QStringList(2, "newMessage"));
}

} // namespace
