/*
 * Tests saving, naming, copying and deleting messages through the desk and the open/delete
 * chooser. chooserSteps queues the name chooser's answers as name and button pairs, and prompts
 * queues the answers for message boxes. rowNames and row read the message table to check the
 * outcome. settle lets the pending deletion of closed windows run before desk->windows() is read.
 */
#include "messagefixture.h"

#include "common/stores/messagestore.h"
#include "editor/ctlquillpad.h"
#include "shell/commanddispatcher.h"
#include "shell/opendeletechooser.h"
#include "support/mailingfixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

class Actions : public MessageTest
{
  protected:
    // A new message with a subject and some text.
    frmMessageEdit *writtenMessage()
    {
        frmMessageEdit *message = newMessage();
        message->findChild<QLineEdit *>("txSubject")->setText("Spring news");
        message->Quillpad()->setPlainText_Text("Fresh offers");
        return message;
    }

    // The short wait lets queued events run. Sending the posted DeferredDelete events then
    // destroys windows whose deletion is pending, so they no longer count as open.
    void settle()
    {
        QTest::qWait(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Actions, ClosingANewMessageNamesItsRowAndCloses)
{
    frmMessageEdit *message = writtenMessage();
    // Answers the name chooser with "Spring" and button 0, which accepts the name.
    chooserSteps = {{"Spring", 0}};
    EXPECT_TRUE(closeWindow(message));
    EXPECT_EQ(rowNames(), QStringList{"Spring"});
    EXPECT_EQ(row("Spring")["Subject"], "Spring news");
    EXPECT_EQ(row("Spring")["MessageText"], "Fresh offers");
    EXPECT_TRUE(desk->windows().isEmpty());
}

// A taken name (in any letter case) or an empty one is refused, the question
// asks again, and Cancel then keeps the window and its row as they were.
TEST_F(Actions, ARefusedNameKeepsTheWindowAndTheTable)
{
    addMessage("Spring", {{"Subject", "the old one"}});
    frmMessageEdit *message = writtenMessage();
    const QString temporary = message->controller().messageName();
    // "SPRING" matches the existing "Spring" regardless of letter case and is refused. A blank
    // name is refused too, and button 2 then cancels.
    chooserSteps = {{"SPRING", 0}, {"  ", 0}, {"", 2}};
    // One OK for each of the two refusal boxes.
    prompts.button(vbOK).button(vbOK);
    EXPECT_FALSE(closeWindow(message));
    EXPECT_EQ(prompts.messages(), QStringList({"There is already a message with that name, please choose another.",
                                               "Please supply a name for this message"}));
    EXPECT_EQ(row("Spring")["Subject"], "the old one");
    EXPECT_TRUE(rowNames().contains(temporary));
    // The window keeps the tag "True" it had as a new message; a reopened named window reads
    // "False".
    EXPECT_EQ(message->controller().tag(), "True");
}

TEST_F(Actions, SaveAsOfANewMessageNamesItAndOpensItAgain)
{
    frmMessageEdit *message = writtenMessage();
    chooserSteps = {{"Autumn", 0}};
    message->saveMeAs();
    settle();
    // The new window is closed and the message reopens under its name, so one window remains.
    ASSERT_EQ(desk->windows().size(), 1);
    frmMessageEdit *reopened = desk->windows().first();
    EXPECT_EQ(reopened->Caption(), "Autumn");
    EXPECT_EQ(reopened->controller().tag(), "False");
    EXPECT_EQ(reopened->controller().txSubject.text, "Spring news");
    EXPECT_EQ(rowNames(), QStringList{"Autumn"});
}

// Save As of a named message writes it, then copies its whole row.
TEST_F(Actions, SaveAsOfANamedMessageCopiesEveryColumn)
{
    addMessage("Spring", {{"Subject", "old"}, {"Salutation", "Hello"}, {"GroupGreeting", "Dear all"}});
    frmMessageEdit *message = open("Spring");
    message->findChild<QLineEdit *>("txSubject")->setText("typed");
    chooserSteps = {{"Spring copy", 0}};
    message->saveMeAs();
    settle();
    const QVariantMap original = row("Spring");
    const QVariantMap copy = row("Spring copy");
    EXPECT_EQ(original["Subject"], "typed");
    // Every column except the name and description must match the original.
    for (const QString &column : original.keys())
        if (column != "MessageName" && column != "MessageDescription") {
            EXPECT_EQ(copy[column], original[column]) << column.toStdString();
        }
    ASSERT_EQ(desk->windows().size(), 1);
    EXPECT_EQ(desk->windows().first()->Caption(), "Spring copy");
}

TEST_F(Actions, CopyingOntoATakenNameIsRefused)
{
    addMessage("A", {});
    addMessage("B", {{"Subject", "b"}});
    frmMessageEdit *message = open("A");
    prompts.button(vbOK);
    // The new name "b" is refused because it matches the existing "B" ignoring letter case.
    EXPECT_FALSE(desk->MessageSaveAs(*message, "A", "b", "", true));
    EXPECT_EQ(prompts.messages(), QStringList{"The New Name already exists, please choose another."});
    EXPECT_EQ(row("B")["Subject"], "b");
    EXPECT_EQ(desk->windows().size(), 1);
    ASSERT_TRUE(desk->windowShowing("A"));
}

TEST_F(Actions, DeletingAnOpenMessageClosesItsWindowFirst)
{
    addMessage("Doomed", {});
    addMessage("Kept", {});
    open("Doomed");
    open("Kept");
    // Deletion closes the open window of the deleted message and leaves the other one open.
    EXPECT_TRUE(desk->DeleteMessage("Doomed"));
    settle();
    EXPECT_EQ(rowNames(), QStringList{"Kept"});
    ASSERT_EQ(desk->windows().size(), 1);
    EXPECT_EQ(desk->windows().first()->Caption(), "Kept");
}

// Closing the doomed window lets the loop run (its editor answers): another
// window that goes meanwhile, as one whose editor failed to load does, is
// passed over, never read after it has gone.
TEST_F(Actions, DeletingAMessageOutlivesAnotherWindowGoingMeanwhile)
{
    addMessage("Doomed", {});
    addMessage("Other", {});
    open("Doomed");
    frmMessageEdit *other = open("Other");
    // The other window is destroyed from the event loop, which runs while the doomed window is
    // being closed.
    QTimer::singleShot(0, other, [other] { delete other; });
    EXPECT_TRUE(desk->DeleteMessage("Doomed"));
    settle();
    EXPECT_EQ(rowNames(), QStringList{"Other"});
    EXPECT_TRUE(desk->windows().isEmpty());
}

// The chooser's Open and Delete reach the desk through the routines it was given.
TEST_F(Actions, TheChooserOpensAndDeletesThroughTheDesk)
{
    addMessage("Letter", {});
    addMessage("Note", {});
    OpenDeleteChooser chooser(storedObjects.services);
    chooser.setup(ObjectKind::Message, OpenDeleteChooser::Open, false, nullptr);
    // Selects "Letter" by its position in the chooser's names.
    chooser.setSelection({int(chooser.names().indexOf("Letter"))}, -1);
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    ASSERT_TRUE(desk->windowShowing("Letter"));

    chooser.setup(ObjectKind::Message, OpenDeleteChooser::Delete, false, nullptr);
    chooser.setSelection({int(chooser.names().indexOf("Letter")), int(chooser.names().indexOf("Note"))}, -1);
    // Answers Yes to the question that confirms the deletion.
    prompts.button(vbYes);
    EXPECT_TRUE(chooser.cmdOperation_Click(0));
    settle();
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(desk->windows().isEmpty());

    // The New Message command still opens a window after the chooser's work.
    window->commands().click("id_FileNewMessage");
    EXPECT_EQ(desk->windows().size(), 1);
}

TEST_F(Actions, AWaitingMailingWizardTakesTheNameBackOnlyWhenItWasTaken)
{
    QStringList returned;
    // Records each hand-back to the wizard as "name/page".
    desk->returnToWizard = [&](const QString &name, const QString &, int page) {
        returned << name + "/" + QString::number(page);
    };
    addMessage("Taken", {});
    state.mailingWizardOpen = true;
    frmMessageEdit *message = writtenMessage();
    prompts.button(vbOK);
    // "taken" collides with "Taken" regardless of case, so the save fails and the wizard gets
    // nothing.
    EXPECT_FALSE(desk->Messagesave(*message, "taken", "", false));
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_TRUE(desk->Messagesave(*message, "Fresh", "A description", false));
    settle();
    // After a successful save the wizard gets the new name back, with page 6.
    EXPECT_EQ(returned, QStringList{"Fresh/6"});
    EXPECT_EQ(row("Fresh")["MessageDescription"], "A description");
    state.mailingWizardOpen = false;
}

TEST_F(Actions, TheStoreLeavesTemporaryRowsOutOfTheNamedMessages)
{
    addMessage("B", {});
    addMessage("a", {});
    // Adds a new message's temporary row, which must not appear among the named ones.
    newMessage();
    // The names come sorted without regard to case, so "a" comes before "B".
    EXPECT_EQ(MessageStore().namedMessages(), QStringList({"a", "B"}));
}

} // namespace
