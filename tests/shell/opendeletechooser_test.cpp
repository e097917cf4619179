/*
 * Checks OpenDeleteChooser, the model behind the open, save and delete chooser, and frmOpenDelete,
 * the window drawn over it. The fixture creates a fresh system database holding three messages,
 * two lists, three delivery option sets (the default one included) and two groups.
 * RecordedStoredObjects supplies the services the chooser calls and records each call as a string
 * in calls, while ScriptedPrompts answers message boxes in queued order. A test calls setup for a
 * kind and operation (0 save, 1 open, 2 delete), sets the selection, new name or description, then
 * presses a button with cmdOperation_Click, which returns false when the window must stay open;
 * result() then tells Save, DontSave, Ok or Cancel. Some tests swap in the real list routines to
 * check files and registry rows, and the window tests drive real mouse and key events.
 */
#include "shellfixture.h"

#include "shell/frmopendelete.h"
#include "shell/opendeletechooser.h"

#include "common/programfolders.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/stores/systemdatabase.h"
#include "common/stores/systemstore.h"
#include "listdb/listdatabase.h"
#include "listwin/listactions.h"
#include "platform/ui/forms.h"
#include "platform/vberror.h"
#include "support/hostparts.h"
#include "support/recordedstoredobjects.h"
#include "support/scriptedprompts.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Chooser : public ShellTest
{
  protected:
    Chooser()
    {
        CreateSystemDatabase(SystemDatabasePath(), true, false);
        MessageStore messages;
        // Stored out of order on purpose: names() gives them sorted as Autumn news, Invoice,
        // Welcome.
        for (const char *name : {"Welcome", "Autumn news", "Invoice"})
            messages.add(DbRow{QStringList{"MessageName", "MessageDescription"},
                               QVariantList{QString(name), QString(name).append(" text")}});
        ListRegistryStore lists;
        for (const char *name : {"Members", "Customers"})
            lists.add(name, QString(name) + ".mdb", QString(name) + " list");
        DeliveryOptionsStore options;
        // The set stored under DefaultProfileName shows in names() as "Default Delivery Options",
        // which sorts between Daily and Weekly.
        for (const char *name : {DefaultProfileName, "Weekly", "Daily"}) {
            ProfileFormValues values;
            values.txtPVProfile = name;
            values.txtBlockSendNumber = values.txtTimedBlockSize = values.txtTimeIncr = values.txtMsgDelay = "0";
            options.store(values);
        }
        GroupStore groups;
        // These descriptions are what a click on a group name shows in txtDescription.
        groups.add("Clubs", "The clubs");
        groups.add("Board", "The board");
    }

    // The chooser set up for a kind and operation, with the rows selected
    // (by name) and the first of them current.
    void setup(ObjectKind kind, int operation, const QStringList &selected = {}, QWidget *asking = nullptr)
    {
        // Names are mapped to rows only after setup, because the row numbers come from the sorted
        // names() that setup loads; a name not found gives -1 from indexOf.
        chooser.setup(kind, operation, true, asking);
        QList<int> rows;
        for (const QString &name : selected)
            rows << int(chooser.names().indexOf(name));
        chooser.setSelection(rows, rows.isEmpty() ? -1 : rows.first());
    }

    ScriptedPrompts prompts;
    RecordedStoredObjects recorded;
    // Built over recorded.services, so every stored-object operation the chooser runs lands in
    // recorded.calls; recorded is declared first, so it is built before the chooser.
    OpenDeleteChooser chooser{recorded.services};
};

// The expected layout of the chooser for one kind and operation.
struct Layout
{
    ObjectKind kind;
    int operation;
    const char *caption;
    const char *prompt;
    const char *image;
    const char *buttons; // "caption/tag" of the visible buttons
    QStringList names;
};

TEST_F(Chooser, AnUntitledMessagesRowIsNotOffered)
{
    // A message whose name starts with the temporary prefix belongs to an untitled message window
    // and must be left out of both the Open and the Delete lists.
    MessageStore().add(
        DbRow{QStringList{"MessageName"}, QVariantList{QVariant(MessageStore::temporaryPrefix() + "1")}});
    for (int operation : {OpenDeleteChooser::Open, OpenDeleteChooser::Delete}) {
        setup(ObjectKind::Message, operation);
        EXPECT_EQ(chooser.names(), (QStringList{"Autumn news", "Invoice", "Welcome"})) << operation;
    }
}

