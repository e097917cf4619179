/*
 * Drives the main MDI frame through its command table. Each test builds the frame with a console
 * double and scripted prompts, then opens RecordingDocument windows that log what the commands ask
 * of them. It clicks tools by id or sends keys, and checks the logged calls, the prompts, the tool
 * states and the window layout. Many tests replace a command's handler with setCommand, then count
 * runs to see whether the dispatcher let the click through.
 */
#include "shellfixture.h"

#include "shell/commanddispatcher.h"
#include "shell/commandtable.h"
#include "shell/documentwindow.h"
#include "shell/documentwindows.h"
#include "shell/mdimain.h"
#include "shell/settingsfile.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "shell/toolstates.h"
#include "shell/windowmenu.h"

#include "editor/ctlquillpad.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "platform/vberror.h"
#include "support/popupwatch.h"
#include "support/scriptedprompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A document window that records what the commands ask of it.
class RecordingDocument : public DocumentWindow
{
  public:
    // The tag defaults to a file name, so tests usually pass only the form name and the caption.
    RecordingDocument(const char *formName, const QString &caption, const QString &tag = QStringLiteral("file.mdb"))
        : DocumentWindow(QLatin1String(formName))
    {
        setWindowTitle(caption);
        Forms::setTag(this, tag);
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        // The line edit named txSubject is the text box that the edit commands and window keys act
        // on once it has the focus.
        subject = new QLineEdit(body);
        subject->setObjectName(QStringLiteral("txSubject"));
        layout->addWidget(subject);
        setWidget(body);
    }

    // Each override appends a line to calls instead of doing the work, so a test compares calls
    // with what the command should have asked.
    void saveMe(const QString &prompt) override { calls << QStringLiteral("saveMe ") + prompt; }
    void saveMeAs() override { calls << QStringLiteral("saveMeAs"); }
    void saveInPlace() override
    {
        calls << QStringLiteral("saveInPlace");
        // Reads panel 1 during the save, so a test can check the text shown while saving even
        // though it is cleared afterwards.
        statusWhileSaving = statusBar ? statusBar->panelText(1) : QString();
    }
    // Logged as "key <code> <shift>". The test compares these strings directly.
    void Call_KeyDown(int key, int shift) override { calls << QStringLiteral("key %1 %2").arg(key).arg(shift); }
    int selectedRowCount() const override { return selectedRows; }
    void showFindReplace() override { calls << QStringLiteral("find"); }
    // Setting refuse makes the window decline to close, which Close, Close All and Exit are each
    // tested against.
    bool QueryUnload() override { return !refuse; }

    QLineEdit *subject;
    QStringList calls;
    int selectedRows = 0;
    bool refuse = false;
    // Only open() sets this pointer. A document built directly leaves it null, and its in-place
    // save records an empty status.
    StatusBar *statusBar = nullptr;
    QString statusWhileSaving;
};

class Commands : public ShellTest
{
  protected:
    Commands()
    {
        state.versionText = QStringLiteral("Version 4.1");
        // The console would come up a moment after the start, whenever a
        // busy machine lets it, in the middle of a test's own steps: these
        // tests open it by its command.
        settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("StartPVCentral"),
                                   QStringLiteral("0"));
        console.attach(window);
        window.Load();
        window.show();
    }

    // Wires the document to the frame's status bar, registers it and makes it the active child,
    // which is the window the commands act on.
    RecordingDocument *open(const char *formName, const QString &caption, const QString &tag = QStringLiteral("f.mdb"))
    {
        auto *document = new RecordingDocument(formName, caption, tag);
        document->statusBar = window.staMain();
        window.addDocumentWindow(document);
        window.mdiArea()->setActiveSubWindow(document);
        return document;
    }

    void click(const char *id) { window.commands().click(QLatin1String(id)); }

    ConsoleDouble console;
    // Members are constructed in declaration order, so console already exists when its showing()
    // value is passed to the frame.
    mdiMain window{console.showing()};
    ScriptedPrompts prompts;
};

