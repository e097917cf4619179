/*
 * Tests a message window's merge fields, attachments, From box, file insertion and greeting
 * displays. The MergeFields fixture registers a "Customers" list with an extra "Shoe Size" column
 * and stores a "Letter" message bound to it. It then opens the message and waits for its editor.
 * Tests act mostly on the window's controller and check the controller, the editor's text or the
 * stored row. Answers queued with prompts.button and prompts.file reply to message boxes and file
 * choosers in the order they come, and prompts.messages records what each box said.
 */
#include "messagefixture.h"

#include "common/programfolders.h"
#include "common/stores/messagestore.h"
#include "editor/ctlquillpad.h"
#include "listwin/fakehost.h"
#include "shell/mainprogramhost.h"
#include "support/hostparts.h"
#include "platform/timescale.h"
#include "support/mailingfixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

class MergeFields : public MessageTest
{
  protected:
    MergeFields()
    {
        // "Shoe Size" is an extra column beyond the given row's fields; it should still be offered
        // as a merge field.
        addList("Customers", "customers.mdb", {{{"EAddress", "ann@x.org"}, {"FirstName", "Ann"}}}, {"Shoe Size"});
        addMessage("Letter", {{"MailingList", "Customers"}});
        message = open("Letter");
        // Tests use the editor straight away, so it must have finished loading first.
        waitForEditor(*message->Quillpad());
        // The opened window gives its first field the keys; these tests set
        // the boxes' states on the controller, which a box leaving the focus
        // would overwrite with its own.
        message->findChild<QLineEdit *>("txtFrom")->clearFocus();
    }

    // The controller of the Letter window opened by the fixture.
    MessageWindowController &c() { return message->controller(); }

    frmMessageEdit *message = nullptr;
};

TEST_F(MergeFields, TheRowsListIsChosenAndItsColumnsOffered)
{
    EXPECT_EQ(c().mergeList(), "Customers");
    // "<no list>" always leads the list choices, ahead of the registered lists.
    EXPECT_EQ(c().mergeListItems(), QStringList({"<no list>", "Customers"}));
    EXPECT_TRUE(c().mergeFieldItems().contains("EAddress"));
    EXPECT_TRUE(c().mergeFieldItems().contains("Shoe Size"));
    EXPECT_TRUE(c().ListUsedInMailMergeForOpenMessage("Customers"));
    // The list name is matched with its exact letter case.
    EXPECT_FALSE(c().ListUsedInMailMergeForOpenMessage("customers"));

    // The list engine asks the open message windows before it deletes a list.
    FakeProfileWizard profileWizard;
    // A host with no list windows, and cancelled or absent wizards, is enough for it to find the
    // open message windows.
    MainProgramHost host(*window, HostParts::noListWindows(), profileWizard, HostParts::cancelledCriteria,
                         HostParts::noImportWizard, HostParts::noMailingWizard, HostParts::noConsole);
    ASSERT_EQ(host.OpenMessageWindows().size(), 1);
    EXPECT_TRUE(host.OpenMessageWindows().first()->ListUsedInMailMergeForOpenMessage("Customers"));

    // Choosing "<no list>" empties the field choices and stores an empty MailingList on the row.
    c().chooseMergeList("<no list>");
    EXPECT_TRUE(c().mergeFieldItems().isEmpty());
    EXPECT_EQ(row("Letter")["MailingList"].toString(), "");
    EXPECT_FALSE(c().ListUsedInMailMergeForOpenMessage("<no list>"));
}