TEST_F(Chooser, EachKindAndOperationShowsItsPromptButtonsAndSortedNames)
{
    const QStringList messages{"Autumn news", "Invoice", "Welcome"};
    const QStringList lists{"Customers", "Members"};
    const QStringList options{"Daily", "Default Delivery Options", "Weekly"};
    const QStringList groups{"Board", "Clubs"};
    // Buttons carry tags 0 Save, 1 Don't Save, 2 Cancel and 3 Ok; only the message and list Save
    // layouts show Don't Save, and there is no Save row for delivery options because setup refuses
    // it.
    const Layout table[] = {
        {ObjectKind::Message, 0, "Save", "Select a name to save your message as:", "Save",
         "&Save/0 &Don't Save/1 &Cancel/2", messages},
        {ObjectKind::Message, 1, "Open", "Select a message or messages from the list to open:", "openMessage",
         "O&k/3 &Cancel/2", messages},
        {ObjectKind::Message, 2, "Delete", "Select a message or messages from the list to delete:", "deleteMessage",
         "O&k/3 &Cancel/2", messages},
        {ObjectKind::List, 0, "Save", "Select a name to save your list as:", "Save", "&Save/0 &Don't Save/1 &Cancel/2",
         lists},
        {ObjectKind::List, 1, "Open", "Select a mailing list or lists from the list to open:", "openList",
         "O&k/3 &Cancel/2", lists},
        {ObjectKind::List, 2, "Delete", "Select a mailing list or lists from the list to delete:", "deleteList",
         "O&k/3 &Cancel/2", lists},
        {ObjectKind::DeliveryOptions, 1, "Open",
         "Select a set of delivery options from the list to open:", "openOptions", "O&k/3 &Cancel/2", options},
        {ObjectKind::DeliveryOptions, 2, "Delete", "Select a set or sets of delivery options from the list to delete:",
         "deleteOptions", "O&k/3 &Cancel/2", options},
        {ObjectKind::Group, 0, "Save", "Select a name for your new plenvox group:", "Save", "&Save/0 &Cancel/2",
         groups},
        {ObjectKind::Group, 1, "Open", "Select a plenvox group from the list to rename:", "openGroup",
         "O&k/3 &Cancel/2", groups},
        {ObjectKind::Group, 2, "Delete", "Select a plenvox group or groups from the list to delete:", "deleteGroup",
         "O&k/3 &Cancel/2", groups},
    };
    for (const Layout &row : table) {
        SCOPED_TRACE(row.prompt);
        chooser.setup(row.kind, row.operation, true, nullptr);
        EXPECT_EQ(chooser.caption(), row.caption);
        EXPECT_EQ(chooser.prompt(), row.prompt);
        EXPECT_EQ(chooser.imageKey(), row.image);
        EXPECT_EQ(chooser.saveMode(), row.operation == 0);
        QStringList visible;
        // Each visible button becomes "caption/tag", for example "&Save/0"; a hidden button must
        // have an empty caption.
        for (const OpenDeleteChooser::Button &b : chooser.buttons())
            if (b.visible)
                visible << QString("%1/%2").arg(b.caption).arg(b.tag);
            else
                EXPECT_TRUE(b.caption.isEmpty());
        EXPECT_EQ(visible.join(' '), row.buttons);
        EXPECT_EQ(chooser.names(), row.names);
        // Right after setup the answer is already Cancel, so closing without a choice needs no
        // extra step.
        EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    }
}

TEST_F(Chooser, SavingDeliveryOptionsUnderANewNameIsNotOffered)
{
    // Saving delivery options under a new name throws VbError, whether it is asked through setup
    // or through OpenSaveDelete.
    EXPECT_THROW(chooser.setup(ObjectKind::DeliveryOptions, 0, true, nullptr), VbError);
    EXPECT_THROW(OpenSaveDelete(4, 1, true, nullptr), VbError);
}

TEST_F(Chooser, AClickShowsTheDescriptionOfTheClickedName)
{
    setup(ObjectKind::Group, 1);
    // Board sorts before Clubs, so Clubs is row 1; the click both shows its stored description and
    // makes it the current row.
    chooser.lstObjectNames_Click(int(chooser.names().indexOf("Clubs")));
    EXPECT_EQ(chooser.txtDescription, "The clubs");
    EXPECT_EQ(chooser.currentRow(), 1);
}

