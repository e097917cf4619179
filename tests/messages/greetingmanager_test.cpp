/*
 * Tests the greeting manager controller against message windows. Each test opens or creates a
 * message through the MessageTest fixture and loads the controller with
 * InitGreetingManagerEditorInfo. It then sets the choice fields in `c` and checks either the
 * window's displays after UpdateGreetingManagerState, or the stored row after cmdOKGreeting and
 * unload. DialogSteps plays the user whenever a window asks for the greeting dialog, running its
 * steps against the same controller. Answers queued with prompts.button reply to message boxes in
 * the order they come, and prompts.messages records each box's text. The last test sends a real
 * mailing to show the saved greeting reaches each recipient's body.
 */
#include "messagefixture.h"

#include "common/stores/systemstore.h"
#include "editor/ctlquillpad.h"
#include "editor/dhtmledit.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/messagecomposer.h"
#include "mailings/mailevent.h"
#include "messages/frmmessagegreeting.h"
#include "messages/greetingmanager.h"
#include "support/mailingfixture.h"
#include "support/personalizedmessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;
using G = GreetingManagerController::GreetingChoice;
using T = GreetingManagerController::ToChoice;

// Message windows with the program's one greeting manager.
class GreetingTest : public MessageTest
{
  protected:
    // Every call returns the same controller, so later calls in a test see whatever message and
    // field values earlier calls left in it.
    GreetingManagerController &manager() { return greetingManager(); }
};

// Answers the greeting manager's window by working its controls.
class DialogSteps : public PromptResponder
{
  public:
    // Registers itself at once, so any prompt asked while this object lives is routed to answer.
    explicit DialogSteps(std::function<void(GreetingManagerController &)> steps) : m_steps(std::move(steps))
    {
        setPromptResponder(this);
    }
    // Unregisters, so prompts asked after the test's scope ends are not routed to a destroyed
    // object.
    ~DialogSteps() override { setPromptResponder(nullptr); }
    // Only the greeting window's request runs the steps; any other prompt fails the test. A
    // default answer is returned either way.
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind == PromptKind::Window && request.text == "frmMessageGreeting")
            m_steps(greetingManager());
        else
            ADD_FAILURE() << "unexpected prompt: " << request.text.toStdString();
        return {};
    }

  private:
    // Receives the shared controller while the dialog is notionally open, and can set fields and
    // press OK on it.
    std::function<void(GreetingManagerController &)> m_steps;
};

TEST_F(GreetingTest, ANewMessageStartsWithTheDefaultsAndNoGreeting)
{
    frmMessageEdit *message = newMessage();
    MessageWindowController &w = message->controller();
    const QVariantMap stored = row(w.messageName());
    EXPECT_EQ(stored["Salutation"], "Dear");
    EXPECT_EQ(stored["Punctuation"], ",");
    EXPECT_EQ(stored["AddressType"].toInt(), 1);
    // A GreetingType of -1 is what the controller reads as G::Off, as the checks below show.
    EXPECT_EQ(stored["GreetingType"].toInt(), -1);
    EXPECT_TRUE(stored["MissingFNameOption"].toBool());
    EXPECT_EQ(w.lblGreetingDisplay(), "");
    EXPECT_FALSE(w.greetingDisplayEnabled());
    // The names part carries a leading space, which the greeting display also keeps after its
    // salutation.
    EXPECT_EQ(w.lblToAddressDisplay(), " <<FirstName>> <<LastName>> <<Eaddress>>");

    EXPECT_EQ(manager().c.greeting, G::Off);
    EXPECT_EQ(manager().c.to, T::Personal);
    // True means the OK press is accepted, that is, the dialog would close.
    EXPECT_TRUE(manager().cmdOKGreeting());
    // unload writes the controller's state to the message row, which is why the row is read only
    // after it.
    manager().unload();
    // The defaults say "on"; the chosen greeting (none) says off, and that is stored.
    EXPECT_FALSE(row(w.messageName())["UseGreetingManager"].toBool());
}