// Every tool of the command table with the caption the user sees.
const std::vector<std::pair<const char *, const char *>> kCaptions = {
    {"id_FileNewList", "New &List"},
    {"id_FileNewMessage", "New &Message"},
    {"id_FileNewPlenvoxSetup", "New Delivery &Options"},
    {"id_NewPV", "New &Plenvox Group"},
    {"id_FileOpenList", "Open &List"},
    {"id_FileOpenMessage", "Open &Message"},
    {"id_FileOpenPlenvoxSetup", "Open Delivery &Options"},
    {"id_OpenPV", "Edit &Plenvox Group"},
    {"id_FileDeleteList", "Delete &List"},
    {"id_FileDeleteMessage", "Delete &Message"},
    {"id_FileDeletePlenvoxSetup", "Delete Delivery &Options"},
    {"id_DeletePV", "Delete &Plenvox Group"},
    {"id_FileClose", "&Close"},
    {"id_FileCloseAll", "Clos&e All"},
    {"id_FileSave", "Save"},
    {"id_FileSaveAs", "Save &As"},
    {"id_PVCentral", "&Plenvox Central"},
    {"id_PVWiz", "Plenvox &Wizard"},
    {"id_MailingNew", "Prepare &New Mailing"},
    {"id_MailingSend", "&Send Mailing"},
    {"id_MailingSchedule", "Sc&hedule Mailing"},
    {"id_FileExit", "E&xit"},
    {"id_EditCut", "Cu&t"},
    {"id_EditCopy", "&Copy"},
    {"id_EditPaste", "&Paste"},
    {"id_EditSelectAll", "Select &All"},
    {"id_EditFind", "&Find/Replace"},
    {"id_EditDeleteRecord", "&Delete Record"},
    {"id_ToolsMergeLists", "&Merge Lists"},
    {"id_ToolsCleanList", "&Clean List"},
    {"id_ToolsFindDuplicates", "&Find Duplicates"},
    {"id_ToolsFilter", "&Select From List"},
    {"id_ToolsExportList", "&Export List"},
    {"id_ToolsImportMailbox", "&Mailbox"},
    {"id_ToolsImportContactDatabase", "&Contact Database"},
    {"id_MessageToolsGreetingManager", "&Greeting Manager"},
    {"id_MessageToolsSpellCheck", "&Spell Check"},
    {"id_MessageToolsMessagePreview", "Message &Preview"},
    {"id_MessageToolsInsertAttachment", "&Attach File"},
    {"id_MessageToolsInsertFile", "Insert Text &File"},
    {"id_MessageToolsInsertLink", "Insert &Link..."},
    {"id_MessageToolsInsertImage", "Insert &Image..."},
    {"id_MessageToolsInsertTable", "Insert &Table..."},
    {"id_MessageToolsSourceView", "HTML Source &View"},
    {"id_FormatBullets", "&Bullets"},
    {"id_FormatNumbering", "&Numbering"},
    {"id_FormatIndent", "Increase &Indent"},
    {"id_FormatOutdent", "&Decrease Indent"},
    {"id_FormatAlignLeft", "Align &Left"},
    {"id_FormatCenter", "&Center"},
    {"id_FormatAlignRight", "Align &Right"},
    {"id_FormatTextColor", "&Text Color..."},
    {"id_FormatBackColor", "Back&ground Color..."},
    {"id_FormatFont", "&Font..."},
    {"id_FormatRule", "Horizontal R&ule"},
    {"id_FormatTemplate", "Open Te&mplate..."},
    {"ID_Options", "&Options"},
    {"id_WindowTileHorizontally", "Tile &Horizontally"},
    {"id_WindowTileVertically", "Tile &Vertically"},
    {"id_WindowCascade", "&Cascade"},
    {"id_WindowArrangeIcons", "&Arrange Icons"},
    {"id_WindowMaximize", "Ma&ximize"},
    {"id_WindowRestore", "&Restore"},
    {"id_WindowMinimize", "Minimi&ze"},
    {"id_WindowNext", "&Next Window"},
    {"id_WindowPrevious", "&Previous Window"},
    {"id_WindowDocumentMenu", "&Document Window Menu"},
    {"id_WindowListbarKeys", "&List Bar"},
    {"id_WindowHideLists", "Hide Lists"},
    {"id_WindowHideMessages", "Hide Messages"},
    {"id_WindowShowListbar", "Show Listbar"},
    {"id_WindowHideListbar", "Toggle listbar view"},
    {"id_HelpPlenvoxHelp", "Plenvox &Help"},
    {"ID_HelpGettingStarted", "&Getting Started"},
    {"id_HelpAboutPlenvox", "&About Plenvox"},
};