TEST_F(Chooser, EveryCallStartsAsCancelAndCancelOrTheCloseBoxRunsNothing)
{
    setup(ObjectKind::Group, 0);
    chooser.setNewName("Friends");
    // A valid new name on Save (index 0) returns true and leaves the answer Save.
    ASSERT_TRUE(chooser.cmdOperation_Click(0));
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Save);
    recorded.calls.clear();

    // A later call starts afresh: the earlier Save never acts again.
    setup(ObjectKind::Message, 2, {"Invoice"});
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    EXPECT_TRUE(chooser.txtNewName().isEmpty());
    chooser.closeBox();
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);

    for (ObjectKind kind : {ObjectKind::Message, ObjectKind::List, ObjectKind::DeliveryOptions, ObjectKind::Group}) {
        for (int operation : {0, 1, 2}) {
            // Delivery options have no Save layout, since setup throws for it.
            if (kind == ObjectKind::DeliveryOptions && operation == 0)
                continue;
            setup(kind, operation, {chooser.names().value(0)});
            chooser.setNewName("Something");
            // In the three-button Save layouts Cancel is the third button; otherwise it is the
            // second, after Ok.
            const int cancel = chooser.buttons()[2].tag == OpenDeleteChooser::Cancel ? 2 : 1;
            EXPECT_TRUE(chooser.cmdOperation_Click(cancel));
            EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
        }
    }
    // Nothing was recorded and nothing asked: Cancel never reaches the services, even with a name
    // typed and a row selected.
    EXPECT_TRUE(recorded.calls.isEmpty()) << recorded.calls.join('\n').toStdString();
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(Chooser, ARefusedNewNameKeepsTheWindowOpenWithTheTypedText)
{
    const QString invalid = "Please Enter a Valid Filename. A valid filename cannot conatain the following "
                            "characters:  \r\n    \"  *  ?  /  \\  |  :  ;";
    struct Case
    {
        ObjectKind kind;
        QString name;
        QString refusal;
    } cases[] = {
        {ObjectKind::Message, "'quoted", invalid},
        {ObjectKind::List, "a/b", invalid},
        {ObjectKind::Group, "why?", invalid},
        {ObjectKind::Message, "", "Please supply a name for this message"},
        {ObjectKind::List, "   ", "Please supply a name for this mailing list"},
        {ObjectKind::Group, " \t", "Please supply a name for this plenvox group"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        setup(c.kind, 0);
        chooser.setNewName(c.name);
        prompts.button(vbOK);
        // False means the window stays open; the refusal is shown as an exclamation box answered
        // by the queued OK.
        EXPECT_FALSE(chooser.cmdOperation_Click(0));
        EXPECT_EQ(prompts.messages().last(), c.refusal);
        EXPECT_EQ(prompts.asked().last().style, vbExclamation);
        EXPECT_TRUE(chooser.wantsNameFocus());
        // The comparison allows for a 100-character limit on the field; every name here is
        // shorter, so the typed text must come back unchanged.
        EXPECT_EQ(chooser.txtNewName(), c.name.left(100));
        EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    }
    EXPECT_TRUE(recorded.calls.isEmpty());
}

TEST_F(Chooser, SaveAnswersSaveOnlyOnceTheObjectIsStored)
{
    // With stores false the recorder reports the object as not stored: each kind's save routine is
    // still called once, for three calls in all, but the chooser answers Cancel and keeps the
    // typed name.
    recorded.stores = false;
    for (ObjectKind kind : {ObjectKind::Message, ObjectKind::List, ObjectKind::Group}) {
        setup(kind, 0);
        chooser.setNewName("Spring");
        EXPECT_FALSE(chooser.cmdOperation_Click(0));
        EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
        EXPECT_EQ(chooser.txtNewName(), "Spring");
    }
    EXPECT_EQ(recorded.calls.size(), 3);
}

TEST_F(Chooser, SavingAMessageRenamesAnUntitledOneAndCopiesANamedOne)
{
    setup(ObjectKind::Message, 0);
    chooser.setNewName("Spring");
    chooser.txtNewDescription = " new ";
    // The helper's setup passes true and this call passes false; the last field of each recorded
    // save follows that argument, 1 then 0, here and in the list saves below.
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    recorded.untitledMessage = false;
    chooser.setup(ObjectKind::Message, 0, false, nullptr);
    chooser.setNewName("Summer");
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    // The description is passed untrimmed (" new "), and the second setup cleared it, so Summer is
    // saved with an empty one.
    EXPECT_EQ(recorded.calls, QStringList({"Messagesave Spring| new |1", "MessageSaveAs Summer||0"}));
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Save);
}

TEST_F(Chooser, DontSaveDiscardsOnlyAnUntitledMessage)
{
    setup(ObjectKind::Message, 0);
    // Don't Save (index 1) answers DontSave, but only the untitled message records a
    // discardUntitled; the named message and the list record nothing.
    EXPECT_TRUE(chooser.cmdOperation_Click(1));
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::DontSave);
    recorded.untitledMessage = false;
    setup(ObjectKind::Message, 0);
    EXPECT_TRUE(chooser.cmdOperation_Click(1));
    setup(ObjectKind::List, 0);
    EXPECT_TRUE(chooser.cmdOperation_Click(1));
    EXPECT_EQ(recorded.calls, QStringList{"discardUntitled"});
}