// The tag goes where the focus was last: From, Subject or the visible pane.
TEST_F(MergeFields, AFieldGoesToTheChosenPlaceAtItsSelection)
{
    c().setMergeField("FirstName");
    // The three values are text, selection start and selection length. The caret at 3 falls
    // between the two spaces of "Hi  there", so the tag lands there.
    c().txSubject = {"Hi  there", 3, 0};
    c().focusEntered(MessageWindowController::SubjectField);
    c().InsertMergeFieldIntoMessage();
    EXPECT_EQ(c().txSubject.text, "Hi <<FirstName>> there");

    // Start 5 and length 1 select "X", which the tag replaces.
    c().txtFrom = {"Team X", 5, 1};
    c().focusEntered(MessageWindowController::FromField);
    c().InsertMergeFieldIntoMessage();
    EXPECT_EQ(c().txtFrom.text, "Team <<FirstName>>");

    ctlQuillpad &editor = *message->Quillpad();
    editor.setMessageType(0);
    editor.setPlainText_Text("Dear ,");
    // The caret sits just before the comma.
    editor.setPlainText_SelStart(5);
    c().focusEntered(MessageWindowController::MessageBody);
    c().InsertMergeFieldIntoMessage();
    EXPECT_EQ(editor.PlainText_Text(), "Dear <<FirstName>>,");
    // None of the three insertions asked the user anything.
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// The place follows the focus as the user moves through the window.
TEST_F(MergeFields, ThePlaceFollowsTheFocus)
{
    // The window is made active so that setFocus actually moves the focus and fires the events the
    // controller tracks.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    message->findChild<QLineEdit *>("txSubject")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(c().insertPlace(), MessageWindowController::SubjectField);
    // Switches to the plain text pane so its box can take the focus.
    message->Quillpad()->setMessageType(0);
    message->Quillpad()->plainTextBox()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(c().insertPlace(), MessageWindowController::MessageBody);
    message->findChild<QLineEdit *>("txtFrom")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(c().insertPlace(), MessageWindowController::FromField);
}

TEST_F(MergeFields, NoFieldOrTheSourcePaneRefusesTheInsertion)
{
    // Queues the OK for the warning given when no field is chosen yet.
    prompts.button(vbOK);
    c().InsertMergeFieldIntoMessage();
    EXPECT_EQ(prompts.messages().last(),
              "A field can not be inserted until both a mailing list and a field are Selected.");

    c().setMergeField("FirstName");
    message->Quillpad()->setMessageType(1);
    // An HTML message shown in its source view, where insertion is refused.
    message->Quillpad()->setHTMLEditView(1);
    ASSERT_EQ(message->Quillpad()->CurrentVisibleView(), v_Source);
    prompts.button(vbOK);
    c().InsertMergeFieldIntoMessage();
    EXPECT_TRUE(prompts.messages().last().startsWith("You cannot insert a merge field into the source view window"));
}

TEST_F(MergeFields, AListNoLongerRegisteredOpensAsNoList)
{
    addMessage("Orphan", {{"MailingList", "Gone list"}});
    frmMessageEdit *orphan = open("Orphan");
    // A MailingList naming no registered list opens as no list, and the row is cleared to match.
    EXPECT_EQ(orphan->controller().mergeList(), "<no list>");
    EXPECT_EQ(row("Orphan")["MailingList"].toString(), "");
}

TEST_F(MergeFields, ARegisteredListWithoutItsFileIsToldWithItsPath)
{
    // Registers a list whose file is absent from the list folder.
    insertRow("List", {{"ListName", "Lost"}, {"ListPath", "lost.mdb"}});
    prompts.button(vbOK);
    c().chooseMergeList("Lost");
    ASSERT_EQ(prompts.messages().size(), 1);
    // The stored relative path is shown joined to the list folder.
    EXPECT_TRUE(prompts.messages().first().contains("was not found at '" + ListFolder() + "lost.mdb'"));
    EXPECT_TRUE(c().mergeFieldItems().isEmpty());
    // The choice is still stored even though its fields could not be read.
    EXPECT_EQ(row("Letter")["MailingList"].toString(), "Lost");
}

TEST_F(MergeFields, AttachmentsAreAppendedAndRemovedOneAtATimeAfterAsking)
{
    // Queues the two files the next two attach calls will pick.
    prompts.file("/data/a.txt").file("/data/b c.txt");
    c().AttachFileToMessage();
    // Each path ends with ";"; a later one follows after a space.
    EXPECT_EQ(row("Letter")["Attachments"].toString(), "/data/a.txt;");
    c().AttachFileToMessage();
    EXPECT_EQ(row("Letter")["Attachments"].toString(), "/data/a.txt; /data/b c.txt;");
    EXPECT_EQ(c().txAttachFile(), "/data/a.txt; /data/b c.txt;");

    // The list is cut at ";": a path holding one is refused.
    prompts.file("/data/x;y.txt").button(vbOK);
    c().AttachFileToMessage();
    EXPECT_TRUE(prompts.messages().last().contains("cannot be attached"));
    EXPECT_EQ(row("Letter")["Attachments"].toString(), "/data/a.txt; /data/b c.txt;");

    prompts.file("/data/d.txt");
    c().AttachFileToMessage();
    const QString three = "/data/a.txt; /data/b c.txt; /data/d.txt;";
    ASSERT_EQ(c().txAttachFile(), three);

    // Typing changes nothing; Tab and Shift+Tab move on.
    auto *box = message->findChild<QLineEdit *>("txAttachFile");
    message->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(message->window()));
    // Runs once moving forward with Tab and once back with Shift+Tab.
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A);
        EXPECT_EQ(c().txAttachFile(), three);
        QTest::keyClick(box, Qt::Key_Tab, direction);
        EXPECT_NE(QApplication::focusWidget(), box);
    }

    // Delete and Backspace remove the attachment at the cursor, once the
    // user agrees; the others stay.
    struct Case
    {
        int cursor;
        Qt::Key key;
        int answer;
        const char *left;
    } cases[] = {
        {16, Qt::Key_Delete, vbNo, "/data/a.txt; /data/b c.txt; /data/d.txt;"},
        {16, Qt::Key_Delete, vbYes, "/data/a.txt; /data/d.txt;"},
        {0, Qt::Key_Backspace, vbYes, "/data/d.txt;"},
        {5, Qt::Key_Delete, vbYes, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.left);
        box->setFocus();
        box->setCursorPosition(k.cursor);
        prompts.button(k.answer);
        QTest::keyClick(box, k.key);
        EXPECT_TRUE(prompts.messages().last().startsWith("Remove the attachment '/data/"));
        EXPECT_EQ(c().txAttachFile(), k.left);
        EXPECT_EQ(row("Letter")["Attachments"].toString(), k.left);
    }
    // Four boxes back is the first removal question, the one answered No, and it names the path
    // without its ";".
    EXPECT_EQ(prompts.messages().at(prompts.messages().size() - 4),
              "Remove the attachment '/data/b c.txt' from this message?");
}