// Whether a tool can be reached from the menu bar (through submenus) or a toolbar.
bool reachable(const QMainWindow &frame, const QAction *tool)
{
    // A breadth-first walk over the menu bar's top-level actions and every toolbar's actions. Each
    // submenu's actions are queued when its entry is reached.
    QList<QAction *> pending = frame.menuBar()->actions();
    for (const QToolBar *bar : frame.findChildren<QToolBar *>())
        pending += bar->actions();
    while (!pending.isEmpty()) {
        QAction *action = pending.takeFirst();
        if (action == tool)
            return true;
        if (action->menu())
            pending += action->menu()->actions();
    }
    // A tool found in neither the menu bar tree nor a toolbar gives false.
    return false;
}

TEST_F(Commands, EveryCommandHasItsCaptionAndIsReachableFromTheMenus)
{
    for (const auto &[id, caption] : kCaptions) {
        QAction *tool = window.tools().find(QLatin1String(id));
        ASSERT_NE(tool, nullptr) << id;
        EXPECT_EQ(tool->text(), QString::fromUtf8(caption)) << id;
        EXPECT_TRUE(reachable(window, tool)) << id;
    }
    // An action placed both in a menu and on a toolbar has at least two associated objects, so
    // fewer than two means no toolbar carries it.
    for (const char *id : {"id_FileSave", "id_EditCut", "id_EditFind", "id_ToolsFilter", "id_WindowHideListbar"})
        EXPECT_FALSE(window.tools().tool(QLatin1String(id))->associatedObjects().size() < 2) << id << " on a toolbar";
    EXPECT_EQ(window.tools().tool(QStringLiteral("id_EditCopy"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(window.tools().tool(QStringLiteral("id_FileSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(ToolSet::category(window.tools().tool(QStringLiteral("id_ToolsFilter"))), QStringLiteral("ListTools"));
    EXPECT_EQ(ToolSet::category(window.tools().tool(QStringLiteral("id_EditFind"))), QStringLiteral("EditTools"));
    // ID_Window is not in kCaptions, but it still has a category of its own.
    EXPECT_EQ(ToolSet::category(window.tools().tool(QStringLiteral("ID_Window"))), QStringLiteral("Window"));
}

// Alt+H opens the Help menu and each of its items has a key of its own.
TEST_F(Commands, TheHelpMenuIsWorkedFromTheKeyboard)
{
    window.activateWindow();
    // The frame must be active before Alt+H is sent, or the key event would not reach its menu
    // bar.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu *help = window.tools().menu(QStringLiteral("id_Help"));
    QStringList keys;
    for (const QAction *item : help->actions())
        if (!item->isSeparator())
            keys << QKeySequence::mnemonic(item->text()).toString();
    EXPECT_EQ(keys, QStringList({"Alt+H", "Alt+G", "Alt+A"}));

    QTest::keyClick(window.windowHandle(), Qt::Key_H, Qt::AltModifier);
    // Waits up to 60 seconds, because the popup opens only once the event loop has handled the
    // key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == help; }, 60000));
    // Queued before the key press, since the About window is asked for while the A key is being
    // handled.
    prompts.cancel(); // the About window
    // The letter A chooses "&About Plenvox" inside the open Help menu.
    QTest::keyClick(help, Qt::Key_A);
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Window);
    EXPECT_EQ(prompts.asked().last().text, QStringLiteral("frmSplashScreen2"));
}

TEST_F(Commands, TheDropDownButtonsOpenTheNewAndOpenMenus)
{
    // The drop-down buttons hold the same menu objects as File > New and File > Open, which is why
    // pointer equality holds.
    EXPECT_EQ(window.tools().tool(QStringLiteral("id_FileNewToolbar"))->menu(),
              window.tools().menu(QStringLiteral("id_FileNew")));
    EXPECT_EQ(window.tools().tool(QStringLiteral("id_FileOpenToolbar"))->menu(),
              window.tools().menu(QStringLiteral("id_FileOpen")));
    // Edit Plenvox Group is the last entry of the Open menu.
    EXPECT_EQ(window.tools().menu(QStringLiteral("id_FileOpen"))->actions().last(),
              window.tools().tool(QStringLiteral("id_OpenPV")));
}

TEST_F(Commands, NewAndOpenRefuseAtFortyOneDocumentWindows)
{
    int opened = 0;
    for (const char *id : {"id_FileNewList", "id_FileNewMessage", "id_FileOpenList", "id_FileOpenMessage"})
        window.commands().setCommand(QLatin1String(id), [&] { ++opened; });
    // Forty windows, alternating message and list. The limit is not yet reached, so all four
    // clicks run and opened reaches 4.
    for (int i = 0; i < 40; ++i)
        open(i % 2 ? FormNames::List : FormNames::Message, QStringLiteral("Doc %1").arg(i));
    for (const char *id : {"id_FileNewList", "id_FileNewMessage", "id_FileOpenList", "id_FileOpenMessage"})
        click(id);
    EXPECT_EQ(opened, 4);

    // The forty-first window. From here on, each of the four clicks is refused with a message and
    // opened stays at 4.
    open(FormNames::List, QStringLiteral("Doc 40"));
    // One OK is queued for each refusal message, and the prompts answer them in order.
    prompts.button(vbOK).button(vbOK).button(vbOK).button(vbOK);
    for (const char *id : {"id_FileNewList", "id_FileNewMessage", "id_FileOpenList", "id_FileOpenMessage"})
        click(id);
    EXPECT_EQ(opened, 4);
    const QStringList said = prompts.messages();
    ASSERT_EQ(said.size(), 4);
    // The New commands speak of creating and the Open commands of opening. Entry 0 is New List and
    // entry 3 is Open Message.
    EXPECT_EQ(said.at(0),
              QStringLiteral("You must close some of your open lists and messages before creating any new ones."));
    EXPECT_EQ(said.at(3),
              QStringLiteral("You must close some of your open lists and messages before opening any new ones."));
    EXPECT_EQ(prompts.asked().at(0).style, int(vbExclamation));

    window.commands().setCommand(QStringLiteral("id_ToolsExportList"), [&] { ++opened; });
    click("id_ToolsExportList"); // other commands know no limit
    EXPECT_EQ(opened, 5);
}

TEST_F(Commands, TheOpenWizardRefusesWhatDoesNotFitWithABeep)
{
    QStringList ran;
    for (const char *id : {"id_FileSave", "id_EditDeleteRecord", "id_ToolsExportList", "id_ToolsFilter",
                           "id_FileOpenList", "id_MessageToolsSpellCheck"})
        window.commands().setCommand(QLatin1String(id), [&ran, id] { ran << QLatin1String(id); });
    // With the mailing wizard open, the dispatcher refuses commands that do not fit, and a refusal
    // is a beep.
    state.mailingWizardOpen = true;

    for (const char *id : {"id_FileSave", "id_EditDeleteRecord", "id_ToolsExportList", "id_FileOpenList"})
        click(id);
    EXPECT_EQ(ran, QStringList({"id_FileSave", "id_EditDeleteRecord"})); // no active child: the rest beep
    // Two refused clicks give exactly two prompt entries, both beeps.
    EXPECT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked().at(0).kind, PromptKind::Beep);

    ran.clear();
    open(FormNames::List, QStringLiteral("Customers"));
    // With a list active, Export List and Open List now run, while Select From List and Spell
    // Check are still refused.
    for (const char *id : {"id_ToolsFilter", "id_MessageToolsSpellCheck", "id_ToolsExportList", "id_FileOpenList"})
        click(id);
    EXPECT_EQ(ran, QStringList({"id_ToolsExportList", "id_FileOpenList"}));
}

TEST_F(Commands, AFailureIsToldWithoutStoppingTheClick)
{
    // Opened first, so only its caption matching the tool id, not being the newest window, can
    // bring it to the top.
    RecordingDocument *named = open(FormNames::List, QStringLiteral("id_FileDeleteList"));
    RecordingDocument *other = open(FormNames::List, QStringLiteral("Suppliers"));
    window.commands().setCommand(QStringLiteral("id_FileDeleteList"),
                                 [] { raiseError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid call")); });
    prompts.button(vbOK);
    click("id_FileDeleteList");
    // The report reads "In atbMain_ToolClick, Error <number> <text>".
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("In atbMain_ToolClick, Error 5 Invalid call")});
    // The window captioned like the tool still comes to the front.
    const QList<QMdiSubWindow *> stack = window.mdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack.last(), named);
    EXPECT_NE(stack.last(), other);
}

TEST_F(Commands, ClicksDuringTheListBarToggleAreIgnored)
{
    int ran = 0;
    window.commands().setCommand(QStringLiteral("id_WindowCascade"), [&] { ++ran; });
    // While listBarBusy is set, a click is dropped rather than queued. Clearing the flag and
    // clicking again therefore runs the command once, not twice.
    window.commands().listBarBusy = true;
    click("id_WindowCascade");
    window.commands().listBarBusy = false;
    click("id_WindowCascade");
    EXPECT_EQ(ran, 1);
}

TEST_F(Commands, SaveChoosesByCaptionAndKind)
{
    // An untitled list caption leads to saveMe with the list prompt "Save Email List".
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Untitled Mailing List 1"));
    click("id_FileSave");
    EXPECT_EQ(list->calls, QStringList{QStringLiteral("saveMe Save Email List")});

    // A message captioned as a copy of an untitled message goes to Save As rather than Save.
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Copy of Untitled Message 2"));
    click("id_FileSave");
    EXPECT_EQ(message->calls, QStringList{QStringLiteral("saveMeAs")});

    // A named window saves in place. "Saving..." sits in panel 1 during the save, and the panel is
    // empty afterwards.
    RecordingDocument *named = open(FormNames::List, QStringLiteral("Customers"));
    click("id_FileSave");
    EXPECT_EQ(named->calls, QStringList{QStringLiteral("saveInPlace")});
    EXPECT_EQ(named->statusWhileSaving, QStringLiteral("Saving..."));
    EXPECT_EQ(window.staMain()->panelText(1), QString());

    // Save As goes to saveMeAs even for a window that already has a name.
    click("id_FileSaveAs");
    EXPECT_EQ(named->calls.last(), QStringLiteral("saveMeAs"));
}

TEST_F(Commands, AMemberTheWindowLacksIsToldAsAnError)
{
    // A plain DocumentWindow under the console form name. Save As on it ends in error 438, which
    // is reported through the same message as other errors.
    auto *console = new DocumentWindow(QLatin1String(FormNames::Console));
    console->setWindowTitle(QStringLiteral("Plenvox Central"));
    window.addDocumentWindow(console);
    window.mdiArea()->setActiveSubWindow(console);
    prompts.button(vbOK);
    click("id_FileSaveAs");
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().at(0).startsWith(QStringLiteral("In atbMain_ToolClick, Error 438 ")));
}

TEST_F(Commands, EditCommandsWorkOnTheFocusedTextBox)
{
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    message->subject->setText(QStringLiteral("Spring sale"));
    message->subject->setFocus();
    // Selects "Spring", 6 characters starting at 0.
    message->subject->setSelection(0, 6);
    click("id_EditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Spring"));
    // Cut removes the selected "Spring", leaving " sale".
    click("id_EditCut");
    EXPECT_EQ(message->subject->text(), QStringLiteral(" sale"));
    // Position 5 is the end of " sale", so the paste appends "Spring" there.
    message->subject->setCursorPosition(5);
    click("id_EditPaste");
    EXPECT_EQ(message->subject->text(), QStringLiteral(" saleSpring"));
    click("id_EditSelectAll");
    EXPECT_EQ(message->subject->selectedText(), QStringLiteral(" saleSpring"));

    message->subject->setCursorPosition(0);
    click("id_EditDeleteRecord"); // no selection: the character after the caret
    EXPECT_EQ(message->subject->text(), QStringLiteral("saleSpring"));
}

TEST_F(Commands, EditCommandsGoThroughTheEditorsVisibleView)
{
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    auto *editor = new ctlQuillpad;
    editor->setObjectName(QStringLiteral("Quillpad"));
    // Added to the message body's layout, so the editor sits inside the message window next to the
    // subject box.
    message->widget()->layout()->addWidget(editor);
    editor->setPlainText_Text(QStringLiteral("Dear friend"));
    // Focusing the plain text box makes the text view the visible view that the edit commands go
    // through.
    editor->plainTextBox()->setFocus();
    ASSERT_EQ(editor->CurrentVisibleView(), v_Text);

    editor->setPlainText_SelStart(0);
    // Selects "Dear ", 5 characters from the start.
    editor->setPlainText_SelLength(5);
    click("id_EditCut");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Dear "));
    EXPECT_EQ(editor->PlainText_Text(), QStringLiteral("friend"));
    click("id_EditSelectAll");
    EXPECT_EQ(editor->PlainText_Selection(), QStringLiteral("friend"));

    click("id_EditDeleteRecord"); // the focus is in the editor: nothing
    EXPECT_EQ(editor->PlainText_Text(), QStringLiteral("friend"));

    click("id_EditFind"); // the text view: the message window's dialog
    EXPECT_EQ(message->calls, QStringList{QStringLiteral("find")});
}

TEST_F(Commands, EditCommandsLeaveTheConsoleAlone)
{
    auto *console = new RecordingDocument(FormNames::Console, QStringLiteral("Plenvox Central"));
    window.addDocumentWindow(console);
    window.mdiArea()->setActiveSubWindow(console);
    console->subject->setText(QStringLiteral("kept"));
    console->subject->selectAll();
    console->subject->setFocus();
    // A known clipboard value shows whether Cut touched the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    click("id_EditCut");
    click("id_EditFind");
    EXPECT_EQ(console->subject->text(), QStringLiteral("kept"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Find was not passed on to the console window either.
    EXPECT_TRUE(console->calls.isEmpty());
}

TEST_F(Commands, DeleteRecordOnAListAsksForASelection)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    // One OK for the information box shown when no row is selected.
    prompts.button(vbOK);
    click("id_EditDeleteRecord");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().at(0).text, QStringLiteral("Please select a row or rows for deletion."));
    EXPECT_EQ(prompts.asked().at(0).title, QStringLiteral("Delete Row"));
    EXPECT_EQ(prompts.asked().at(0).style, int(vbInformation));

    // With two rows selected, Delete Record passes a key press to the window instead of asking.
    list->selectedRows = 2;
    click("id_EditDeleteRecord");
    EXPECT_EQ(list->calls, QStringList{QStringLiteral("key 46 0")});
    // While a deletion is under way, a further click is ignored and the log stays at one call.
    window.RowDeletionInProgress = true;
    click("id_EditDeleteRecord");
    EXPECT_EQ(list->calls.size(), 1);
}

TEST_F(Commands, HideListsFlipsItsCaptionAndTheListBarToggleBringsWindowsBack)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    QAction *hideLists = window.tools().tool(QStringLiteral("id_WindowHideLists"));
    // Hide Lists hides only list windows and relabels its own tool.
    click("id_WindowHideLists");
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(hideLists->text(), QStringLiteral("Show Lists"));

    ASSERT_TRUE(window.listBarContainer()->isVisible());
    // Hiding the list bar shows hidden lists again but leaves the Hide Lists caption as it was, so
    // the next click on it shows rather than hides.
    click("id_WindowHideListbar");
    EXPECT_FALSE(window.listBarContainer()->isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(hideLists->text(), QStringLiteral("Show Lists"));
    click("id_WindowShowListbar");
    EXPECT_TRUE(window.listBarContainer()->isVisible());

    click("id_WindowHideLists"); // reads "Show Lists": shows them
    EXPECT_EQ(hideLists->text(), QStringLiteral("Hide Lists"));
    EXPECT_TRUE(list->isVisible());
}

TEST_F(Commands, CloseAllClosesEveryDocumentThatAgrees)
{
    // A QPointer becomes null when its window is deleted, so the test can tell closed windows from
    // open ones.
    QPointer<RecordingDocument> first = open(FormNames::List, QStringLiteral("Customers"));
    QPointer<RecordingDocument> refusing = open(FormNames::Message, QStringLiteral("Spring offer"));
    QPointer<RecordingDocument> last = open(FormNames::List, QStringLiteral("Suppliers"));
    refusing->refuse = true;
    // Close All goes past the refusing window and closes the others, leaving only that one open.
    click("id_FileCloseAll");
    ASSERT_FALSE(refusing.isNull());
    EXPECT_EQ(window.documentWindows(), QList<QWidget *>{refusing.data()});

    click("id_FileClose"); // it refuses again
    EXPECT_EQ(window.documentWindows().size(), 1);
    refusing->refuse = false;
    click("id_FileClose");
    EXPECT_TRUE(window.documentWindows().isEmpty());
    // With no document left open, Save is disabled.
    EXPECT_FALSE(window.tools().isEnabled(QStringLiteral("id_FileSave")));
}

TEST_F(Commands, ExitStaysWhenADocumentRefusesToClose)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    list->refuse = true;
    // A refusing document keeps the frame open. Once the refusal is lifted, the second click hides
    // the frame.
    click("id_FileExit");
    EXPECT_TRUE(window.isVisible());
    list->refuse = false;
    click("id_FileExit");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Commands, PlenvoxCentralShowsAndHidesTheConsole)
{
    // Unchecks the console tool first, so the first click shows the console rather than hiding it.
    UncheckPVCentral(window.tools());
    click("id_PVCentral");
    ASSERT_FALSE(console.window.isNull());
    EXPECT_TRUE(console.window->isVisible());
    EXPECT_TRUE(window.tools().isChecked(QStringLiteral("id_PVCentral")));
    // While shown, the console has one Window menu entry, and it loses the entry when hidden.
    ASSERT_EQ(window.windowMenu()->windowEntries().size(), 1);
    EXPECT_EQ(window.windowMenu()->windowEntries().at(0)->text(), QStringLiteral("Plenvox Central"));
    EXPECT_FALSE(window.tools().isEnabled(QStringLiteral("id_Tools"))); // the tools follow the console

    click("id_PVCentral");
    EXPECT_FALSE(console.window->isVisible());
    EXPECT_TRUE(window.windowMenu()->windowEntries().isEmpty());
}