TEST_F(Chooser, OpeningMessagesOpensTheSelectedOnesInListOrder)
{
    // Selected as Welcome then Autumn news, they open in sorted list order: Autumn news first.
    setup(ObjectKind::Message, 1, {"Welcome", "Autumn news"});
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    setup(ObjectKind::Message, 1);
    EXPECT_TRUE(chooser.cmdOperation_Click(0)); // nothing selected: nothing happens
    EXPECT_EQ(recorded.calls, QStringList({"OpenMessage Autumn news", "OpenMessage Welcome"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
    // The empty Ok still answers Ok, with no warning asked.
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Ok);
}

TEST_F(Chooser, DeletingMessagesAsksOnceForTheSelectedCount)
{
    // Queued answers in order: OK to the "select" warning, No to the first confirmation, Yes to
    // the second.
    prompts.button(vbOK).button(vbNo).button(vbYes);
    setup(ObjectKind::Message, 2);
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::Message, 2, {"Welcome", "Invoice"});
    chooser.cmdOperation_Click(0);
    chooser.setup(ObjectKind::Message, 2, true, nullptr);
    // Rows 2 and 1 are Welcome and Invoice given in reverse; the deletions still run in list
    // order, Invoice then Welcome.
    chooser.setSelection({2, 1}, 2);
    chooser.cmdOperation_Click(0);
    // The question gives only the count, so both confirmations read alike; No deleted nothing and
    // Yes deleted both.
    EXPECT_EQ(prompts.messages(), QStringList({"Please select a message or messages to delete.",
                                               "Delete the 2 message(s) ?", "Delete the 2 message(s) ?"}));
    EXPECT_EQ(recorded.calls, QStringList({"DeleteMessage Invoice", "DeleteMessage Welcome"}));
}

TEST_F(Chooser, ListsNeedASelectionAndDeletingAsksForConfirmation)
{
    // OK, OK and Yes answer the two "select" warnings and the one delete confirmation; Open with
    // two lists asks nothing.
    prompts.button(vbOK).button(vbOK).button(vbYes);
    setup(ObjectKind::List, 1);
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::List, 2);
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::List, 1, {"Members", "Customers"});
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::List, 2, {"Members"});
    chooser.cmdOperation_Click(0);
    EXPECT_EQ(prompts.messages(),
              QStringList({"Please select a mailing list", "Please select a mailing list",
                           "You are about to delete 1 list(s):\r\n    Members\r\nThis action is irreversible. Are "
                           "you sure you want to continue?"}));
    EXPECT_EQ(prompts.asked()[0].style, vbExclamation);
    EXPECT_EQ(prompts.asked()[2].style, vbYesNo | vbQuestion);
    EXPECT_EQ(prompts.asked()[2].title, "Delete Confirmation");
    // Each selected list opens into its own window, in list order.
    EXPECT_EQ(recorded.calls,
              QStringList({"OpenListIntoWindow Customers", "OpenListIntoWindow Members", "DeleteList Members"}));
}

// The confirmation names the lists that go, the first fifteen of a long
// selection and a count of the others.
TEST_F(Chooser, DeletingListsNamesThemInTheConfirmation)
{
    ListRegistryStore lists;
    QStringList names;
    for (int i = 1; i <= 17; ++i)
        names << QStringLiteral("List %1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &name : names + QStringList{"Spring, 2024"})
        lists.add(name, name + ".mdb", QString());
    // Both confirmations are answered No, so nothing is deleted.
    prompts.button(vbNo).button(vbNo);
    setup(ObjectKind::List, 2, {"Spring, 2024", "Members"});
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::List, 2, names);
    chooser.cmdOperation_Click(0);
    ASSERT_EQ(prompts.messages().size(), 2);
    // Members sorts before "Spring, 2024", and the comma stays part of the name rather than
    // splitting it.
    EXPECT_EQ(prompts.messages().at(0), "You are about to delete 2 list(s):\r\n    Members\r\n    Spring, 2024\r\nThis "
                                        "action is irreversible. Are you sure you want to continue?");
    QString many = "You are about to delete 17 list(s):\r\n";
    // Only the first fifteen are named; 17 - 15 = 2 gives "... and 2 more".
    for (int i = 1; i <= 15; ++i)
        many += QStringLiteral("    List %1\r\n").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(prompts.messages().at(1), many + "    ... and 2 more\r\nThis action is irreversible. Are you sure you "
                                               "want to continue?");
    EXPECT_TRUE(recorded.calls.isEmpty());
}

TEST_F(Chooser, SavingAListStoresTheAskingWindowsFile)
{
    QWidget asking;
    Forms::load(&asking);
    // The asking window's tag holds the file of the list it shows; SaveList records that path,
    // then the name, description and flag.
    Forms::setTag(&asking, home.file("temp/x.mdb"));
    chooser.setup(ObjectKind::List, 0, false, &asking);
    chooser.setNewName("Spring");
    chooser.txtNewDescription = "first";
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    // The recorder reports not stored, so Save returns false; the second setup also cleared the
    // description, giving an empty field.
    recorded.stores = false; // No to the overwrite question
    chooser.setup(ObjectKind::List, 0, true, &asking);
    chooser.setNewName("Spring");
    EXPECT_FALSE(chooser.cmdOperation_Click(0));
    const QString saved = QString("SaveList %1|Spring|").arg(home.file("temp/x.mdb"));
    EXPECT_EQ(recorded.calls, QStringList({saved + "first|0", saved + "|1"}));
    Forms::unload(&asking);
}