TEST_F(GreetingTest, DisplaysAndStateFollowTheControls)
{
    struct Case
    {
        const char *what;
        G greeting;
        T to;
        bool title, first, last;
        QString salutation, punctuation, genericName, groupGreeting, groupAddress;
        QString greetingDisplay, toDisplay;
        bool on;
    };
    // Traced for the first case: "Dear", then a space, then " <<FirstName>> <<LastName>>", then
    // "," gives "Dear  <<FirstName>> <<LastName>>," with two spaces. With no names and no generic
    // name, only "Dear ," remains and the manager turns off. A title alone falls back to the
    // generic name.
    const Case cases[] = {
        {"personal, first and last", G::Personal, T::Personal, false, true, true, "Dear", ",", "", "", "",
         "Dear  <<FirstName>> <<LastName>>,", " <<FirstName>> <<LastName>> <<Eaddress>>", true},
        {"all three names", G::Personal, T::Personal, true, true, true, "Hi", ":", "", "", "",
         "Hi  <<Title>> <<FirstName>> <<LastName>>:", " <<Title>> <<FirstName>> <<LastName>> <<Eaddress>>", true},
        {"no names, no default", G::Personal, T::Personal, false, false, false, "Dear", ",", "", "", "", "Dear ,",
         "<<Eaddress>>", false},
        {"title alone gives the default", G::Personal, T::Personal, true, false, false, "Dear", ",", "Subscriber",
         "", "", "Dear Subscriber,", "Subscriber <<Eaddress>>", true},
        {"no salutation", G::Personal, T::Group, false, true, false, "", "!", "", "", "Friends", " <<FirstName>>!",
         "Friends", true},
        {"group greeting", G::Group, T::Group, false, true, true, "Dear", ",", "", "Dear Friends", "All",
         "Dear Friends", "All", true},
        {"empty group greeting", G::Group, T::Personal, false, true, true, "Dear", ",", "", "", "", "",
         " <<FirstName>> <<LastName>> <<Eaddress>>", false},
        {"off", G::Off, T::Personal, false, true, true, "Dear", ",", "x", "", "", "",
         " <<FirstName>> <<LastName>> <<Eaddress>>", false},
        {"nothing chosen", G::None, T::None, false, true, true, "Dear", ",", "", "", "Group", "", "Group", false},
    };
    frmMessageEdit *message = newMessage();
    MessageWindowController &w = message->controller();
    for (const Case &k : cases) {
        // Reloads the controller from the window before each case, and the case then overwrites
        // every field the displays depend on.
        manager().InitGreetingManagerEditorInfo(w);
        auto &c = manager().c;
        c.greeting = k.greeting;
        c.to = k.to;
        c.chkTitle = k.title;
        c.chkFName = k.first;
        c.chkLName = k.last;
        c.tbSalutation = k.salutation;
        c.tbPunctuation = k.punctuation;
        c.tbGenericName = k.genericName;
        c.tbGroupGreeting = k.groupGreeting;
        c.tbGroupToAddress = k.groupAddress;
        // Recomputes both display texts, their enabled state and chkUseGreetingMgr from the fields
        // just set.
        manager().UpdateGreetingManagerState();
        EXPECT_EQ(w.lblGreetingDisplay(), k.greetingDisplay) << k.what;
        EXPECT_EQ(w.lblToAddressDisplay(), k.toDisplay) << k.what;
        EXPECT_EQ(w.greetingDisplayEnabled(), k.on) << k.what;
        // chkUseGreetingMgr follows the same rule as the display's enabled state in every case.
        EXPECT_EQ(c.chkUseGreetingMgr, k.on) << k.what;
    }
}