TEST_F(Commands, TilingFillsTheAreaOneAboveTheOtherOrSideBySide)
{
    RecordingDocument *a = open(FormNames::List, QStringLiteral("Customers"));
    RecordingDocument *b = open(FormNames::Message, QStringLiteral("Spring offer"));
    const QRect area = window.mdiArea()->viewport()->rect();
    click("id_WindowTileHorizontally");
    // Tile Horizontally stacks them at full width: a from the top, b from the line below a's
    // bottom down to the area's bottom. QRect's bottom is top plus height minus 1, hence the +1.
    EXPECT_EQ(a->geometry().width(), area.width());
    EXPECT_EQ(a->geometry().top(), 0);
    EXPECT_EQ(b->geometry().top(), a->geometry().bottom() + 1);
    EXPECT_EQ(b->geometry().bottom(), area.bottom());
    click("id_WindowTileVertically");
    // Tile Vertically puts them side by side, each at full height, with b starting one pixel right
    // of a's right edge.
    EXPECT_EQ(a->geometry().height(), area.height());
    EXPECT_EQ(b->geometry().left(), a->geometry().right() + 1);
}

TEST_F(Commands, ActivatingAListOrMessageWindowSetsTheToolsForItsKind)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    // A list window enables the Tools menu and disables Message Tools, and a message window does
    // the reverse.
    window.mdiArea()->setActiveSubWindow(list);
    EXPECT_TRUE(window.tools().isEnabled(QStringLiteral("id_Tools")));
    EXPECT_FALSE(window.tools().isEnabled(QStringLiteral("id_MessageTools")));
    EXPECT_TRUE(window.tools().isEnabled(QStringLiteral("id_FileSave")));
    window.mdiArea()->setActiveSubWindow(message);
    EXPECT_FALSE(window.tools().isEnabled(QStringLiteral("id_Tools")));
    EXPECT_TRUE(window.tools().isEnabled(QStringLiteral("id_MessageTools")));
}

