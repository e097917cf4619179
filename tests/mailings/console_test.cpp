// The mailings console's controller over a real system database: the
// outline, the pickers and buttons, mailing records, the send road up to the
// send window, results, deletions and the pop-up menus.
#include "consolefixture.h"

#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/systemstore.h"
#include "mailings/mailinggroups.h"
#include "mailings/mailingrecord.h"
#include "support/mailingfixture.h"

#include <gtest/gtest.h>

using Picker = ConsoleController::Picker;

namespace {

// Returns one mailing's stored counts and send date, looked up by its id in the MailEventName
// column. The values come in the order SentCount, SentCountFailed, DateSent, which is the order
// the results test compares against.
DbRow mailingRow(qint32 id)
{
    return OpenSystemDatabase().firstRow(
        "SELECT SentCount, SentCountFailed, DateSent FROM MailEvent WHERE MailEventName = ?", {id});
}

} // namespace

// Outline lines read as "level name", and mailing rows add "#id". Groups sit at level 0, lists at
// 1 and mailings at 2. Row 1 is News and row 6 is Zeta. A fresh load shows all three levels, so
// only Collapse is enabled. Send stays off because a load selects no mailing row.
TEST_F(ConsoleTest, OutlineShowsGroupsListsAndMailingsInNameOrder)
{
    const qint32 a = addMailing("News", "Friends", "Winter");
    const qint32 b = addMailing("News", "Customers", "Autumn");
    // Zeta is named only by this mailing, so its group row is built from the mailing but has no
    // group behind it.
    const qint32 c = addMailing("Zeta", "Customers", "Autumn"); // a group with no row in Plenvox
    load();
    // Alpha has no mailings and still gets its row in its sorted place.
    EXPECT_EQ(outlineLines(),
              QStringList({"0 Alpha", "0 News", "1 Customers", QString("2 Autumn #%1").arg(b), "1 Friends",
                           QString("2 Winter #%1").arg(a), "0 Zeta", "1 Customers", QString("2 Autumn #%1").arg(c)}));
    const ConsoleOutline &outline = console->outline();
    EXPECT_FALSE(outline.IsOutlineRowMissing(1));
    EXPECT_TRUE(outline.IsOutlineRowMissing(6)) << "Zeta is not a group";
    // Each level has its own fore colour: group row 1, list row 2, mailing row 3.
    EXPECT_EQ(outline.row(1).foreColour, ConsoleOutline::GroupColour);
    EXPECT_EQ(outline.row(2).foreColour, ConsoleOutline::ListColour);
    EXPECT_EQ(outline.row(3).foreColour, ConsoleOutline::MailingColour);
    EXPECT_EQ(outline.levelShown(), 2);
    EXPECT_TRUE(console->collapseEnabled());
    EXPECT_FALSE(console->expandEnabled());
    EXPECT_FALSE(console->sendEnabled());
}

// '%' sorts before letters, so the rows are 0 Alpha, 1 News, 2 Customers, 3 the placeholder, 4
// Autumn, 5 Winter. That makes six rows.
TEST_F(ConsoleTest, RowsOfItemsThatAreGoneShowTheMissingColour)
{
    addMailing("News", "Customers", "Autumn");
    addMailing("News", "Customers", "Winter");
    // The placeholder does exist as a Message row, yet its mailing row is still marked missing.
    MailingFixture::insertRow("Message", {{"MessageName", "%%NewMailMessage%%1"}});
    addMailing("News", "Customers", "%%NewMailMessage%%1");
    // Winter is deleted before the load, so the load itself marks its row as missing.
    OpenSystemDatabase().execute("DELETE FROM Message WHERE MessageName = 'Winter'");
    load();
    const ConsoleOutline &outline = console->outline();
    ASSERT_EQ(outline.rowCount(), 6);
    // An unsaved new message's placeholder is no message of the console.
    EXPECT_TRUE(outline.IsOutlineRowMissing(3)) << outline.nameAt(3).toStdString();
    EXPECT_FALSE(outline.IsOutlineRowMissing(4)) << outline.nameAt(4).toStdString();
    EXPECT_TRUE(outline.IsOutlineRowMissing(5)) << outline.nameAt(5).toStdString();
    // A row index of -1 also counts as missing.
    EXPECT_TRUE(outline.IsOutlineRowMissing(-1));

    // A list deleted while the console is open is marked when it is told.
    OpenSystemDatabase().execute("DELETE FROM List WHERE ListName = 'Customers'");
    // The list name is matched without regard to case. Only this call marks row 2; the deletion
    // alone changes nothing.
    console->UpdateListInPVDisplay("customers");
    EXPECT_TRUE(outline.IsOutlineRowMissing(2));
}

