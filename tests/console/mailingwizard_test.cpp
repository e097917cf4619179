// The mailing wizard: its pages, checks and hand-backs driven without
// clicks, and a whole walk with new items ending in a mailing sent to a mail
// server on 127.0.0.1.
#include "console/frmpvwalkwiz.h"
#include "console/mailingcommands.h"
#include "console/frmpvprofilewiz.h"
#include "console/mailingwizardcontroller.h"
#include "console/profilewizardcontroller.h"

#include "common/programfolders.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/stores/systemstore.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "mailings/consolecontroller.h"
#include "mailings/frmsendmail.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/toolset.h"
#include "shell/toolstates.h"
#include "support/popupwatch.h"
#include "support/hostparts.h"
#include "support/mailservers.h"
#include "support/mimeparse.h"
#include "sendingprompts.h"
#include "support/scriptedprompts.h"
#include "support/storedmailing.h"
#include "support/typeahead.h"
#include "support/testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace {

using W = MailingWizardController;

// A program folder with the stored group "News", list "Customers" (three
// addresses), message "Autumn" and delivery options "Weekly", the main
// window, the console's commands and the mailing wizard's windows.
class MailingWizardTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        // Waits of a second or more run ten times faster, while the mail
        // server's reply limit stays seconds away from a busy machine.
        setTimeScale(0.1);
        setEngineHost(mainProgramEngineHost());
        StoredMailing::create(StoredMailing::recipients(3));
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.currentMailing = std::make_unique<clsListMgr>();
        state.settings.MailServer = QStringLiteral("127.0.0.1");
        setProgramState(&state);
        window = std::make_unique<mdiMain>([this](QMdiSubWindow *behind) { mailings->showConsole(behind); });
        host = std::make_unique<MainProgramHost>(
            *window, HostParts::noListWindows(), profileWizards, HostParts::cancelledCriteria,
            HostParts::noImportWizard,
            [this](const QString &name, const QString &description, int page) {
                wizards->ReturnValueGoNextPage(name, description, page);
            },
            MailingCommands::UpdateListInPVDisplay);
        setListEngineHost(host.get());
        // No list or message window is opened here.
        mailings = std::make_unique<MailingCommands>(
            *window, profileWizards, [](const QString &) {}, [](const QString &, const QString &) {});
        registerMailingCommands(*mailings, *window);
        // Each test lends what its steps need; the rest make nothing.
        wizards = std::make_unique<MailingWizardWindows>(
            *window, MailingWizardLent{.createList = [](int) { return QString(); },
                                       .viewList = [](const QString &) { return QString(); },
                                       .newMessage = [] {},
                                       .openMessage = [](const QString &, const QString &) {},
                                       .newDeliveryOptions = [] {},
                                       .editDeliveryOptions = [](const QString &) {},
                                       .showConsole = [this](bool) { mailings->showConsole(); }});
        registerMailingWizard(*wizards, *window);
    }

    void TearDown() override
    {
        delete wizards->loaded();
        wizards.reset();
        mailings.reset();
        setListEngineHost(nullptr);
        host.reset();
        window.reset();
        setProgramState(nullptr);
        setTimeScale(1.0);
    }

    W &open()
    {
        window->commands().run(QStringLiteral("id_PVWiz"), QStringLiteral("test"));
        EXPECT_NE(wizards->loaded(), nullptr);
        return wizards->loaded()->controller();
    }
    bool visible() const { return wizards->loaded() && wizards->loaded()->isVisible(); }
    // The open wizard made the active window, as the user meets it; null
    // when it never became active.
    QWidget *activeWizard()
    {
        QWidget *wizard = wizards->loaded();
        wizard->activateWindow();
        return QTest::qWaitForWindowActive(wizard) ? wizard : nullptr;
    }

    // What a list window's save does: the list is stored and handed back.
    void saveNewList(const QString &name)
    {
        const QString path = ListFolder() + name + ".mdb";
        QFile::copy(StoredMailing::listPath(), path);
        ListRegistryStore().save(name, name + ".mdb", "made on the way");
        state.mailingWizardListPath = path;
        host->ReturnValueGoNextPage(name, "made on the way", 4);
    }
    // What a message save does.
    void saveNewMessage(const QString &name)
    {
        Database db = OpenSystemDatabase();
        ASSERT_TRUE(MessageStore(db).copy("Autumn", name, "written on the way"));
        host->ReturnValueGoNextPage(name, "written on the way", 6);
    }

    qint32 mailingCount() const
    {
        return OpenSystemDatabase().firstRow("SELECT COUNT(*) FROM MailEvent").values.value(0).toInt();
    }

    SendingPrompts prompts;
    ProgramState state;
    std::unique_ptr<mdiMain> window;
    ProfileWizardWindows profileWizards;
    std::unique_ptr<MainProgramHost> host;
    std::unique_ptr<MailingCommands> mailings;
    std::unique_ptr<MailingWizardWindows> wizards;
};

} // namespace