// The usual keys of document windows, on keys that a text box, the grid and
// the editor leave alone: Ctrl+F10 maximises (again: restores), Ctrl+F5
// restores, Ctrl+F6 and Ctrl+Shift+F6 go to the next and previous window,
// and Alt+- opens the window's own menu instead of typing "-".
TEST_F(Commands, DocumentWindowsAnswerTheUsualWindowKeys)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    // The key clicks go to the focused widget, so the frame must be active and the subject focused
    // before the first press.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    message->subject->setFocus();
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    press(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(message->isMaximized());
    press(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_FALSE(message->isMaximized());
    // Maximised once more, so that Ctrl+F5 can be seen restoring it.
    press(Qt::Key_F10, Qt::ControlModifier);
    press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_FALSE(message->isMaximized());

    // Escape is pressed on whichever popup opens, so the test never stays stuck inside the menu.
    PopupWatch menu([](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    press(Qt::Key_Minus, Qt::AltModifier);
    ASSERT_TRUE(menu.wait()) << "Alt+- opens the window's menu";
    // The popup must be the message window's own system menu, not a menu of the frame.
    EXPECT_EQ(menu.popup(), message->systemMenu());
    EXPECT_EQ(message->subject->text(), QString()) << "nothing is typed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 60000))
        << "Escape gives the keys back to the window";

    // With two windows, the next window after the message is the list, and the previous one is the
    // message again.
    press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), list);
    press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), message);
}