// Each case returns the row of the new mailing itself, after any group or list row it had to add.
// For example, Friends is a new list after the mailings at rows 3 to 5, so its list row goes to 6
// and the mailing to 7.
TEST_F(ConsoleTest, NewMailingsGoToTheirSortedPlaces)
{
    const qint32 first = addMailing("News", "Customers", "Winter");
    load();
    ConsoleOutline &outline = console->outline();
    struct Case
    {
        const char *group, *list, *message;
        int row; // where the mailing row goes
    } cases[] = {
        {"News", "Customers", "Winter", 3}, // before the existing mailing of the same message
        {"News", "Customers", "Autumn", 3}, // before Winter
        {"News", "Friends", "Winter", 7},   // a new list at the end of the group's block
        {"News", "Banks", "Autumn", 3},     // a new list before Customers
        {"Beta", "Customers", "Autumn", 3}, // a new group between Alpha and News
        {"news", "customers", "autumn", 8}, // names compare without regard to case
    };
    // Pre-incremented in the loop, so the six cases get ids 101 to 106.
    int id = 100;
    for (const Case &c : cases) {
        const int row = outline.AddMailingToDisplay(c.group, c.list, c.message, "Weekly", ++id);
        EXPECT_EQ(row, c.row) << c.group << "/" << c.list << "/" << c.message;
        EXPECT_EQ(outline.row(row).mailing.id, id);
    }
    // The last case sorts equal to Autumn #102 when case is ignored, and it lands before it at row
    // 8, just as equal names did in the first case.
    EXPECT_EQ(outlineLines(),
              QStringList({"0 Alpha", "0 Beta", "1 Customers", "2 Autumn #105", "0 News", "1 Banks", "2 Autumn #104",
                           "1 Customers", "2 autumn #106", "2 Autumn #102", "2 Winter #101",
                           QString("2 Winter #%1").arg(first), "1 Friends", "2 Winter #103"}));
    // Group lookup also ignores case.
    EXPECT_EQ(outline.FindGroupRow("NEWS"), 4);
    EXPECT_EQ(outline.FindGroupRow("Zulu"), -1) << "a name after every group";
    // A name after every group gives the row count, while the empty name gives -1.
    EXPECT_EQ(outline.FindOutlineRow("Zulu", true), outline.rowCount());
    EXPECT_EQ(outline.FindOutlineRow("", true), -1);
    EXPECT_EQ(outline.AddPlenvoxToPVDisplay("alpha"), -1) << "a group with a row adds nothing";
    // Beta counts three rows: its group row, one list row and one mailing row.
    EXPECT_EQ(outline.CountGroupRows("Beta"), 3);
    // Row 13 is the Winter #103 mailing, so level 0 gives its group and level 1 gives its list.
    EXPECT_EQ(outline.GetOutlineNameAtLevel(13, 0), "News");
    EXPECT_EQ(outline.GetOutlineNameAtLevel(13, 1), "Friends");
    EXPECT_EQ(outline.GetOutlineNameAtLevel(4, 1), "") << "level 1 asked from a group row";
}

// Prepare needs all four pickers filled. Group, List and the default delivery set make only three
// until Message is given.
TEST_F(ConsoleTest, PrepareButtonFollowsThePickers)
{
    load();
    // After loading: the delivery-options picker holds the default set.
    EXPECT_EQ(console->pickerText(Picker::DeliveryOptions), QString::fromLatin1(DefaultProfileName));
    console->setPickerText(Picker::Group, "News");
    console->setPickerText(Picker::List, "Customers");
    EXPECT_FALSE(console->prepareEnabled()) << "three pickers filled";
    console->setPickerText(Picker::Message, "Autumn");
    EXPECT_TRUE(console->prepareEnabled());
    EXPECT_FALSE(console->sendEnabled());

    // Emptying all four leaves Send Mailing as it was.
    addMailing("News", "Customers", "Autumn");
    load();
    // Row 3 is the Autumn mailing. Selecting it is what enables Send.
    console->SelectOutlineRow(3);
    ASSERT_TRUE(console->sendEnabled());
    for (Picker p : {Picker::Group, Picker::List, Picker::Message, Picker::DeliveryOptions})
        console->setPickerText(p, "");
    EXPECT_FALSE(console->prepareEnabled());
    EXPECT_TRUE(console->sendEnabled());
}