TEST_F(MailingWizardTest, AWalkWithNewItemsRecordsTheMailingAndSendsIt)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    state.settings.SMTPPort = sink.port();

    W &w = open();
    EXPECT_TRUE(state.mailingWizardOpen);
    EXPECT_EQ(w.caption(), "Create a Plenvox Mailing - Step 1 of 10");
    w.HandleWizardButton(W::Next);
    w.setNewGroupName("Spring");
    w.setGroupDescription("new season");
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 3);
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 4);

    wizards->lent().createList = [this](int how) {
        EXPECT_EQ(how, 2);
        EXPECT_FALSE(visible()) << "the wizard steps aside while the list is made";
        return QStringLiteral("Untitled Mailing List 1");
    };
    w.cmdSelect_Click(2);
    EXPECT_FALSE(visible());
    saveNewList("Newcomers");
    EXPECT_EQ(w.currentPage(), 5);
    EXPECT_EQ(wizards->loaded()->findChild<QLineEdit *>("Text1_2")->text(), "Newcomers");
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 6);

    wizards->lent().newMessage = [this] { saveNewMessage("Hello"); };
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 7);
    EXPECT_EQ(settingsFile().GetSetting("ApplicationDefaults", "CurMessage", ""), "Hello");
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 8);

    // The real delivery-options wizard stores a new set and hands it back.
    wizards->lent().newDeliveryOptions = [] {
        ProfileWizardController options;
        options.NewSet = true;
        options.load();
        options.NewProfile();
        options.edit().txtPVProfile = "Fresh";
        options.edit().txtFromField = "wizard@example.com";
        options.GoToPage(7);
        options.edit().txtSMTPServer = "127.0.0.1";
        options.HandleWizardButton(ProfileWizardController::Finish);
        EXPECT_TRUE(options.closed());
    };
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 9);
    EXPECT_EQ(w.returnName(), "Fresh");
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 10);

    w.HandleWizardButton(W::Finish);
    EXPECT_FALSE(visible()) << "a successful Finish closes the wizard";
    EXPECT_FALSE(state.mailingWizardOpen);
    EXPECT_EQ(prompts.sendWindows, 1);

    const DbRow row = OpenSystemDatabase().firstRow(
        "SELECT PlenvoxName, ListName, MessageName, Profile, SentCount FROM MailEvent WHERE ListName = ?",
        {"Newcomers"});
    EXPECT_EQ(row.values, QVariantList({"Spring", "Newcomers", "Hello", "Fresh", 3}));
    ASSERT_TRUE(waitUntil([&] { return sink.dumpedMessages().size() == 3; }, 10000));
    QStringList recipients;
    for (const QString &dump : sink.dumpedMessages()) {
        const QJsonObject parsed = parseWithPythonEmail(dump.toUtf8());
        const QJsonObject headers = parsed["headers"].toObject();
        EXPECT_TRUE(headers["From"].toArray().first().toString().contains("<wizard@example.com>"));
        recipients << headers["To"].toArray().first().toString();
    }
    recipients.sort();
    EXPECT_TRUE(recipients.value(0).contains("r000@example.com")) << recipients.join(", ").toStdString();
}