TEST_F(Chooser, TheDefaultDeliveryOptionsAreNeverDeleted)
{
    // Yes, OK and No answer the Daily question, the notice about the default set and the Weekly
    // question, in list order.
    prompts.button(vbYes).button(vbOK).button(vbNo);
    setup(ObjectKind::DeliveryOptions, 2, {"Weekly", "Default Delivery Options", "Daily"});
    chooser.cmdOperation_Click(0);
    EXPECT_EQ(prompts.messages(),
              QStringList({"Delete Plenvox Delivery Options 'Daily'?",
                           "The 'Default Delivery Options' cannot be deleted.  \r\nIt can only be modified and is "
                           "required by Plenvox \r\nto provide default values for any new Delivery Options.",
                           "Delete Plenvox Delivery Options 'Weekly'?"}));
    // Only Daily is deleted, followed by an UpdateDisplay for it; the default set gets a notice
    // instead of a question.
    EXPECT_EQ(recorded.calls, QStringList({"DeleteDeliveryOptions Daily", "UpdateDisplay Daily"}));
}

TEST_F(Chooser, OpeningDeliveryOptionsEditsTheCurrentSet)
{
    setup(ObjectKind::DeliveryOptions, 1, {"Weekly"});
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::DeliveryOptions, 1);
    // With no selection the current row is -1, so Open records nothing.
    chooser.cmdOperation_Click(0);
    EXPECT_EQ(recorded.calls, QStringList{"Edit Weekly 0"});
}

TEST_F(Chooser, RenamingAGroupGivesTheCurrentGroupTheShownDescription)
{
    setup(ObjectKind::Group, 1);
    // Row 0 is Board; clicking it makes Board current and shows its description, which is then
    // overwritten before Ok.
    chooser.lstObjectNames_Click(0);
    chooser.txtDescription = "Our board";
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::Group, 1); // Ok before any name was clicked
    // Without a click there is no current group, yet the update still runs, with an empty name and
    // description.
    chooser.cmdOperation_Click(0);
    EXPECT_EQ(recorded.calls, QStringList({"UpdateDescription Board|Our board", "UpdateDescription |"}));
}

TEST_F(Chooser, DeletingGroupsDeletesExactlyTheGroupsTheQuestionNames)
{
    // OK to the "select" warning, then Yes to each of the two delete questions.
    prompts.button(vbOK).button(vbYes).button(vbYes);
    setup(ObjectKind::Group, 2);
    chooser.cmdOperation_Click(0);
    // The current row is another group than the one selected.
    chooser.setup(ObjectKind::Group, 2, true, nullptr);
    // Row 1 (Clubs) is selected while row 0 (Board) is current; the question and the deletion both
    // follow the selection.
    chooser.setSelection({1}, 0);
    chooser.cmdOperation_Click(0);
    setup(ObjectKind::Group, 2, {"Clubs", "Board"});
    chooser.cmdOperation_Click(0);
    EXPECT_EQ(prompts.messages(), QStringList({"Please select a Group or Groups to delete.",
                                               "Delete 'Clubs' Plenvox Group and all its mailings?",
                                               "Delete the 2 selected Plenvox Groups and all their mailings?"}));
    // The two-group delete runs in list order, Board then Clubs.
    EXPECT_EQ(recorded.calls,
              QStringList({"DeleteMailingGroup Clubs", "DeleteMailingGroup Board", "DeleteMailingGroup Clubs"}));
}

TEST_F(Chooser, ADoubleClickActsOnThatNameAlone)
{
    setup(ObjectKind::Message, 1, {"Autumn news", "Invoice", "Welcome"});
    // Row 1 is Invoice; the double-click acts on it alone although all three names are selected.
    EXPECT_TRUE(chooser.lstObjectNames_DblClick(1));
    EXPECT_EQ(recorded.calls, QStringList{"OpenMessage Invoice"});
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Ok);
}