// The names the file dialog in front lists as a user can pick them (shown
// and enabled) in the folder it shows.
QStringList pickableNames(QFileDialog &dialog)
{
    // Reads the dialog's own list view; a dialog without one, or without a model, gives an empty
    // list.
    auto *view = dialog.findChild<QListView *>("listView");
    if (!view || !view->model())
        return {};
    QStringList names;
    // The view's root index is the folder it currently shows.
    const QModelIndex folder = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(folder); ++r) {
        const QModelIndex item = view->model()->index(r, 0, folder);
        // Hidden rows and disabled items are skipped, since the user cannot pick them.
        if (!view->isRowHidden(r) && (item.flags() & Qt::ItemIsEnabled))
            names << item.data().toString();
    }
    return names;
}

// The attach button's dialog, as the user works it: its All Files lists a
// file without an extension beside one with, and typing that name attaches
// it.
TEST_F(MergeFields, TheAttachDialogsAllFilesShowsAFileWithoutAnExtension)
{
    home.write("Attach/notes", "no extension");
    home.write("Attach/a.txt", "with one");
    const QString folder = home.file("Attach");
    QStringList listed;
    // Runs when the attach button's file dialog comes to the front.
    prompts.shown([&](QWidget *front) {
        auto *dialog = qobject_cast<QFileDialog *>(front);
        ASSERT_TRUE(dialog) << front->metaObject()->className();
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        // Where the user's folder is; typing its path would let the
        // completer jump about.
        dialog->setDirectory(folder);
        // The folder's listing fills in after the folder is set, so the test waits until a known
        // file shows.
        waitUntil([&] { return pickableNames(*dialog).contains("a.txt"); }, 20000);
        listed = pickableNames(*dialog);
        QTest::keyClicks(name, "notes");
        // Return with a typed name should accept the dialog and close it.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible()) << "the typed name was not taken";
        // Closes a dialog that stayed open, so the test does not hang on it.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(message->findChild<QToolButton *>("cmdAttachFile"), Qt::LeftButton);
    EXPECT_TRUE(listed.contains("notes")) << listed.join(", ").toStdString();
    // The typed name is taken in the shown folder and stored with the usual ";" ending.
    EXPECT_EQ(row("Letter")["Attachments"].toString(), folder + "/notes;");
}

// The box shows a long list whole, as the program wrote it.
TEST_F(MergeFields, AListOfManyAttachmentsShowsWhole)
{
    QString expected;
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("/data/attachments of the spring letter/part %1.pdf").arg(i);
        prompts.file(path);
        c().AttachFileToMessage();
        // Builds the expected text the same way the program joins paths: a space before each path
        // but the first, and ";" after each.
        expected += (expected.isEmpty() ? "" : " ") + path + ";";
    }
    // Twelve long paths make the list longer than 255 characters.
    ASSERT_GT(expected.size(), 255);
    EXPECT_EQ(row("Letter")["Attachments"].toString(), expected);
    EXPECT_EQ(message->findChild<QLineEdit *>("txAttachFile")->text(), expected);
}

// The From box holds the sender's name: an address, alone or beside a
// name, would stand in every recipient's From line as the name.
TEST_F(MergeFields, TheFromBoxRefusesATextHoldingAnAddress)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"news@shop.example", true},
        {"Shop News", false},
        {"Shop News <news@shop.example>", true},
        {"\"Shop News\" news@shop.example", true},
        {"Team <<FirstName>>", false},
        {"", false},
    };
    for (const auto &[from, refused] : cases) {
        SCOPED_TRACE(from);
        c().txtFrom.text = from;
        // An OK is queued only for the cases that show the refusal box.
        if (refused)
            prompts.button(vbOK);
        // True means the text was refused.
        EXPECT_EQ(c().txtFrom_LostFocus(), refused);
        // The text is left as typed whether or not it is refused.
        EXPECT_EQ(c().txtFrom.text, from);
    }
    // The first box shown is the refusal for the first case.
    EXPECT_TRUE(prompts.messages().first().startsWith("Email Addresses are not allowed in this field."));
    EXPECT_TRUE(prompts.messages().first().contains(
        "step 3 of the delivery-options wizard (File > Open > Open Delivery Options)"));
}