TEST_F(MailingWizardTest, ChoicesOfExistingItemsSkipTheConfirmationPagesBothWays)
{
    W &w = open();
    w.HandleWizardButton(W::Next);
    w.setUseExistingGroup(true);
    EXPECT_EQ(w.groupPicked(), "News");
    w.HandleWizardButton(W::Next);
    w.setNewList(false);
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 6);
    w.setNewMessage(false);
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 8);
    w.setNewDeliveryOptions(false);
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 10);
    EXPECT_EQ(w.caption(), "Create a Plenvox Mailing - Step 10 of 10");
    EXPECT_TRUE(w.finishEnabled());
    EXPECT_EQ(settingsFile().GetSetting("ApplicationDefaults", "CurMessage", ""), "Autumn");
    const std::pair<int, int> backs[] = {{10, 8}, {8, 6}, {6, 3}};
    for (const auto &[from, to] : backs) {
        ASSERT_EQ(w.currentPage(), from);
        w.HandleWizardButton(W::Back);
        EXPECT_EQ(w.currentPage(), to);
    }
    w.setNewList(true);
    w.setNewMessage(true);
    w.HandleWizardButton(W::Next);
    EXPECT_EQ(w.currentPage(), 4) << "a new list goes through page 4";
    EXPECT_EQ(state.currentGroup, "News");
}

TEST_F(MailingWizardTest, EachPageRefusesWhatItCannotUse)
{
    W &w = open();
    struct Case
    {
        int page;
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {2, [&] { w.setNewGroupName(""); }, "Please supply a Plenvox name or select an existing Plenvox"},
        {2, [&] { w.setNewGroupName("News"); },
         "A Plenvox Group with this name already exists.  Please choose a new name."},
        {2, [&] { w.setNewGroupName("  News "); },
         "A Plenvox Group with this name already exists.  Please choose a new name."},
        {2, [&] { w.setNewGroupName("   "); }, "Please supply a Plenvox name or select an existing Plenvox"},
        {3,
         [&] {
             w.setNewList(false);
             w.setListPicked("");
         },
         "Please select an Address List."},
        {4,
         [&] {
             state.currentList = "Customers";
             state.mailingWizardListPath = home.file("gone.mdb");
         },
         "Please create or specify a mailing list for this Plenvox"},
        {4,
         [&] {
             state.currentList = "<Cancelled";
             state.mailingWizardListPath = StoredMailing::listPath();
         },
         "Please create or specify a mailing list for this Plenvox"},
        {6,
         [&] {
             w.setNewMessage(false);
             w.setMessagePicked("");
         },
         "Please select a message."},
        {6, [&] { w.setNewMessage(true); }, "Please select or create and name a new message"},
        {8,
         [&] {
             w.setNewDeliveryOptions(false);
             w.setDeliveryOptionsPicked("");
         },
         "Please select or create a mailing options set"},
        {10,
         [&] {
             state.currentDeliveryOptions = "Weekly";
             state.currentMessage.clear();
             state.currentList = "x";
         },
         "Please select or create and name a new message"},
        {10,
         [&] {
             state.currentMessage = "Autumn";
             state.currentList.clear();
         },
         "Please select a mailing list"},
        {10, [&] { state.currentDeliveryOptions.clear(); }, "Please select or create a mailing options set"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        c.arrange();
        prompts.button(vbOK);
        EXPECT_FALSE(w.ValidateWalkWizPage(c.page));
        EXPECT_EQ(prompts.messages().last(), c.message);
    }
}

TEST_F(MailingWizardTest, AHandBackMovesOnlyThePageThatAskedForIt)
{
    W &w = open();
    EXPECT_EQ(w.ReturnValueGoNextPage("Elsewhere", "saved list", 4), std::nullopt);
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.returnName(), "Elsewhere") << "kept for the confirmation pages";
    EXPECT_TRUE(state.currentList.isEmpty());

    // A new set stored under the default name asks; Cancel keeps page 8.
    w.HandleWizardButton(W::Next);
    w.setUseExistingGroup(true);
    for (int i = 0; i < 2; ++i)
        w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 4);
    saveNewList("Newcomers");
    EXPECT_EQ(w.currentPage(), 5);
    EXPECT_EQ(state.currentList, "Newcomers");
    w.HandleWizardButton(W::Next);
    w.setNewMessage(false);
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 8);
    state.currentDeliveryOptions = "Default Delivery Options";
    prompts.button(vbCancel);
    EXPECT_EQ(w.ReturnValueGoNextPage("Default Delivery Options", "", 8), std::optional<bool>(false));
    EXPECT_EQ(w.currentPage(), 8);
    prompts.button(vbOK);
    EXPECT_EQ(w.ReturnValueGoNextPage("Default Delivery Options", "", 8), std::optional<bool>(true));
    EXPECT_EQ(w.currentPage(), 9);
}