TEST_F(Chooser, DeletingAListRemovesExactlyItsFileAndRegistryRow)
{
    HostParts::NoWindows host;
    // A copy of the recorder's services with the real list routines, under a host that opens no
    // windows; this local chooser hides the fixture's one.
    StoredObjectServices real = recorded.services;
    real.lists = ListObjectRoutines(); // the list windows' own routines
    OpenDeleteChooser chooser(real);
    for (const char *name : {"Members", "Customers"}) {
        const QString path = ListFolder() + name + ".mdb";
        // The fixture only registered the lists, so a blank database file is copied into the list
        // folder for each.
        Database::copyFile(ListEngine::CreateBlankDatabase(), path);
    }
    prompts.button(vbYes);
    chooser.setup(ObjectKind::List, 2, true, nullptr);
    chooser.setSelection({int(chooser.names().indexOf("Members"))}, 0);
    chooser.cmdOperation_Click(0);
    EXPECT_FALSE(QFile::exists(ListFolder() + "Members.mdb"));
    EXPECT_TRUE(QFile::exists(ListFolder() + "Customers.mdb"));
    EXPECT_FALSE(ListRegistryStore().contains("Members"));
    EXPECT_TRUE(ListRegistryStore().contains("Customers"));
}

TEST_F(Chooser, SavingAListUnderATakenNameAsksAndStaysOpenOnNo)
{
    HostParts::NoWindows host;
    StoredObjectServices real = recorded.services;
    real.lists = ListObjectRoutines(); // the list windows' own routines
    OpenDeleteChooser chooser(real);
    QWidget asking;
    Forms::load(&asking);
    // A new blank database stands in for the asking window's list file.
    Forms::setTag(&asking, ListEngine::CreateBlankDatabase());
    chooser.setup(ObjectKind::List, 0, false, &asking);
    chooser.setNewName("Members");
    chooser.txtNewDescription = "renewed";
    // Members is already registered: No to the overwrite question keeps the window open and writes
    // no file, then Yes on the next click saves.
    prompts.button(vbNo).button(vbYes);
    EXPECT_FALSE(chooser.cmdOperation_Click(0));
    EXPECT_EQ(prompts.messages().last(), "This name already exists, would you like to overwrite it?");
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    EXPECT_FALSE(QFile::exists(ListFolder() + "Members.mdb"));

    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Save);
    EXPECT_TRUE(QFile::exists(ListFolder() + "Members.mdb"));
    // The overwrite also replaces the registered description with the newly typed one.
    EXPECT_EQ(Database::open(SystemDatabasePath())
                  .scalar("SELECT ListDescription FROM List WHERE ListPath = 'Members.mdb'")
                  .toString(),
              "renewed");
    Forms::unload(&asking);
}

TEST_F(Chooser, UnattendedTheChooserAnswersCancel)
{
    // The answer goes to the chooser window itself, so OpenSaveDelete returns Cancel; the asked
    // title shows which chooser was opened.
    prompts.answer({.button = vbCancel});
    EXPECT_EQ(OpenSaveDelete(3, 2, true, nullptr), OpenDeleteChooser::Cancel);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, "frmOpenDelete");
    EXPECT_EQ(prompts.asked()[0].title, "Select a plenvox group or groups from the list to delete:");
}