// A pressed picker whose text names nothing is reset: Group to empty and Delivery Options to the
// default set. List keeps its text.
TEST_F(ConsoleTest, PressingAPickerThatNamesNothingResetsThePickers)
{
    load();
    console->setPickerText(Picker::List, "Customers");
    console->setPickerText(Picker::Group, "Nowhere");
    console->pickerPressed(Picker::Group);
    EXPECT_EQ(console->pickerText(Picker::Group), "");
    console->setPickerText(Picker::DeliveryOptions, "Gone");
    console->pickerPressed(Picker::DeliveryOptions);
    EXPECT_EQ(console->pickerText(Picker::DeliveryOptions), QString::fromLatin1(DefaultProfileName));
    console->setPickerText(Picker::List, "Gone");
    console->pickerPressed(Picker::List);
    EXPECT_EQ(console->pickerText(Picker::List), "Gone") << "the list picker is never emptied this way";

    // The list picker's items are read again when asked for, so a list added after the load shows
    // up in name order.
    MailingFixture::addList("Banks", "Banks.mdb", {});
    EXPECT_EQ(console->pickerItems(Picker::List), QStringList({"Banks", "Customers", "Friends"}));
    // A placeholder message row is not offered as a message.
    MailingFixture::insertRow("Message", {{"MessageName", "%%NewMailMessage%%7"}});
    EXPECT_EQ(console->pickerItems(Picker::Message), QStringList({"Autumn", "Winter"}));
}

// After preparing, the mailing is stored with SentCount 0 and added to the outline, where it is
// selected and highlighted. Only the List picker keeps its text.
TEST_F(ConsoleTest, PreparingAMailingStoresItShowsItAndSelectsIt)
{
    load();
    console->setPickerText(Picker::Group, "News");
    console->setPickerText(Picker::List, "Customers");
    console->setPickerText(Picker::Message, "Autumn");
    console->setPickerText(Picker::DeliveryOptions, "Weekly");
    console->cmdSSCreateMailing_Click();

    // Settings are written in this order: delivery options, group, message, list.
    EXPECT_EQ(host.settings,
              QStringList({"MailEventProfile=Weekly", "CurPlenvox=News", "CurMessage=Autumn", "CurList=Customers"}));
    const QList<Mailing> stored = MailingStore().all();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Profile, "Weekly");
    EXPECT_EQ(stored[0].SentCount, 0);
    EXPECT_EQ(outlineLines(),
              QStringList({"0 Alpha", "0 News", "1 Customers", QString("2 Autumn #%1").arg(stored[0].MailEventName)}));
    EXPECT_EQ(console->outline().selectedRow(), 3);
    EXPECT_EQ(console->outline().row(3).backColour, ConsoleOutline::HighlightColour);
    EXPECT_TRUE(console->sendEnabled());
    EXPECT_TRUE(console->scheduleEnabled());
    EXPECT_FALSE(console->prepareEnabled());
    EXPECT_EQ(console->pickerText(Picker::Group), "");
    EXPECT_EQ(console->pickerText(Picker::List), "Customers");
    EXPECT_EQ(console->pickerText(Picker::DeliveryOptions), QString::fromLatin1(DefaultProfileName));
}

// Each case gives one name that is not there. PrepareMailing returns 0 and says which kind of item
// it is. No mailing or setting is stored by any case, so the checks come before anything is
// written.
TEST_F(ConsoleTest, PreparingRefusesANameThatNamesNothing)
{
    load();
    struct Case
    {
        QString group, list, message, options, told;
    } cases[] = {
        {"Gone", "Customers", "Autumn", "Weekly", "Plenvox Group 'Gone'"},
        {"News", "Gone", "Autumn", "Weekly", "Mailing List 'Gone'"},
        {"News", "Customers", "Gone", "Weekly", "Message 'Gone'"},
        {"News", "Customers", "Autumn", "Gone", "Delivery Options 'Gone'"},
    };
    for (const Case &c : cases) {
        // Each refusal is a message box, answered here with OK.
        prompts.button(vbOK);
        EXPECT_EQ(console->PrepareMailing(c.group, c.list, c.message, c.options), 0);
        EXPECT_EQ(prompts.messages().constLast(), "Cannot prepare the mailing.  The " + c.told + " does not exist.");
    }
    EXPECT_TRUE(MailingStore().all().isEmpty());
    EXPECT_TRUE(host.settings.isEmpty());
}