TEST_F(GreetingTest, MissingGroupTextsKeepTheDialogOpenButTheCloseBoxSaves)
{
    struct Case
    {
        G greeting;
        T to;
        QString groupGreeting, groupAddress;
        QString message;
        GreetingManagerController::Focus focus;
    };
    const Case cases[] = {
        {G::Group, T::Group, "", "",
         "The Group Salutation and Address options have been selected, but are missing salutation and address "
         "values.  Please enter these values or use Personalized Greeting and Address instead.",
         GreetingManagerController::Focus::GroupGreeting},
        {G::Group, T::Group, "", "News readers",
         "The Group Salutation option has been selected, but is missing a salutation.  Please enter this value or "
         "use the Personalized Greeting instead.",
         GreetingManagerController::Focus::GroupGreeting},
        {G::Personal, T::Group, "", "",
         "The Group Address option has been selected, but is missing an address.  Please enter this value or use "
         "the Personalized Address instead.",
         GreetingManagerController::Focus::GroupAddress},
    };
    frmMessageEdit *message = newMessage();
    MessageWindowController &w = message->controller();
    for (const Case &k : cases) {
        manager().InitGreetingManagerEditorInfo(w);
        manager().c.greeting = k.greeting;
        manager().c.to = k.to;
        manager().c.tbGroupGreeting = k.groupGreeting;
        manager().c.tbGroupToAddress = k.groupAddress;
        // Queues the OK that dismisses the warning cmdOKGreeting shows.
        prompts.button(vbOK);
        // False keeps the dialog open after the warning.
        EXPECT_FALSE(manager().cmdOKGreeting());
        EXPECT_EQ(prompts.messages().last(), k.message);
        // focusTarget names the box the user is sent back to fill in.
        EXPECT_EQ(manager().focusTarget(), k.focus);
    }
    // Blanks count as text.
    manager().c.tbGroupToAddress = " ";
    EXPECT_TRUE(manager().cmdOKGreeting());

    // An empty group greeting is refused by OK, but unload still saves it as it stands.
    manager().c.greeting = G::Group;
    manager().c.tbGroupGreeting.clear();
    manager().unload();
    const QVariantMap stored = row(w.messageName());
    // 0 is the group greeting type, and the empty text is written as is.
    EXPECT_EQ(stored["GreetingType"].toInt(), 0);
    EXPECT_EQ(stored["GroupGreeting"].toString(), "");
    // With the group text empty the manager counts as off, matching the empty-group-greeting case
    // of the display test.
    EXPECT_FALSE(stored["UseGreetingManager"].toBool());
}

TEST_F(GreetingTest, NullCodesChooseNothingAndSaveAsGroupAndOff)
{
    // An empty HTMLGreeting is stored alongside the two Null codes.
    addMessage("Plain", {{"AddressType", QVariant()}, {"GreetingType", QVariant()}, {"HTMLGreeting", ""}});
    frmMessageEdit *message = open("Plain");
    ASSERT_TRUE(message);
    MessageWindowController &w = message->controller();
    manager().InitGreetingManagerEditorInfo(w);
    EXPECT_EQ(manager().c.to, T::None);
    EXPECT_EQ(manager().c.greeting, G::None);
    // An empty stored HTMLGreeting loads as this placeholder text.
    EXPECT_EQ(manager().c.htmlGreeting, "{Prefix} {Salutation}");
    manager().unload();
    const QVariantMap stored = row("Plain");
    // The Null address type is saved as 0, the group address. The Null greeting type is saved as
    // -1.
    EXPECT_EQ(stored["AddressType"].toInt(), 0);
    EXPECT_EQ(stored["GreetingType"].toInt(), -1);
    // The saved HTML wraps the placeholder in a body element; the match ignores letter case.
    EXPECT_TRUE(stored["HTMLGreeting"].toString().contains(QRegularExpression("<body>\\{Prefix\\} \\{Salutation\\}",
                                                                              QRegularExpression::CaseInsensitiveOption)))
        << stored["HTMLGreeting"].toString().toStdString();
}