// The view: a real click on a name and on Ok runs the operation; its close
// box is Cancel.
TEST_F(Chooser, ClicksInTheWindowRunTheOperation)
{
    chooser.setup(ObjectKind::Message, 1, true, nullptr);
    // The window draws the model already set up for opening messages.
    frmOpenDelete window(chooser);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Open");
    auto *names = window.findChild<QListWidget *>("lstObjectNames");
    ASSERT_EQ(names->count(), 3);
    // The new-name field is hidden outside Save.
    EXPECT_FALSE(window.findChild<QLineEdit *>("txtNewName")->isVisibleTo(&window));
    const QRect item = names->visualItemRect(names->item(2));
    // Item 2 is Welcome; a real click on it shows its description, and Ok then opens it and closes
    // the window.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("txtDescription")->toPlainText(), "Welcome text");
    QTest::mouseClick(window.findChild<QPushButton *>("cmdOperation_0"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(recorded.calls, QStringList{"OpenMessage Welcome"});
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Ok);

    chooser.setup(ObjectKind::Group, 0, true, nullptr);
    frmOpenDelete save(chooser);
    save.show();
    EXPECT_FALSE(save.findChild<QPushButton *>("cmdOperation_2")->isVisible());
    // The name typed into a group Save is dropped when the window is closed: the answer stays
    // Cancel and no new call is recorded.
    QTest::keyClicks(save.findChild<QLineEdit *>("txtNewName"), "Friends");
    save.close();
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    EXPECT_EQ(recorded.calls.size(), 1);
}

// The first name is chosen when the window opens, so Enter acts on the name
// that has the focus frame.
TEST_F(Chooser, EnterInTheWindowActsOnTheFirstName)
{
    struct Case
    {
        ObjectKind kind;
        int operation;
        QString description; // the first name's
        QStringList calls;
    } cases[] = {
        {ObjectKind::Message, OpenDeleteChooser::Open, "Autumn news text", {"OpenMessage Autumn news"}},
        {ObjectKind::Message, OpenDeleteChooser::Delete, "Autumn news text", {"DeleteMessage Autumn news"}},
        {ObjectKind::List, OpenDeleteChooser::Open, "Customers list", {"OpenListIntoWindow Customers"}},
        {ObjectKind::Group, OpenDeleteChooser::Open, "The board", {"UpdateDescription Board|The board"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.calls.first().toStdString());
        recorded.calls.clear();
        chooser.setup(c.kind, c.operation, true, nullptr);
        frmOpenDelete window(chooser);
        window.show();
        auto *names = window.findChild<QListWidget *>("lstObjectNames");
        // The name list has focus on opening, so the Return below goes to it.
        EXPECT_EQ(window.focusWidget(), names);
        EXPECT_EQ(window.findChild<QPlainTextEdit *>("txtDescription")->toPlainText(), c.description)
            << "its description shows as after a click";
        // A Delete asks a confirmation, which the queued Yes answers; pending() at 0 shows every
        // queued answer was used.
        if (c.operation == OpenDeleteChooser::Delete)
            prompts.button(vbYes);
        QTest::keyClick(names, Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(recorded.calls, c.calls);
        EXPECT_EQ(prompts.pending(), 0);
    }
}

// The Return that opened the chooser to delete, held on, never presses its
// Ok: nothing is asked and nothing deleted until a Return pressed afresh.
TEST_F(Chooser, AReturnHeldAsTheDeleteChooserOpensDeletesNothing)
{
    QWidget behind;
    behind.show();
    behind.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&behind));
    // Return goes down on the window behind and pressed keeps when it did.
    const ulong pressed = pressAfterAPause(behind.windowHandle(), Qt::Key_Return);
    chooser.setup(ObjectKind::Message, OpenDeleteChooser::Delete, true, nullptr);
    frmOpenDelete window(chooser);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // That same press, not yet released, is carried on into the chooser.
    holdOnKeyAt(window.windowHandle(), {.marked = false}, pressed);
    ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
    // The carried-on Return is delivered yet neither asks nor closes anything.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(prompts.messages().isEmpty());
    prompts.button(vbYes);
    // A Return typed afresh deletes the first name, Autumn news, after the queued Yes.
    typeAfterAPause(window.windowHandle(), QStringLiteral("\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(prompts.messages(), QStringList{"Delete the 1 message(s) ?"});
    EXPECT_EQ(recorded.calls, QStringList{"DeleteMessage Autumn news"});
}

// The arrow keys choose a name as a click does: its description shows, and
// Ok acts on it with what the box shows.
TEST_F(Chooser, ArrowKeysInTheWindowChooseTheNameAsAClickDoes)
{
    chooser.setup(ObjectKind::Group, OpenDeleteChooser::Open, true, nullptr);
    frmOpenDelete window(chooser);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Open");
    auto *names = window.findChild<QListWidget *>("lstObjectNames");
    auto *description = window.findChild<QPlainTextEdit *>("txtDescription");
    ASSERT_EQ(names->item(1)->text(), "Clubs");
    // Down moves from Board (row 0) to Clubs and shows its description as a click would.
    QTest::keyClick(names, Qt::Key_Down);
    EXPECT_EQ(description->toPlainText(), "The clubs");
    description->setFocus();
    // Ctrl+End puts the cursor after the text, so the typed words are appended.
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(description, " and teams");
    QTest::mouseClick(window.findChild<QPushButton *>("cmdOperation_0"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, QStringList{"UpdateDescription Clubs|The clubs and teams"});
}

TEST_F(Chooser, ANameTypedWithOuterBlanksIsCheckedAndSavedWithoutThem)
{
    struct Case
    {
        ObjectKind kind;
        QString typed;
        QStringList calls;
        QString refusal;
    } cases[] = {
        {ObjectKind::Message, "  Sample - Plenvox HTML ", {"Messagesave Sample - Plenvox HTML||1"}, {}},
        {ObjectKind::List, " Friends ", {"SaveList |Friends||1"}, {}},
        {ObjectKind::Group, " Bob's [Grp] ", {"AddMailingGroup Bob's [Grp]|"}, {}},
        {ObjectKind::Group, "   ", {}, "Please supply a name for this plenvox group"},
        {ObjectKind::List, "  'quoted", {}, "Please Enter a Valid Filename."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        recorded.calls.clear();
        chooser.setup(c.kind, OpenDeleteChooser::SaveNew, true, nullptr);
        frmOpenDelete window(chooser);
        window.show();
        // Typed through real key events into the field, not set with setNewName.
        QTest::keyClicks(window.findChild<QLineEdit *>("txtNewName"), c.typed);
        if (!c.refusal.isEmpty())
            prompts.button(vbOK);
        QTest::mouseClick(window.findChild<QPushButton *>("cmdOperation_0"), Qt::LeftButton);
        EXPECT_EQ(recorded.calls, c.calls);
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(prompts.messages().last().startsWith(c.refusal)) << prompts.messages().last().toStdString();
        }
    }
}

TEST_F(Chooser, ARefusedNameInTheWindowKeepsItOpen)
{
    chooser.setup(ObjectKind::Group, 0, true, nullptr);
    frmOpenDelete window(chooser);
    window.show();
    auto *name = window.findChild<QLineEdit *>("txtNewName");
    // The colon makes the name invalid; after the queued OK the window stays open with the text as
    // typed.
    QTest::keyClicks(name, "a:b");
    prompts.button(vbOK);
    QTest::mouseClick(window.findChild<QPushButton *>("cmdOperation_0"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(name->text(), "a:b");
    EXPECT_TRUE(recorded.calls.isEmpty());
}

// A name the Save box does not store (No to overwriting the list of that
// name, or a name refused) comes back selected once the question is
// answered: the new name typed at once replaces it, and is the one stored.
TEST_F(Chooser, ANameNotStoredComesBackSelectedAndTheNextNameTypedReplacesIt)
{
    struct Case
    {
        const char *typed;
        const char *answer; // the key that answers the question, after a pause
        const char *question;
    } cases[] = {
        {"Members", "n", "This name already exists, would you like to overwrite it?"},
        {"a:b", "\r", "Please Enter a Valid Filename."},
    };
    HostParts::NoWindows host;
    StoredObjectServices real = recorded.services;
    real.lists = ListObjectRoutines(); // the list windows' own routines
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        OpenDeleteChooser chooser(real);
        QWidget asking;
        Forms::load(&asking);
        // A new blank database stands in for the asking window's list file.
        Forms::setTag(&asking, ListEngine::CreateBlankDatabase());
        chooser.setup(ObjectKind::List, OpenDeleteChooser::SaveNew, false, &asking);
        frmOpenDelete window(chooser);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *name = window.findChild<QLineEdit *>("txtNewName");
        ASSERT_EQ(QApplication::focusWidget(), name);
        QTest::keyClicks(name, c.typed);
        // Each question, once shown, is answered by typing after a pause: "n" says No to the
        // overwrite, Return accepts the refusal.
        prompts.shown([&](QWidget *question) { typeAfterAPause(question->windowHandle(), c.answer); });
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(prompts.messages().last().startsWith(c.question)) << prompts.messages().last().toStdString();
        ASSERT_TRUE(window.isVisible());

        window.activateWindow(); // as the window manager makes it once the question goes
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), name);
        // The refused name comes back fully selected, so the next typing replaces it.
        EXPECT_EQ(name->selectedText(), c.typed);
        QTest::keyClicks(QApplication::focusWidget(), "Friends");
        EXPECT_EQ(name->text(), "Friends");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(chooser.result(), OpenDeleteChooser::Save);
        // Friends was saved while Members.mdb was never written, so No really kept the old list.
        EXPECT_EQ(ListRegistryStore().listPath("Friends"), std::optional<QString>("Friends.mdb"));
        EXPECT_FALSE(QFile::exists(ListFolder() + "Members.mdb"));
        // The saved list is removed again so the next case starts from the fixture's data.
        ListRegistryStore().remove("Friends");
        QFile::remove(ListFolder() + "Friends.mdb");
        Forms::unload(&asking);
    }
}

} // namespace

// A database that fails under a clicked name is told as a menu command's
// failure is, and the chooser stays open for another choice or Cancel.
TEST_F(Chooser, AStoreFailureBehindAClickedNameIsToldAndTheWindowStays)
{
    chooser.setup(ObjectKind::Message, OpenDeleteChooser::Open, true, nullptr);
    frmOpenDelete window(chooser);
    window.show();
    auto *names = window.findChild<QListWidget *>("lstObjectNames");
    ASSERT_EQ(names->count(), 3);
    // Renaming the Message table makes the description lookup behind a click fail.
    OpenSystemDatabase().execute("ALTER TABLE Message RENAME TO MessageGone");
    prompts.button(vbOK);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(2)).center());
    ASSERT_EQ(prompts.messages().size(), 1);
    // The failure is told with the click handler's name, as a menu command's failure is told with
    // its own.
    EXPECT_TRUE(prompts.messages().first().startsWith("In lstObjectNames_Click, Error "))
        << prompts.messages().first().toStdString();
    EXPECT_TRUE(window.isVisible());
    // In the Open layout the second button is Cancel: the window closes with Cancel and nothing
    // recorded.
    QTest::mouseClick(window.findChild<QPushButton *>("cmdOperation_1"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(chooser.result(), OpenDeleteChooser::Cancel);
    EXPECT_TRUE(recorded.calls.isEmpty());
}