TEST_F(ConsoleTest, SendRefusesRowsThatAreNoSendableMailing)
{
    addMailing("News", "Customers", "Autumn");
    addMailing("News", "Friends", "Gone");
    // Rows 1, 2 and 5 are a group, a list and a missing mailing, and -1 is no row. Every one of
    // them gets the same refusal, and so does the button with nothing selected.
    load(); // 0 Alpha, 1 News, 2 Customers, 3 Autumn, 4 Friends, 5 Gone (missing)
    const QString refusal = "Cannot send the mailing.  Please select a mail message first.";
    for (int row : {1, 2, 5, -1}) {
        prompts.button(vbOK);
        console->SendPlenvoxIfPossible(row);
        EXPECT_EQ(prompts.messages().constLast(), refusal) << row;
    }
    prompts.button(vbOK);
    console->cmdSSSendPlenvox_Click(); // nothing selected
    EXPECT_EQ(prompts.messages().constLast(), refusal);
    EXPECT_TRUE(host.sendWindows.isEmpty());
    // No mailing was loaded into the host, so its id stays 0.
    EXPECT_EQ(host.mailing.MailEventID(), 0);

    // The outline still shows Customers as present. The send path checks the list in the database
    // at send time and refuses with the list's name.
    OpenSystemDatabase().execute("DELETE FROM List WHERE ListName = 'Customers'");
    prompts.button(vbOK);
    console->SendPlenvoxIfPossible(3);
    EXPECT_EQ(
        prompts.messages().constLast(),
        "This mailing cannot be sent.  The 'Customers' mailing list has been deleted from Plenvox.  Please either "
        "re-create this list or create another mailing using a valid list.");
    EXPECT_TRUE(host.sendWindows.isEmpty());
}