TEST_F(MergeFields, AFilesTextGoesIntoTheVisiblePane)
{
    home.write("notes.txt", "Grüße aus Köln");
    // The length is given because the bytes contain zeros, which would end a plain C string early.
    home.write("letter.doc", QByteArray("\xd0\xcf\x11\xe0\0\0binary", 12));
    ctlQuillpad &editor = *message->Quillpad();
    editor.setMessageType(0);
    editor.setPlainText_Text("[]");
    // The caret sits between the brackets, where the file's text should go.
    editor.setPlainText_SelStart(1);
    prompts.file(home.file("notes.txt"));
    c().InsertFileIntoMessage();
    EXPECT_EQ(editor.PlainText_Text(), "[Grüße aus Köln]");

    prompts.file(home.file("letter.doc")).button(vbOK);
    c().InsertFileIntoMessage();
    // The binary file is refused with a box, and the text stays unchanged.
    EXPECT_TRUE(prompts.messages().last().startsWith("Plenvox cannot insert this type of file"));

    prompts.file(home.file("missing.txt")).button(vbOK);
    c().InsertFileIntoMessage();
    EXPECT_TRUE(prompts.messages().last().endsWith("The file could not be found."));
    // Neither failed insertion changed the pane.
    EXPECT_EQ(editor.PlainText_Text(), "[Grüße aus Köln]");
}

TEST_F(MergeFields, TheDisplaysFollowTheGreetingManager)
{
    c().SetToAddressField("Friends of the shop");
    c().SetGreetingMgrField("Dear Ann,");
    // Disabling and enabling affect only the greeting display; both texts set above stay as they
    // are.
    c().DisableGreetingMgrField();
    EXPECT_FALSE(c().greetingDisplayEnabled());
    EXPECT_FALSE(c().greetingDisplayActive());
    c().EnableGreetingMgrField();
    EXPECT_TRUE(c().greetingDisplayActive());
    EXPECT_TRUE(c().GreetingManagerIsEnabled()); // the row's UseGreetingManager
    ASSERT_TRUE(c().WriteMessageTextToDB());
    // The row's GreetingDisplay takes the text set for the to-address display.
    EXPECT_EQ(row("Letter")["GreetingDisplay"].toString(), "Friends of the shop");
}

} // namespace

namespace {

// While the mailing wizard waits, a new message takes its list and shows
// where to write; the wizard hides while message windows are loaded.
TEST_F(MessageTest, ANewMessageOfTheMailingWizardTakesItsList)
{
    addList("Customers", "customers.mdb", {{{"EAddress", "ann@x.org"}}});
    QList<bool> wizardShown;
    // Records each request from the window to show or hide the mailing wizard.
    desk->showWizard = [&](bool shown) { wizardShown << shown; };
    state.mailingWizardOpen = true;
    state.currentList = "Customers";
    frmMessageEdit *message = newMessage();
    MessageWindowController &c = message->controller();
    EXPECT_EQ(c.mergeList(), "Customers");
    EXPECT_EQ(row(c.messageName())["MailingList"], "Customers");
    // The new message's body and subject hold instructions to the user.
    EXPECT_EQ(message->Quillpad()->PlainText_Text(), "[Enter the text of your new message here.]");
    EXPECT_EQ(c.txSubject.text, "[Enter the subject of your new message here.]");
    // The whole subject is selected, so typing replaces it.
    EXPECT_EQ(c.txSubject.selLength, c.txSubject.text.size());
    // Opening the window hid the wizard.
    EXPECT_EQ(wizardShown, QList<bool>{false});
    chooserSteps = {{"", 1}};
    ASSERT_TRUE(closeWindow(message));
    // Closing the last message window shows the wizard again.
    EXPECT_EQ(wizardShown, QList<bool>({false, true}));
    state.mailingWizardOpen = false;
}

} // namespace