TEST_F(MailingWizardTest, AFailedFinishTellsAndStaysAndAFinishedMailingIsRecordedOnce)
{
    W &w = open();
    w.HandleWizardButton(W::Next);
    w.setUseExistingGroup(true);
    w.HandleWizardButton(W::Next);
    w.setNewList(false);
    w.HandleWizardButton(W::Next);
    w.setNewMessage(false);
    w.HandleWizardButton(W::Next);
    w.setNewDeliveryOptions(false);
    w.setDeliveryOptionsPicked("Weekly");
    w.HandleWizardButton(W::Next);
    ASSERT_EQ(w.currentPage(), 10);
    w.setSendNow(false);
    const qint32 before = mailingCount();

    state.currentMessage = "Missing"; // deleted meanwhile
    prompts.button(vbOK);
    w.HandleWizardButton(W::Finish);
    EXPECT_EQ(prompts.messages().last(), "Cannot prepare the mailing.  The Message 'Missing' does not exist.");
    EXPECT_TRUE(visible());
    EXPECT_EQ(w.currentPage(), 10);
    EXPECT_EQ(mailingCount(), before);
    EXPECT_TRUE(state.mailingWizardOpen);

    state.currentMessage = "Autumn";
    w.HandleWizardButton(W::Finish);
    EXPECT_FALSE(visible()) << "no question after a Finish";
    EXPECT_EQ(mailingCount(), before + 1);
    w.HandleWizardButton(W::Finish);
    EXPECT_EQ(mailingCount(), before + 1) << "the same mailing is not recorded twice";
    EXPECT_EQ(prompts.sendWindows, 0) << "sent later from the console";
    ConsoleController *console = ConsoleController::instance();
    ASSERT_NE(console, nullptr);
    EXPECT_GE(console->outline().selectedRow(), 0);
}

TEST_F(MailingWizardTest, ExitAsksAndKeepsWhatWasMade)
{
    W &w = open();
    w.HandleWizardButton(W::Next);
    w.setNewGroupName("Spring");
    w.HandleWizardButton(W::Next);
    prompts.button(vbNo);
    w.HandleWizardButton(W::Exit);
    EXPECT_TRUE(visible());
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_EQ(prompts.asked().last().title, W::Caption);
    prompts.button(vbYes);
    w.HandleWizardButton(W::Exit);
    EXPECT_FALSE(visible());
    EXPECT_FALSE(state.mailingWizardOpen);
    EXPECT_TRUE(GroupStore().contains("Spring")) << "a group made on the way stays";
}

// Back to the group page after a new group was made shows that group as the
// page's choice, so Next goes on with it instead of making it again.
TEST_F(MailingWizardTest, BackToTheGroupPageKeepsTheGroupItMade)
{
    W &w = open();
    QWidget *wizard = wizards->loaded();
    const auto click = [wizard](int button) {
        QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("cmdWizard_%1").arg(button)), Qt::LeftButton);
    };
    click(W::Next);
    auto *name = wizard->findChild<QLineEdit *>("txtPVNewName");
    ASSERT_TRUE(name && name->isVisible());
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "Spring");
    click(W::Next);
    ASSERT_EQ(w.currentPage(), 3);
    ASSERT_TRUE(GroupStore().contains("Spring"));

    click(W::Back);
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_TRUE(wizard->findChild<QRadioButton *>("optSSUsePV")->isChecked());
    auto *groups = wizard->findChild<QComboBox *>("cmbPlenvox");
    EXPECT_TRUE(groups->isVisible());
    EXPECT_EQ(groups->currentText(), "Spring");
    click(W::Next); // an unexpected "already exists" would fail here
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_EQ(state.currentGroup, "Spring");
    EXPECT_EQ(GroupStore().names().count("Spring"), 1);
    prompts.button(vbYes);
    click(W::Exit);
}