// The send window receives the id, then group, list, message and delivery options, joined by '/'.
// No question is asked first.
TEST_F(ConsoleTest, AnUnsentMailingGoesToTheSendWindowWithoutAQuestion)
{
    const qint32 id = addMailing("News", "Customers", "Autumn", "Weekly", {}, 4);
    load();
    console->SelectOutlineRow(3);
    console->cmdSSSendPlenvox_Click();
    EXPECT_EQ(host.sendWindows, QStringList({QString("%1 News/Customers/Autumn/Weekly").arg(id)}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Only OK sends. Cancel and Abort leave the send window closed. The warning is asked every time
// because the date and count are read from the database, not from the outline.
TEST_F(ConsoleTest, OnlySendAgainSendsAMailingSentBefore)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    load();
    // The scheduler sends it after the outline was written: the road reads the row.
    OpenSystemDatabase().execute("UPDATE MailEvent SET DateSent = 'Dec-5-2026', SentCount = 9");
    struct Case
    {
        int answer;
        bool sends;
    } cases[] = {{vbCancel, false}, {vbOK, true}, {vbAbort, false}};
    for (const Case &c : cases) {
        host.sendWindows.clear();
        prompts.button(c.answer);
        console->SendPlenvoxIfPossible(3);
        const PromptRequest &asked = prompts.asked().constLast();
        EXPECT_EQ(asked.text, "frmSendAgainWarning");
        EXPECT_EQ(asked.title, "Resend mailing?");
        EXPECT_EQ(host.sendWindows.size(), c.sends ? 1 : 0) << c.answer;
    }
    // The send path also writes the newly read date and total back into the outline's row 3.
    EXPECT_EQ(console->outline().row(3).mailing.dateSent, "Dec-5-2026");
    EXPECT_EQ(console->outline().row(3).mailing.total, 9);
    EXPECT_EQ(host.mailing.MailEventID(), id);
}

namespace {

// A run of the main program ends: its record is kept, then the console shows it.
void endRun(const MailingOutcome &outcome, const QString &dateSent, bool selectRow)
{
    // The counts are stored first. Then the console, if there is one, shows the outcome and
    // optionally selects the row.
    mailingRunRecorder().record(outcome, dateSent, "Plenvox");
    ReturnMailResults(outcome, selectRow);
}

} // namespace

// Both runs add to the stored counts. The first run brings the NULL columns to 3 sent and 1
// failed, and the second brings them to 5 and 3. The date is replaced by the latest one. The
// outline's total follows the sent count.
TEST_F(ConsoleTest, ResultsAddUpOnTheRowAndInTheOutline)
{
    const qint32 id = addMailing("News", "Customers", "Autumn", "Weekly", {}, QVariant());
    OpenSystemDatabase().execute("UPDATE MailEvent SET SentCountFailed = NULL");
    load();
    endRun({id, MailingOutcome::Completed, 3, 1}, "12/5/2026 10:00:00 AM", true);
    endRun({id, MailingOutcome::Completed, 2, 2}, "12/6/2026 11:30:00 AM", true);
    // Null counts count as 0.
    EXPECT_EQ(mailingRow(id).values, QVariantList({5, 3, "12/6/2026 11:30:00 AM"}));
    const ConsoleOutline::Row &row = console->outline().row(3);
    EXPECT_EQ(row.mailing.total, 5);
    EXPECT_EQ(row.mailing.dateSent, "12/6/2026 11:30:00 AM");
    EXPECT_EQ(console->outline().selectedRow(), 3);

    // Without a console the results are still recorded.
    console.reset();
    // Even with the console gone the counts still add: 5 + 1 sent and 3 + 0 failed.
    endRun({id, MailingOutcome::Completed, 1, 0}, "12/7/2026", false);
    EXPECT_EQ(mailingRow(id).values, QVariantList({6, 3, "12/7/2026"}));
}

// Friends has only the mailing at row 6, so deleting it also removes the Friends list row, leaving
// five rows. Customers keeps its row while Winter remains.
TEST_F(ConsoleTest, DeletingAMailingRemovesItsRowAndALonelyListRow)
{
    const qint32 a = addMailing("News", "Customers", "Autumn");
    const qint32 b = addMailing("News", "Customers", "Winter");
    const qint32 c = addMailing("News", "Friends", "Autumn");
    load(); // 0 Alpha, 1 News, 2 Customers, 3 Autumn, 4 Winter, 5 Friends, 6 Autumn
    prompts.button(vbOK);
    console->DeleteSelectedMailing(6);
    EXPECT_EQ(prompts.asked().constLast().title, "Delete Mailing");
    EXPECT_EQ(prompts.messages().constLast(),
              "Delete the mailing for 'Autumn' message?\r\n\r\nNote this deletes only the mailing and not the list or "
              "message.");
    EXPECT_EQ(outlineLines(), QStringList({"0 Alpha", "0 News", "1 Customers", QString("2 Autumn #%1").arg(a),
                                           QString("2 Winter #%1").arg(b)}));
    EXPECT_FALSE(MailingStore().exists(c));

    // Cancel keeps both the stored mailing and its row.
    prompts.button(vbCancel);
    console->DeleteSelectedMailing(3);
    EXPECT_TRUE(MailingStore().exists(a));

    prompts.button(vbOK);
    console->DeleteSelectedMailing(3);
    EXPECT_EQ(outlineLines(), QStringList({"0 Alpha", "0 News", "1 Customers", QString("2 Winter #%1").arg(b)}));

    // Deleted elsewhere meanwhile: told, and the outline stays.
    MailingStore().remove(b);
    prompts.button(vbOK);
    console->DeleteSelectedMailing(3);
    EXPECT_EQ(prompts.messages().constLast(),
              "Cannot delete the mailing for 'Winter' message.  This mailing has already been deleted.");
    // The row of a mailing already deleted elsewhere stays in the outline.
    EXPECT_EQ(console->outline().rowCount(), 4);

    prompts.button(vbOK);
    // Row 2 is a list row, and it is refused as no message.
    console->DeleteSelectedMailing(2);
    EXPECT_EQ(prompts.messages().constLast(), "Cannot delete the mailing.  The selected item is not a mail message.");
}

TEST_F(ConsoleTest, GroupsAreAddedAndDeletedWithTheirMailings)
{
    const qint32 kept = addMailing("Alpha", "Customers", "Autumn");
    addMailing("News", "Customers", "Autumn");
    addMailing("News", "Friends", "Winter");
    load();
    prompts.button(vbOK);
    // The group name check ignores case.
    EXPECT_FALSE(AddMailingGroup("NEWS", ""));
    EXPECT_EQ(prompts.messages().constLast(),
              "A Plenvox Group with this name already exists.  Please choose a new name.");

    // A description with a double quote is saved as typed.
    ASSERT_TRUE(AddMailingGroup("Beta", "The \"B\" team"));
    EXPECT_EQ(GroupStore().description("Beta"), "The \"B\" team");
    // With Beta inserted, the rows are 0 Alpha, 1 Customers, 2 Autumn, 3 Beta, 4 News. The new
    // group's row is selected.
    EXPECT_EQ(console->outline().FindGroupRow("Beta"), 3);
    EXPECT_EQ(console->outline().selectedRow(), 3);
    ASSERT_TRUE(UpdateMailingGroupDescription("beta", "Second"));
    EXPECT_EQ(GroupStore().description("Beta"), "Second");

    console->setCurrentRow(4); // News
    prompts.button(vbYes);
    // Answering Yes deletes News, its two mailings and all its outline rows. The Alpha mailing
    // stays.
    console->mnuDeletePlenvox();
    EXPECT_EQ(prompts.messages().constLast(), "Are you sure you wish to delete the group 'News'?");
    EXPECT_FALSE(GroupStore().contains("News"));
    const QList<Mailing> left = MailingStore().all();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].MailEventName, kept);
    EXPECT_EQ(outlineLines(), QStringList({"0 Alpha", "1 Customers", QString("2 Autumn #%1").arg(kept), "0 Beta"}));

    prompts.button(vbOK);
    // A second delete of the same group is refused and leaves the outline at four rows.
    EXPECT_FALSE(DeleteMailingGroup("News"));
    EXPECT_EQ(prompts.messages().constLast(),
              "The Plenvox Group 'News' does not exist, it could have been deleted already.");
    EXPECT_EQ(console->outline().rowCount(), 4);

    // With no console loaded the group and its mailings go all the same.
    console.reset();
    ASSERT_TRUE(DeleteMailingGroup("Alpha"));
    EXPECT_TRUE(MailingStore().all().isEmpty());
}