TEST_F(GreetingTest, AColumnMissingFromAnOlderDatabaseIsToldAndTheOthersAreKept)
{
    addMessage("Old", {{"Salutation", "Hello"}});
    {
        // The block closes the database before the message is opened.
        Database db = OpenSystemDatabase();
        db.dropColumn("Message", "GenericName");
    }
    // Queues the OK for the load error box about the missing column.
    prompts.button(vbOK);
    frmMessageEdit *message = open("Old");
    ASSERT_TRUE(message);
    const QString told = "In UpdateGreetingManagerFromDB, Error: 3265 Item not found in this collection. Probably "
                         "you have an older version of the Plenvox.pvf database which is missing some fields.";
    // Exactly one box is shown on load, so the missing column is reported once, not once per
    // field.
    EXPECT_EQ(prompts.messages(), QStringList({told}));
    // Columns that do exist are still read despite the error.
    EXPECT_EQ(manager().c.tbSalutation, "Hello");
    manager().c.tbSalutation = "Howdy";
    // Queues the OK for the matching error box that unload shows on save.
    prompts.button(vbOK);
    manager().unload();
    EXPECT_TRUE(prompts.messages().last().startsWith("In SaveGreetingManagerToDB, Error: 3265 "));
    // The other columns are written despite the missing one.
    EXPECT_EQ(row("Old")["Salutation"], "Howdy");
}

TEST_F(GreetingTest, EachWindowKeepsItsOwnDisplaysAndTheDialogWritesOnlyItsMessage)
{
    addMessage("Group", {{"GreetingType", 0}, {"GroupGreeting", "Dear Friends"}, {"AddressType", 0},
                         {"GroupAddress", "Members"}});
    addMessage("Personal", {{"GreetingType", 1}, {"AddressType", 1}});
    frmMessageEdit *first = open("Group");
    frmMessageEdit *second = open("Personal");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->controller().lblGreetingDisplay(), "Dear Friends");
    EXPECT_EQ(first->controller().lblToAddressDisplay(), "Members");
    EXPECT_EQ(second->controller().lblGreetingDisplay(), "Dear  <<FirstName>> <<LastName>>,");
    // After two opens the controller is on the message opened last.
    EXPECT_EQ(manager().messageName(), "Personal");

    // These steps run while the first window's dialog is up, and check that the controller was
    // switched to that window's message.
    DialogSteps steps([](GreetingManagerController &m) {
        EXPECT_EQ(m.messageName(), "Group");
        EXPECT_EQ(m.c.tbGroupGreeting, "Dear Friends");
        m.c.tbGroupGreeting = "Hello all";
        EXPECT_TRUE(m.cmdOKGreeting());
    });
    // Asks for the greeting window through the prompt responder, which DialogSteps answers.
    first->ShowMessageGreetingManager();
    EXPECT_EQ(first->controller().lblGreetingDisplay(), "Hello all");
    EXPECT_EQ(second->controller().lblGreetingDisplay(), "Dear  <<FirstName>> <<LastName>>,");
    EXPECT_EQ(row("Group")["GroupGreeting"], "Hello all");
    // Only the first window's row takes the new group text.
    EXPECT_EQ(row("Personal")["GroupGreeting"].toString(), "");
}