// A database that fails under the wizard's choices is told as a menu
// command's failure is, and the wizard stays open on its page.
TEST_F(MailingWizardTest, AStoreFailureBehindAChoiceIsToldAndTheWizardGoesOn)
{
    W &w = open();
    QWidget *wizard = wizards->loaded();
    QTest::mouseClick(wizard->findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
    ASSERT_EQ(w.currentPage(), 2);
    OpenSystemDatabase().execute("ALTER TABLE Plenvox RENAME TO PlenvoxGone");
    prompts.button(vbOK);
    QTest::mouseClick(wizard->findChild<QRadioButton *>("optSSUsePV"), Qt::LeftButton);
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().constLast().startsWith("In optSSUsePV_Click, Error "))
        << prompts.messages().constLast().toStdString();
    EXPECT_TRUE(visible());
    EXPECT_EQ(w.currentPage(), 2);
    OpenSystemDatabase().execute("ALTER TABLE PlenvoxGone RENAME TO Plenvox");
    prompts.button(vbYes);
    QTest::mouseClick(wizard->findChild<QPushButton *>("cmdWizard_1"), Qt::LeftButton);
    EXPECT_FALSE(visible());
}

TEST(MailingWizardListName, OnlyATrailingMdbAndTheFolderGo)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Customers", "Customers"},
        {"C:\\Lists\\Customers.MDB", "Customers"},
        {"/home/u/AddressLists/Customers.mdb", "Customers"},
        {"Club.mdb members", "Club.mdb members"},
        {"Mr. Smith's", "Mr. Smith's"},
    };
    for (const auto &[given, recorded] : cases)
        EXPECT_EQ(W::mailingListName(given), recorded) << given;
}

TEST_F(MailingWizardTest, TheWizardComesBackOnceTheLastReturningListWindowIsClosedInAnyOrder)
{
    // List windows as the list subsystem makes them while the wizard is open:
    // each carries a visible "Save && Return" button.
    const auto listWindow = [] {
        auto *list = new QWidget;
        list->setObjectName("frmList");
        Forms::load(list);
        (new QWidget(list))->setObjectName("cmdWizReturn");
        return list;
    };
    for (const bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst);
        W &w = open();
        QPointer<QWidget> first, second;
        wizards->lent().createList = [&](int) {
            first = listWindow();
            second = listWindow();
            return QStringLiteral("Untitled Mailing List 1");
        };
        w.cmdSelect_Click(2);
        EXPECT_FALSE(visible());
        ActivateListTools(window->tools()); // as the list creation does
        delete (firstClosesFirst ? first : second).data();
        EXPECT_FALSE(visible()) << "another returning list window is still open";
        EXPECT_TRUE(window->tools().isEnabled("id_Tools")) << "the list tools serve it";
        delete (firstClosesFirst ? second : first).data();
        EXPECT_TRUE(visible());
        EXPECT_FALSE(window->tools().isEnabled("id_Tools")) << "the last one took the list tools with it";

        // A creation that made nothing brings the wizard back at once.
        wizards->lent().createList = [](int) { return QStringLiteral("<Cancelled>"); };
        w.cmdSelect_Click(0);
        EXPECT_TRUE(visible());
        wizards->lent().createList = [](int) { return QStringLiteral("<No list>"); };
        w.cmdSelect_Click(1);
        EXPECT_FALSE(visible()) << "only <Cancel.. or nothing means nothing was made";
        window->commands().run(QStringLiteral("id_PVWiz"), QStringLiteral("test"));
        EXPECT_TRUE(visible()) << "the wizard command shows it again";
        prompts.button(vbYes);
        wizards->loaded()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MailingWizardTest, MessageWindowsHideTheWizardAndTheConsoleWaitsBehindIt)
{
    window->show();
    mailings->showConsole();
    QWidget *console = Forms::named("frmPVCentral").value(0);
    ASSERT_NE(console, nullptr);
    open();
    EXPECT_FALSE(console->isEnabled());
    wizards->messageWindowShown(false);
    EXPECT_FALSE(visible());
    wizards->messageWindowShown(true);
    EXPECT_TRUE(visible());
    prompts.button(vbYes);
    wizards->loaded()->close();
    EXPECT_TRUE(console->isEnabled());
}