// Clicking a sendable mailing highlights it and restores the previous row's colour. A list row or
// a missing row can be selected, but Send and Schedule stay off. A missing row keeps its missing
// colour.
TEST_F(ConsoleTest, SelectingRowsHighlightsOnlySendableMailings)
{
    addMailing("News", "Customers", "Autumn");
    addMailing("News", "Customers", "Winter");
    addMailing("News", "Customers", "Gone");
    load(); // 2 Customers, 3 Autumn, 4 Gone (missing), 5 Winter
    ConsoleOutline &outline = console->outline();
    console->grdFlex_Click(3);
    EXPECT_EQ(outline.row(3).backColour, ConsoleOutline::HighlightColour);
    EXPECT_TRUE(console->sendEnabled());
    console->grdFlex_Click(5);
    EXPECT_EQ(outline.row(3).backColour, ConsoleOutline::White) << "the earlier colour comes back";
    EXPECT_EQ(outline.row(5).backColour, ConsoleOutline::HighlightColour);
    console->grdFlex_Click(2);
    EXPECT_EQ(outline.selectedRow(), 2);
    EXPECT_FALSE(console->sendEnabled());
    EXPECT_FALSE(console->scheduleEnabled());
    console->grdFlex_Click(4);
    EXPECT_EQ(outline.selectedRow(), 4);
    EXPECT_EQ(outline.row(4).backColour, ConsoleOutline::MissingColour);
    EXPECT_FALSE(console->sendEnabled());
    // A missing selected row stays selected through a deselection.
    outline.DeselectOutlineRowIfPossible();
    EXPECT_EQ(outline.selectedRow(), 4);

    // The tip is the row's name with one blank on each side. No row gives no tip.
    EXPECT_EQ(console->scrollTip(3), " Autumn ");
    EXPECT_EQ(console->scrollTip(-1), std::nullopt);
}