// In the Window menu, Home and End go to the first and last entry, so End
// then Return brings the last window forward rather than tiling.
TEST_F(Commands, HomeAndEndInTheWindowMenuReachItsEnds)
{
    RecordingDocument *list = open(FormNames::List, QStringLiteral("Customers"));
    RecordingDocument *message = open(FormNames::Message, QStringLiteral("Spring offer"));
    // The list is active, so its geometry is the one a stray tiling would change.
    window.mdiArea()->setActiveSubWindow(list);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect before = list->geometry();
    QMenu *menu = window.tools().menu(QStringLiteral("id_Window"));
    QTest::keyClick(window.windowHandle(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, 60000));
    // End lands on the last entry, the message's caption, because the window entries come at the
    // end of the menu.
    QTest::keyClick(menu, Qt::Key_End);
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Spring offer"));
    QTest::keyClick(menu, Qt::Key_Home);
    // Home lands on Tile Horizontally, the first entry of the Window menu.
    EXPECT_EQ(menu->activeAction(), window.tools().tool(QStringLiteral("id_WindowTileHorizontally")));
    QTest::keyClick(menu, Qt::Key_End);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), message);
    EXPECT_EQ(list->geometry(), before) << "nothing was tiled";
}

// Home on an entry that opens a submenu (File > New) only moves there: the
// File menu keeps the keys, and its letters still choose its entries.
TEST_F(Commands, HomeOnASubmenuEntryLeavesTheMenusLettersWorking)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu *file = window.tools().menu(QStringLiteral("id_File"));
    QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == file; }, 60000));
    // End then Home lands on the first entry, New, which opens a submenu.
    QTest::keyClick(file, Qt::Key_End);
    QTest::keyClick(file, Qt::Key_Home);
    QAction *first = file->actions().first();
    ASSERT_TRUE(first->menu()) << "File > New opens a submenu";
    EXPECT_EQ(file->activeAction(), first);
    EXPECT_EQ(QApplication::activePopupWidget(), file) << "no submenu opened";
    // D is the mnemonic of Delete in the File menu. Seeing its submenu open shows that the letters
    // still reach File.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_D);
    QMenu *remove = window.tools().menu(QStringLiteral("id_FileDelete"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == remove; }, 60000))
        << "the letter of File > Delete";
    // Closes every open popup, so no menu is left holding the input after the test ends.
    while (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();
}

} // namespace