TEST_F(MailingWizardTest, AListRegisteredWithTheEndingKeepsIt)
{
    ListRegistryStore().save("Club.mdb", "Club.mdb.mdb", "");
    EXPECT_EQ(W::mailingListName("Club.mdb"), "Club.mdb");
    EXPECT_EQ(W::mailingListName("Customers.mdb"), "Customers");
}

TEST_F(MailingWizardTest, ANewGroupNameWithAForbiddenCharacterIsToldWhenTheFocusLeaves)
{
    W &w = open();
    const std::pair<const char *, bool> names[] = {
        {"Spring", true}, {"", true}, {"Spring/Summer", false}, {"'Quoted", false}, {"A \"B\"", false}};
    for (const auto &[name, accepted] : names) {
        SCOPED_TRACE(name);
        w.setNewGroupName(name);
        if (!accepted)
            prompts.button(vbOK);
        EXPECT_EQ(w.leaveGroupName(), accepted);
    }
    EXPECT_TRUE(prompts.messages().last().startsWith("Please Enter a Valid Filename."));
    w.setUseExistingGroup(true);
    EXPECT_TRUE(w.leaveGroupName()) << "only the new group's name is checked";

    GroupStore().add("Late", "");
    w.groupsDroppedDown();
    EXPECT_TRUE(w.groups().contains("Late"));
    EXPECT_TRUE(w.groupPicked().isEmpty());
}

namespace {

// A window of the main window's own kind is stacked under the main window by
// the window manager as soon as the main window is raised; a dialog window of
// the main window stays above it.
TEST_F(MailingWizardTest, TheWizardIsADialogWindowOfTheMainWindow)
{
    window->show();
    window->tools().tool(QStringLiteral("id_PVWiz"))->trigger();
    QWidget *wizard = wizards->loaded();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowType(), Qt::Dialog);
    ASSERT_NE(wizard->windowHandle(), nullptr);
    EXPECT_EQ(wizard->windowHandle()->transientParent(), window->windowHandle());
    prompts.button(vbYes);
    wizard->close();
}

} // namespace

// The wizard goes by keys as the other wizards do: each step opens on its
// first field or on Next, Enter presses Next and Escape is Exit.
TEST_F(MailingWizardTest, EachStepOpensOnItsFirstFieldAndEnterAndEscapeWork)
{
    window->show();
    W &w = open();
    QWidget *wizard = activeWizard();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(QApplication::focusWidget(), wizard->findChild<QPushButton *>(QStringLiteral("cmdWizard_%1").arg(W::Next)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.currentPage(), 2);
    if (w.useExistingGroup())
        QTest::keyClick(wizard->findChild<QRadioButton *>("optSSCreateNewPV"), Qt::Key_Space);
    w.setUseExistingGroup(false);
    auto *name = wizard->findChild<QLineEdit *>("txtPVNewName");
    EXPECT_EQ(QApplication::focusWidget(), name) << "typing goes to the group's name";
    QTest::keyClicks(QApplication::focusWidget(), "Spring");
    EXPECT_EQ(w.newGroupName(), "Spring");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), 3);
    prompts.button(vbYes); // leave the wizard
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(visible());
}

// Alt+N on the first step and a group name typed at once, as one burst of
// keys with no wait between them: Next acts on the key itself, so every
// letter lands in the next step's Group Name.
TEST_F(MailingWizardTest, TypingAtOnceAfterAltNKeepsEveryLetter)
{
    window->show();
    W &w = open();
    w.setUseExistingGroup(false);
    QWidget *wizard = activeWizard();
    ASSERT_TRUE(wizard);
    QTest::keyClick(wizard->windowHandle(), Qt::Key_N, Qt::AltModifier);
    for (const char letter : std::string("Fastname"))
        QTest::keyClick(wizard->windowHandle(), letter);
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_EQ(wizard->findChild<QLineEdit *>("txtPVNewName")->text(), "Fastname");
    EXPECT_EQ(w.newGroupName(), "Fastname");
}