// A right-button release on a row shows the menu with its items enabled for that row. The missing
// row enables only the third and fourth of five items. If a menu is closed without a choice, the
// next release is swallowed. Picking an item clears that pending swallow.
TEST_F(ConsoleTest, PopupMenusFollowTheRowAndADismissedMenuSwallowsOneRelease)
{
    addMailing("News", "Customers", "Autumn");
    addMailing("News", "Customers", "Gone");
    load(); // 1 News, 2 Customers, 3 Autumn, 4 Gone (missing)
    EXPECT_TRUE(console->popupOnRelease(true, 4));
    EXPECT_EQ(console->menuItemsEnabled(), QList<bool>({false, false, true, true, false}));
    // Dismissed without a choice: the next release does nothing.
    EXPECT_FALSE(console->popupOnRelease(true, 3));
    EXPECT_TRUE(console->popupOnRelease(true, 3));
    EXPECT_EQ(console->menuItemsEnabled(), QList<bool>({true, true, true, true, true}));
    console->mnuShowMailingOptions();
    EXPECT_FALSE(console->popupPending());
    // The delivery-options window gets "profile|list" for the mailing.
    EXPECT_EQ(host.deliveryOptions, QStringList({"Weekly|Customers"}));
    EXPECT_FALSE(console->popupOnRelease(false, 3)) << "the left button shows no menu";

    console->setCurrentRow(3);
    console->mnuOpenMessage();
    console->setCurrentRow(2);
    console->mnuOpenList();
    // Double-clicking a group row opens the group editor once. The missing row at 4 opens nothing.
    console->grdFlex_DblClick(1);
    console->grdFlex_DblClick(4); // missing: nothing
    EXPECT_EQ(host.messages, QStringList({"Autumn|Customers"}));
    EXPECT_EQ(host.lists, QStringList({"Customers"}));
    EXPECT_EQ(host.groupEdits, 1);

    console->setCurrentRow(2);
    console->mnuSelectListForMailing();
    EXPECT_EQ(console->pickerText(Picker::List), "Customers");
}

TEST_F(ConsoleTest, MenuItemsTellNamesThatAreGoneInTitleForm)
{
    MailingFixture::addList("my list", "mylist.mdb", {});
    // The profile given is only blanks, so the mailing has no delivery-options set to show.
    addMailing("News", "my list", "Autumn", " "); // a set's name of blanks names no set
    load();                                       // 2 my list, 3 Autumn
    // The list goes after the load, so the menu commands find out from the database. They name the
    // list in title form.
    OpenSystemDatabase().execute("DELETE FROM List WHERE ListName = 'my list'");
    console->setCurrentRow(2);
    prompts.button(vbOK).button(vbOK);
    console->mnuSelectListForMailing();
    console->mnuOpenList();
    EXPECT_EQ(prompts.messages(),
              QStringList({"Cannot select 'My List' for a new mailing.  This List has been removed from Plenvox.",
                           "Cannot open 'My List'.  This List has been removed from Plenvox."}));
    console->setCurrentRow(3);
    prompts.button(vbOK);
    console->mnuShowMailingOptions();
    EXPECT_EQ(prompts.messages().constLast(), "Cannot display the Mailing Options.  The selected item does not have a "
                                              "valid Mailing Options defined for it.");
    EXPECT_TRUE(host.deliveryOptions.isEmpty());
}

// Each Collapse hides one more level from the bottom: first the mailing rows, then the list rows.
// At level 0 Collapse turns off, and Expand turns off once all levels show again.
TEST_F(ConsoleTest, LevelButtonsCollapseAndExpandTheOutline)
{
    addMailing("News", "Customers", "Autumn");
    load();
    const ConsoleOutline &outline = console->outline();
    console->cmdOutlineCollapse_Click();
    EXPECT_FALSE(outline.isRowShown(3));
    EXPECT_TRUE(outline.isRowShown(2));
    console->cmdOutlineCollapse_Click();
    EXPECT_FALSE(outline.isRowShown(2));
    EXPECT_FALSE(console->collapseEnabled());
    EXPECT_TRUE(console->expandEnabled());
    console->cmdOutlineExpand_Click();
    console->cmdOutlineExpand_Click();
    EXPECT_TRUE(outline.isRowShown(3));
    EXPECT_FALSE(console->expandEnabled());

    // A new mailing shows every level again.
    console->cmdOutlineCollapse_Click();
    // Preparing a mailing brings the outline back to showing level 2.
    console->PrepareMailing("News", "Friends", "Winter", "Weekly");
    EXPECT_EQ(outline.levelShown(), 2);
}

// The first letter of each word is raised and the rest lowered. Runs of blanks are kept, and the
// empty string stays empty.
TEST(TitleForm, CapitalisesEachWord)
{
    EXPECT_EQ(titleForm("my list"), "My List");
    EXPECT_EQ(titleForm("MIXED case  words"), "Mixed Case  Words");
    EXPECT_EQ(titleForm(""), "");
}