// What the user sets in the greeting manager is the greeting line a mailing sends.
TEST_F(GreetingTest, TheChosenGreetingIsTheLineAMailingSends)
{
    // The mailing runs through the main program's engine host.
    setEngineHost(mainProgramEngineHost());
    // The second recipient has no first name, which tests how a missing name is left out of the
    // greeting.
    addList("Customers", "customers.mdb",
            {{{"EAddress", "ann@x.org"}, {"Title", "Dr."}, {"FirstName", "Ann"}, {"LastName", "Lee"}},
             {{"EAddress", "bo@y.org"}, {"Title", "Mr."}, {"LastName", "Ray"}}});
    ProfileFormValues options;
    options.txtPVProfile = "Everyone";
    options.txtFromField = "news@shop.example";
    // Zeros for all the block and delay settings.
    options.txtTimedBlockSize = options.txtTimeIncr = options.txtMsgDelay = options.txtBlockSendNumber = "0";
    ASSERT_NO_THROW(MailEvent::storeMEP(options));
    addMessage("Offers", {{"MessageText", "Our spring offers."}, {"Subject", "Spring"}, {"SendType", 0}});
    frmMessageEdit *message = open("Offers");
    ASSERT_TRUE(message);

    DialogSteps steps([](GreetingManagerController &m) {
        m.c.greeting = G::Personal;
        m.c.tbSalutation = "Hello";
        m.c.tbPunctuation = ":";
        // Title, first name, last name and the missing-first-name option are all switched on.
        m.c.chkTitle = m.c.chkFName = m.c.chkLName = m.c.chkMissingFName = true;
        EXPECT_TRUE(m.cmdOKGreeting());
    });
    message->ShowMessageGreetingManager();

    MailEvent stored;
    // Reads back the delivery options stored just above, under the same profile name.
    stored.GetMEPFromDB("Everyone");
    clsListMgr mailing;
    ASSERT_TRUE(openMailing(mailing, "Customers", "Offers", "Everyone", stored));
    MessageComposer composer;
    // The composer must report Ready before any recipient's message is built.
    ASSERT_EQ(prepareComposer(composer, mailing, stored, messageContentFromRow(mailing.CurMessageRS())),
              MessageComposer::Start::Ready);
    QStringList bodies;
    // Walks the recipients until the list returns the kEndOfList marker.
    for (QString address = mailing.GetFirstAddr(); address != kEndOfList; address = mailing.GetNextAddr()) {
        const QString sent = wholeText(composer.personalizedMessage(mailing.currentRecipient(), address));
        // Keeps what follows the first blank line (the "\r\n\r\n" that ends the headers, hence
        // +4), which is the body.
        bodies << sent.mid(sent.indexOf("\r\n\r\n") + 4).trimmed();
    }
    mailing.EndMailingDBSupport();
    // Traced for the second recipient: "Hello", "Mr.", no first name, "Ray", then ":" gives "Hello
    // Mr. Ray:" with single spaces, so the missing name leaves no extra gap.
    EXPECT_EQ(bodies, QStringList({"Hello Dr. Ann Lee:\r\nOur spring offers.", "Hello Mr. Ray:\r\nOur spring offers."}));
}

} // namespace

// The window opens with the focus on a control in sight, also once the
// greeting's view has loaded out of sight; its tabs and choices answer their
// Alt-letters.
TEST_F(GreetingTest, TheWindowOpensWithAVisibleFocusAndAnswersAltLetters)
{
    frmMessageEdit *message = newMessage();
    manager().InitGreetingManagerEditorInfo(message->controller());
    manager().c.greeting = G::Personal;
    frmMessageGreeting dialog(manager());
    auto *view = dialog.findChild<DHTMLEdit *>("HTMLView");
    // The spy is attached before the dialog is shown, so a load that finishes during showInFront
    // is still caught.
    QSignalSpy loaded(view, &DHTMLEdit::DocumentComplete);
    ASSERT_TRUE(showInFront(dialog));
    // Waits only if the load has not already been signalled.
    if (loaded.isEmpty()) {
        EXPECT_TRUE(loaded.wait(20000));
    }
    // Lets focus changes queued by the load be handled before the focus is read.
    QApplication::processEvents();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->isVisible()) << focused->objectName().toStdString();
    // The focused control must lie on the first page, not on a hidden one.
    EXPECT_TRUE(dialog.findChild<QWidget *>("picPage0")->isAncestorOf(focused)) << focused->objectName().toStdString();

    auto *tabs = dialog.findChild<QTabWidget *>("tabWizard");
    // Alt+S switches to the second tab.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_G, Qt::AltModifier);
    // Alt+G checks the group greeting option. The check is polled until it holds or the wait runs
    // out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<QRadioButton *>("optGreetingGroup")->isChecked(); }));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Z, Qt::AltModifier);
    // Alt+Z switches to the fourth tab.
    EXPECT_EQ(tabs->currentIndex(), 3);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_D, Qt::AltModifier);
    // Alt+D puts the keys in the generic name box.
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QLineEdit *>("tbGenericName"));
    // Closes the dialog without pressing OK.
    dialog.reject();
}