namespace {

// The keys a user presses, sent to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "no control has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// An Alt-letter: its button acts on the key itself.
void pressLetter(Qt::Key letter)
{
    press(letter, Qt::AltModifier);
}

bool hasKeyboard(const QWidget *control)
{
    QWidget *focused = QApplication::focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// The name of the menu a key pops up, closed again with Escape.
QString menuThatPopsUpOn(Qt::Key key)
{
    QString shown;
    PopupWatch menu([&shown](QWidget *popup) {
        shown = popup->objectName();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    press(key);
    return menu.wait() ? shown : QStringLiteral("(none)");
}

} // namespace

// Keys typed ahead of the focus: the choice (Space) and the first letters
// arrive together, the rest later. Group Name selects its text as the focus
// comes, not after the letters already typed, so none of them is replaced.
TEST_F(MailingWizardTest, LettersTypedAheadOfTheGroupNamesFocusAreKeptWhole)
{
    window->show();
    W &w = open();
    w.setUseExistingGroup(true);
    QWidget *wizard = activeWizard();
    ASSERT_TRUE(wizard);
    press(Qt::Key_Return);
    ASSERT_EQ(w.currentPage(), 2);
    wizard->findChild<QWidget *>("optSSCreateNewPV")->setFocus();
    typeAhead(wizard->windowHandle(), " Aut");
    QCoreApplication::processEvents(); // one pass hands over the queued keys
    typeAhead(wizard->windowHandle(), "umn");
    auto *name = wizard->findChild<QLineEdit *>("txtPVNewName");
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == "Autumn"; })) << name->text().toStdString();
    EXPECT_EQ(w.newGroupName(), "Autumn");
}

// A choice made by its Alt-letter hands the keyboard to the field it enables,
// so what is typed at once fills it; the arrow keys between the choices stay
// on them.
TEST_F(MailingWizardTest, AChoiceByItsLetterHandsTheKeysToTheFieldItEnables)
{
    window->show();
    W &w = open();
    w.setUseExistingGroup(true);
    QWidget *wizard = activeWizard();
    ASSERT_TRUE(wizard);
    const auto control = [wizard](const char *name) { return wizard->findChild<QWidget *>(name); };
    press(Qt::Key_Return);
    ASSERT_EQ(w.currentPage(), 2);
    QTest::keyClick(wizard->windowHandle(), Qt::Key_C, Qt::AltModifier); // Create a New Plenvox Group
    for (const char letter : std::string("Autumn"))
        QTest::keyClick(wizard->windowHandle(), letter);
    EXPECT_EQ(wizard->findChild<QLineEdit *>("txtPVNewName")->text(), "Autumn");
    EXPECT_EQ(w.newGroupName(), "Autumn");

    control("optSSCreateNewPV")->setFocus();
    press(Qt::Key_Up);
    EXPECT_TRUE(w.useExistingGroup());
    EXPECT_EQ(QApplication::focusWidget(), control("optSSUsePV"));
    press(Qt::Key_Down);
    EXPECT_FALSE(w.useExistingGroup());
    EXPECT_EQ(QApplication::focusWidget(), control("optSSCreateNewPV"));

    const struct
    {
        int page;
        Qt::Key letter;
        const char *field;
    } choices[] = {{2, Qt::Key_U, "cmbPlenvox"},
                   {3, Qt::Key_S, "cmbAddrList"},
                   {6, Qt::Key_U, "cmbMessageName"},
                   {8, Qt::Key_U, "cmbMailingOpts"}};
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.field);
        ASSERT_EQ(w.currentPage(), choice.page);
        pressLetter(choice.letter);
        EXPECT_EQ(QApplication::focusWidget(), control(choice.field));
        press(Qt::Key_Return);
    }
    EXPECT_EQ(w.currentPage(), 10);
}

// A whole walk by keys over existing items: every step opens on its first
// choice, the Alt-letters pick the choices, and after Finish the console has
// the keyboard in its grid, on the new mailing, whose menu the Menu key shows.
TEST_F(MailingWizardTest, AKeyboardWalkEndsWithTheConsoleGridOnTheNewMailing)
{
    window->show();
    open();
    QWidget *wizard = activeWizard();
    ASSERT_TRUE(wizard);
    const auto choice = [wizard](const char *name) { return wizard->findChild<QRadioButton *>(name); };
    press(Qt::Key_Return);
    pressLetter(Qt::Key_U); // Use an Existing Plenvox Group
    EXPECT_TRUE(choice("optSSUsePV")->isChecked());
    press(Qt::Key_Return);
    ASSERT_EQ(wizards->loaded()->controller().currentPage(), 3);
    QWidget *focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == choice("optSSSelectList") || focused == choice("optSSCreateNewList"))
        << "the step opens on its choice, not on " << (focused ? focused->objectName().toStdString() : "nothing");
    pressLetter(Qt::Key_S); // Select an existing mailing list
    press(Qt::Key_Return);
    ASSERT_EQ(wizards->loaded()->controller().currentPage(), 6);
    pressLetter(Qt::Key_U); // Use an existing message
    press(Qt::Key_Return);
    ASSERT_EQ(wizards->loaded()->controller().currentPage(), 8);
    pressLetter(Qt::Key_U); // Use existing Delivery Options
    press(Qt::Key_Return);
    ASSERT_EQ(wizards->loaded()->controller().currentPage(), 10);
    auto *showConsole = wizard->findChild<QCheckBox *>("chkSSShowPVC");
    if (!showConsole->isChecked())
        pressLetter(Qt::Key_S);
    EXPECT_TRUE(showConsole->isChecked());
    pressLetter(Qt::Key_L); // Send from Plenvox Central later
    const qint32 before = mailingCount();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(); }));
    EXPECT_EQ(mailingCount(), before + 1);

    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *grid = window->findChild<QTableView *>("grdFlex");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    const int selected = ConsoleController::instance()->outline().selectedRow();
    ASSERT_FALSE(grid->isRowHidden(selected));
    EXPECT_EQ(grid->currentIndex().row(), selected);
    EXPECT_EQ(menuThatPopsUpOn(Qt::Key_Menu), "mnuMessageMenu");
}

// Window > Plenvox Central (Alt+W, End, Return) brings the console forward
// with its grid holding the keyboard; the Menu key elsewhere in the main
// window shows no menu of the bars' internal names.
TEST_F(MailingWizardTest, TheWindowMenuGivesTheConsolesGridTheKeyboard)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    mailings->showConsole();
    auto *grid = window->findChild<QTableView *>("grdFlex");
    auto *group = window->findChild<QComboBox *>("dbcboPlenvox");
    group->setFocus();
    ASSERT_TRUE(hasKeyboard(group));
    QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::AltModifier);
    QMenu *windows = window->tools().menu(QStringLiteral("id_Window"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == windows; }, 60000));
    QTest::keyClick(windows, Qt::Key_End);
    EXPECT_EQ(windows->activeAction()->text(), "Plenvox Central");
    QTest::keyClick(windows, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    window->setFocus();
    press(Qt::Key_Menu);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the Menu key pops up nothing here";
    for (const QToolBar *bar : window->findChildren<QToolBar *>())
        EXPECT_FALSE(bar->windowTitle().startsWith("TB")) << bar->windowTitle().toStdString();
}

// Ctrl+Shift+N prepares a new mailing: with a choice missing the keyboard
// goes to the first empty picker; once all four are chosen the mailing is
// prepared.
TEST_F(MailingWizardTest, CtrlShiftNPreparesANewMailing)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    auto *group = window->findChild<QComboBox *>("dbcboPlenvox");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(hasKeyboard(group));
    QTest::keyClicks(QApplication::focusWidget(), "News");
    const std::pair<const char *, const char *> missing[] = {{"dbcbolist", "Customers"}, {"dbcboMessage", "Autumn"}};
    for (const auto &[picker, name] : missing) {
        QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        auto *box = window->findChild<QComboBox *>(picker);
        ASSERT_TRUE(hasKeyboard(box)) << picker;
        QTest::keyClicks(QApplication::focusWidget(), name);
    }
    // The delivery options start on the default set: the stored one is typed over it.
    press(Qt::Key_Tab);
    auto *options = window->findChild<QComboBox *>("dbcboOptions");
    ASSERT_TRUE(hasKeyboard(options));
    options->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "Weekly");
    const qint32 before = mailingCount();
    QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(mailingCount(), before + 1);
}
