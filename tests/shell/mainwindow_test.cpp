/*
 * Tests of the main window: the shut-down walk over document windows, the Window menu, the status
 * bar's count panels and panel widths, the shared document window state, the message window
 * collection, what Load does, Ctrl+W, file viewing and the tile and cascade arrangements. The
 * MainWindow fixture builds one window without a console and loads and shows it before each test;
 * TestDocument windows carry a caption, a file tag and a label, and they count and can refuse
 * QueryUnload. The arrangement tests set minimum sizes as fractions of the MDI viewport, then
 * compare each frame with the viewport and probe childAt to find which window covers a point.
 */
#include "shellfixture.h"

#include "shell/documentwindow.h"
#include "shell/documentwindows.h"
#include "shell/filedisplay.h"
#include "shell/mdimain.h"
#include "shell/settingsfile.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "shell/windowmenu.h"

#include "platform/timescale.h"
#include "platform/twips.h"
#include "platform/ui/forms.h"
#include "support/hostparts.h"
#include "support/scriptedprompts.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A document window that can refuse to close, as a window with unsaved work
// does when the user cancels its save question.
class TestDocument : public DocumentWindow
{
  public:
    // The default tag makes the window look bound to a file; an empty tag stands for a list not
    // yet bound to one, and the count panel test relies on that.
    TestDocument(const char *formName, const QString &caption, const QString &tag = QStringLiteral("file.mdb"))
        : DocumentWindow(QLatin1String(formName))
    {
        setWindowTitle(caption);
        Forms::setTag(this, tag);
        setWidget(new QLabel(caption));
    }
    // refuse decides QueryUnload's answer, and asked counts its calls, so a test can see how far a
    // shut-down walk went.
    bool refuse = false;
    int asked = 0;

  protected:
    // Every call is counted before answering; returning false refuses the unload and so cancels
    // the close that asked.
    bool QueryUnload() override
    {
        ++asked;
        return !refuse;
    }
};

class MainWindow : public ShellTest
{
  protected:
    MainWindow()
    {
        // Set before Load, which puts the version text in the window's title (see the
        // MainWindowLoad test).
        state.versionText = QStringLiteral("Version 4.1");
        window.Load();
        window.show();
    }

    TestDocument *open(const char *formName, const QString &caption, const QString &tag = QStringLiteral("file.mdb"))
    {
        auto *document = new TestDocument(formName, caption, tag);
        window.addDocumentWindow(document);
        return document;
    }

    // The member is constructed before the fixture's constructor body runs, so the version text is
    // set on an existing window and Load runs after it.
    mdiMain window{HostParts::noConsoleToShow};
};

TEST_F(MainWindow, ADocumentWindowThatRefusesToCloseCancelsTheShutDown)
{
    QPointer<TestDocument> first = open(FormNames::List, "Customers");
    QPointer<TestDocument> refusing = open(FormNames::Message, "Spring offer");
    QPointer<TestDocument> last = open(FormNames::List, "Suppliers");
    refusing->refuse = true;

    // The walk asks each window in opening order: first unloads, refusing says no, and the close
    // returns false with the window still shown.
    EXPECT_FALSE(window.close());
    // Pending events are processed, so a deferred deletion of first can happen; the check accepts
    // either a deleted window or one no longer loaded.
    DoEvents();
    EXPECT_TRUE(first.isNull() || !Forms::loaded().contains(first.data()));
    ASSERT_FALSE(refusing.isNull());
    EXPECT_EQ(refusing->asked, 1);
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last->asked, 0); // the walk stopped at the refusal
    EXPECT_TRUE(state.shutDownCancelled);
    EXPECT_TRUE(window.isVisible());
    // A cancelled shut-down writes no [Defaults] section to the settings.
    EXPECT_FALSE(settingsText().contains("[Defaults]"));

    refusing->refuse = false;
    // Once nothing refuses, the close succeeds, clears the cancelled flag, asks the last window
    // once, and writes the window and default keys checked below.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(state.shutDownCancelled);
    EXPECT_EQ(last->asked, 1);
    const QString written = settingsText();
    for (const char *key : {"MainWinLeft", "MainWinTop", "MainWinWidth", "MainWinHeight", "MainWinState",
                            "GroupMailBlockSize", "StartMaximized", "WordWrapSize"})
        EXPECT_TRUE(written.contains(QLatin1String(key) + QLatin1Char('='))) << key;
}

TEST_F(MainWindow, WindowMenuEntriesAreTiedToTheWindowsNotTheirCaptions)
{
    QMenu *menu = window.windowMenu()->menu();
    const QList<QAction *> fixed = menu->actions();
    ASSERT_FALSE(fixed.isEmpty());
    // A new window has only the fixed entries in the Window menu.
    EXPECT_TRUE(window.windowMenu()->windowEntries().isEmpty()); // only the fixed entries

    TestDocument *one = open(FormNames::List, "Customers");
    TestDocument *two = open(FormNames::List, "Customers");
    TestDocument *hidden = open(FormNames::Message, "Draft");
    hidden->hide();
    // Entries may appear only after events are processed, so the count is polled for up to ten
    // seconds; the hidden draft window gets no entry.
    ASSERT_TRUE(waitUntil([&] { return window.windowMenu()->windowEntries().size() == 2; }, 10000));
    // Rebuilding the list again must not add a second entry for a window.
    window.AddToWindowList(); // a rebuild does not add twice
    const QList<QAction *> entries = window.windowMenu()->windowEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(WindowMenu::windowOf(entries.at(0)), one);
    EXPECT_EQ(WindowMenu::windowOf(entries.at(1)), two);
    // Window entries are added after the fixed actions, which keep their places at the front.
    EXPECT_EQ(menu->actions().mid(0, fixed.size()), fixed);

    // Both windows share the caption "Customers", so activating the right one through each entry
    // shows that entries are tied to windows, not captions.
    window.mdiArea()->setActiveSubWindow(one);
    entries.at(1)->trigger();
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), two);
    entries.at(0)->trigger();
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), one);

    hidden->show();
    // Once the draft is shown again, a rebuild gives it an entry.
    window.AddToWindowList();
    EXPECT_EQ(window.windowMenu()->windowEntries().size(), 3);
}

TEST_F(MainWindow, CountPanelsShowOpenWindowsAndHideThemOnDoubleClick)
{
    StatusBar &bar = *window.staMain();
    window.UpdateStatusbarCount();
    EXPECT_FALSE(bar.isPanelShown(StatusBar::ListCountPanel));
    EXPECT_FALSE(bar.isPanelShown(StatusBar::MessageCountPanel));

    TestDocument *list = open(FormNames::List, "Customers");
    // With an empty tag, this list is left out of the Lists count, so the four windows show Lists:
    // 1 and Messages: 1.
    open(FormNames::List, "Untitled Mailing List 1", QString()); // not bound to a list yet
    TestDocument *message = open(FormNames::Message, "Spring offer");
    TestDocument *console = open(FormNames::Console, "Plenvox Central");
    window.UpdateStatusbarCount();
    EXPECT_EQ(bar.panelText(StatusBar::ListCountPanel), QStringLiteral("Lists: 1"));
    EXPECT_EQ(bar.panelText(StatusBar::MessageCountPanel), QStringLiteral("Messages: 1"));
    // CountDocumentWindows gives 3 for these four open windows.
    EXPECT_EQ(CountDocumentWindows(), 3);

    emit bar.PanelDblClick(StatusBar::ListCountPanel); // list bar shown: nothing
    EXPECT_TRUE(list->isVisible());

    // With the list bar hidden, a double-click on the list count panel hides the lists and the
    // console but keeps messages, and raises the panel; a second double-click shows them again and
    // sets the panel inset.
    window.listBarContainer()->hide();
    emit bar.PanelDblClick(StatusBar::ListCountPanel);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(console->isVisible());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(bar.bevel(StatusBar::ListCountPanel), StatusBar::Raised);
    emit bar.PanelDblClick(StatusBar::ListCountPanel);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(bar.bevel(StatusBar::ListCountPanel), StatusBar::Inset);
}

TEST_F(MainWindow, DocumentWindowsShareTheStateTheUserLastGaveOne)
{
    // A shared state of 2 opens new document windows maximized; showNormal on one sets the shared
    // state to 0, so the next window opens unmaximized.
    state.documentWindowState = 2;
    TestDocument *first = open(FormNames::List, "Customers");
    EXPECT_TRUE(first->isMaximized());
    first->showNormal();
    EXPECT_EQ(state.documentWindowState, 0);
    first->close();
    TestDocument *second = open(FormNames::Message, "Spring offer");
    EXPECT_FALSE(second->isMaximized());
}

TEST_F(MainWindow, MessageWindowKeysStayUniqueAndRemovable)
{
    MessageWindowCollection &collection = window.messageWindows();
    QWidget a, b;
    // Keys from add differ even for windows added one after another, and removing one key leaves
    // only the other window.
    const QString keyA = collection.add(&a);
    const QString keyB = collection.add(&b);
    EXPECT_NE(keyA, keyB);
    EXPECT_EQ(collection.item(keyB), &b);
    collection.remove(keyA);
    EXPECT_EQ(collection.windows(), QList<QWidget *>{&b});
}

TEST(MainWindowLoad, EmptiesTempFilesKeepsFoldersAndShowsTheVersion)
{
    // This test builds its own home folder and program state, without the fixture, so Load runs
    // against a settings file that holds no settings.
    TestHome home;
    home.makeDataFolders();
    home.write("temp/~pv1.mdb", "x");
    home.write("temp/keep/inner.txt", "x");
    ProgramState state;
    state.settingsFile = std::make_unique<SettingsFile>(home.file("Plenvox.ini"));
    state.versionText = QStringLiteral("Version 4.1");
    // The window is built in an inner scope and destroyed there, before the program state is unset
    // and goes out of scope.
    setProgramState(&state);
    {
        mdiMain window(HostParts::noConsoleToShow);
        window.Load();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Plenvox HTML Version 4.1"));
        // Load deletes loose files in the temp folder but keeps its subfolders and what they hold.
        EXPECT_FALSE(QFile::exists(home.file("temp/~pv1.mdb")));
        EXPECT_TRUE(QFile::exists(home.file("temp/keep/inner.txt")));
        // With no StartPVCentral setting saved, it reads as true.
        EXPECT_TRUE(window.StartPVCentral);
        // This window is never shown, so the maximized state flag is accepted as well as
        // isMaximized.
        EXPECT_TRUE(window.isMaximized() || window.windowState() & Qt::WindowMaximized);
    }
    setProgramState(nullptr);
}

TEST(WindowMenuPopup, OpensOnlyPastTheLeftEdge)
{
    // Position 0 does not open the Window menu, and 1 does.
    EXPECT_FALSE(opensWindowMenuAt(0));
    EXPECT_TRUE(opensWindowMenuAt(1));
}

} // namespace

namespace {

TEST_F(MainWindow, ARightClickOnTheEmptyAreaOpensTheWindowMenu)
{
    QMenu *menu = window.windowMenu()->menu();
    QWidget *area = window.mdiArea()->viewport();
    // A left click on the empty MDI area opens nothing and a right click opens the Window menu;
    // the menu is hidden at the end so no popup outlives the test.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(MainWindow, ViewFileShowsTheFileAndIgnoresABlankName)
{
    home.write("notes.txt", "First line\r\nSecond line");
    ScriptedPrompts prompts;
    // A name of spaces only is ignored, and no prompt is shown.
    ViewFile("   ");
    EXPECT_TRUE(prompts.asked().isEmpty());
    // A single answer is queued for the file display form's prompt.
    prompts.answer(PromptAnswer{});
    // The padded name is trimmed: the display's title is its caption followed by the bare path,
    // and its text has each CR LF turned into a line feed.
    ViewFile(" " + home.file("notes.txt") + " ");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text, QStringLiteral("frmFileDisplay"));
    EXPECT_EQ(prompts.asked().first().title, frmFileDisplay::Caption + home.file("notes.txt"));
    EXPECT_EQ(frmFileDisplay(home.file("notes.txt")).shownText(), QStringLiteral("First line\nSecond line"));
}

} // namespace

// A panel narrower than its text widens to show it whole, and narrows
// again once the text is gone.
TEST_F(MainWindow, APanelShowsItsWholeText)
{
    window.resize(900, 500);
    window.show();
    QCoreApplication::processEvents();
    auto *panel = window.staMain()->findChild<QLabel *>(QStringLiteral("panel1"));
    // The panel's width before any text is kept, to check that it narrows back once the text is
    // cleared.
    const int set = panel->width();
    for (const QString &text : {QStringLiteral("Locked: waiting"), QStringLiteral("Locked: waiting for the list")}) {
        window.staMain()->setPanelText(1, text);
        QCoreApplication::processEvents();
        // The panel's contents rect must be at least as wide as the text's advance, for the short
        // text and for the longer one.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    window.staMain()->setPanelText(1, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->width(), set);
}

TEST_F(MainWindow, APanelAsWideAsTheWindowDoesNotWidenIt)
{
    window.resize(700, 500);
    window.show();
    QCoreApplication::processEvents();
    const int before = window.width();
    // Panel 1 is set as wide as the whole window, in twips (window width times TwipsPerPixel); the
    // text must not make the window wider, and the panel's width must stay as set.
    window.staMain()->setPanelWidthTwips(1, before * TwipsPerPixel);
    window.staMain()->setPanelText(1, QStringLiteral("Verifying: a list"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), before);
    EXPECT_EQ(window.staMain()->panelWidthTwips(1), before * TwipsPerPixel);
}

namespace {

TEST_F(MainWindow, CtrlWClosesTheActiveDocumentWindowWhileOthersAreOpen)
{
    QPointer<TestDocument> list = open(FormNames::List, "Customers");
    QPointer<TestDocument> message = open(FormNames::Message, "Spring offer");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Closes the message first while the list is still open, then the list; QPointer copies read
    // null once a window is deleted.
    for (QPointer<TestDocument> document : {message, list}) {
        window.mdiArea()->setActiveSubWindow(document);
        // Ctrl+W is sent to the document's own content widget, so it reaches the window through
        // the active document.
        QTest::keyClick(document->widget(), Qt::Key_W, Qt::ControlModifier);
        DoEvents();
        EXPECT_FALSE(Forms::loaded().contains(document.data())) << document->windowTitle().toStdString();
    }
}

TEST_F(MainWindow, TheWindowMenuShowsEveryWindowWithItsCaptionAndEachEntryActivatesIt)
{
    TestDocument *list = open(FormNames::List, "Customers");
    TestDocument *message = open(FormNames::Message, QString()); // its caption comes with its message
    TestDocument *other = open(FormNames::Message, "Autumn");
    ASSERT_TRUE(waitUntil([&] { return window.windowMenu()->windowEntries().size() == 3; }, 10000));
    // The caption is set after the window opened, so its entry must show the caption it has now.
    message->setWindowTitle(QStringLiteral("Spring offer"));
    // Hiding the lists leaves Customers out of the menu, which then lists only the two messages in
    // opening order.
    window.tools().tool(QStringLiteral("id_WindowHideLists"))->trigger();
    ASSERT_FALSE(list->isVisible());
    window.mdiArea()->setActiveSubWindow(other);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu *menu = window.windowMenu()->menu();
    // Alt+W opens the Window menu from the keyboard; it may show only after events are processed,
    // hence the poll.
    QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5000));
    const QList<QAction *> entries = window.windowMenu()->windowEntries();
    QStringList captions;
    for (const QAction *entry : entries)
        captions.append(entry->text());
    EXPECT_EQ(captions, QStringList({"Spring offer", "Autumn"}));
    ASSERT_FALSE(entries.isEmpty());
    // Clicking the first entry at the centre of its geometry activates the message window even
    // though another window was active.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries.first()).center());
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), message);
}

// Five lists, two messages and the console, the messages and the console
// larger than any strip: tiling still gives each window its strip in order
// and shows every title bar whole inside the area.
TEST_F(MainWindow, TilingWindowsLargerThanTheirStripsShowsEveryTitleBar)
{
    // The window is unmaximized and sized so that the viewport has a known size for every fraction
    // used below.
    window.showNormal();
    window.resize(1200, 800);
    DoEvents();
    QWidget *viewport = window.mdiArea()->viewport();
    const QSize area = viewport->size();
    QList<TestDocument *> documents;
    for (int i = 0; i < 5; ++i)
        documents << open(FormNames::List, QStringLiteral("List %1").arg(i));
    for (const char *caption : {"Spring offer", "Autumn news"}) {
        documents << open(FormNames::Message, QLatin1String(caption));
        // Each message needs 60% of the viewport in both directions, more than any of the eight
        // strips would give it.
        documents.last()->setMinimumSize(area.width() * 6 / 10, area.height() * 6 / 10);
    }
    documents << open(FormNames::Console, "Plenvox Central");
    documents.last()->setMinimumSize(area.width() * 7 / 10, area.height() / 2);
    const int titleHeight =
        documents.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, documents.first());

    for (const char *command : {"id_WindowTileHorizontally", "id_WindowTileVertically"}) {
        // Horizontal tiling stacks full-width strips from top to bottom, while vertical tiling
        // sets full-height strips side by side from left to right; before follows the last top or
        // left edge.
        const bool stacked = qstrcmp(command, "id_WindowTileHorizontally") == 0;
        window.tools().tool(QLatin1String(command))->trigger();
        DoEvents();
        int before = -1;
        for (TestDocument *document : documents) {
            const QRect frame = document->geometry();
            const std::string what = std::string(command) + " " + document->windowTitle().toStdString();
            EXPECT_TRUE(viewport->rect().contains(frame)) << what;
            if (stacked) {
                EXPECT_EQ(frame.width(), area.width()) << what << ": a full-width strip";
                EXPECT_GT(frame.top(), before) << what << ": one above the other";
                before = frame.top();
            } else {
                EXPECT_EQ(frame.height(), area.height()) << what << ": side by side";
                EXPECT_GT(frame.left(), before) << what << ": side by side";
                before = frame.left();
            }
            // The whole height of its title bar is under no other window.
            bool shown = false;
            // Scans columns two pixels apart, four pixels in from each side, for one where every
            // pixel of the title bar's height (less two at each end) hits this document; the first
            // such column ends the scan.
            for (int x = frame.left() + 4; x < frame.right() - 4 && !shown; x += 2) {
                shown = true;
                for (int y = frame.top() + 2; y < frame.top() + titleHeight - 2; ++y)
                    shown = shown && viewport->childAt(x, y) == document;
            }
            EXPECT_TRUE(shown) << what;
        }
    }
}

// Where strips would be too narrow to read the windows' titles, tiling lays
// a grid: every window inside the area, wide enough for its caption beside
// its title bar's buttons, and none over another. The lists want more room
// than the area has (as their grids do), the console and the message cannot
// be made smaller than their own limits.
TEST_F(MainWindow, TilingManyWindowsLaysAGridInWhichNoWindowOverlapsAnother)
{
    window.showNormal();
    window.resize(1200, 800);
    DoEvents();
    QWidget *viewport = window.mdiArea()->viewport();
    const QSize area = viewport->size();
    // The vertical case tiles six lists with the console and a message, both larger than their
    // share of the area; the horizontal case tiles eight lists alone.
    struct Case
    {
        const char *command;
        int lists;
        bool consoleAndMessage;
    } cases[] = {
        {"id_WindowTileVertically", 6, true},
        {"id_WindowTileHorizontally", 8, false},
    };
    for (const Case &c : cases) {
        QList<TestDocument *> documents;
        for (int i = 1; i <= c.lists; ++i) {
            documents << open(FormNames::List, QStringLiteral("Untitled Mailing List %1").arg(i));
            // Each list's content gets a minimum of 128 by 120 pixels, as a grid would want.
            documents.last()->widget()->setMinimumSize(128, 120);
        }
        if (c.consoleAndMessage) {
            documents << open(FormNames::Console, "Plenvox Central");
            documents.last()->setMinimumSize(area.width() * 2 / 3, area.height() * 43 / 100);
            documents << open(FormNames::Message, "Untitled Message 1");
            documents.last()->setMinimumSize(area.width() * 65 / 100, area.height() * 53 / 100);
        }
        window.tools().tool(QLatin1String(c.command))->trigger();
        DoEvents();
        for (TestDocument *document : documents) {
            const QRect frame = document->geometry();
            const std::string what = std::string(c.command) + " " + document->windowTitle().toStdString();
            EXPECT_TRUE(viewport->rect().contains(frame)) << what;
            const int titleHeight = document->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, document);
            // The frame must fit the caption's advance plus three title bar heights, room for the
            // caption beside the title bar's buttons.
            EXPECT_GE(frame.width(),
                      document->fontMetrics().horizontalAdvance(document->windowTitle()) + 3 * titleHeight)
                << what << ": the caption fits beside the buttons";
            // Each pair of windows is checked, and no two frames may intersect.
            for (TestDocument *other : documents)
                EXPECT_TRUE(other == document || !frame.intersects(other->geometry()))
                    << what << " overlaps " << other->windowTitle().toStdString();
        }
        // The documents are deleted, so the next case tiles only its own windows.
        qDeleteAll(documents);
        DoEvents();
    }
}

TEST_F(MainWindow, ArrangedWindowsLieInsideTheAreaWithTheirTitleBarsInReach)
{
    window.showNormal();
    window.resize(1200, 800);
    DoEvents();
    QWidget *viewport = window.mdiArea()->viewport();
    const QSize area = viewport->size();
    TestDocument *list = open(FormNames::List, "Customers");
    TestDocument *message = open(FormNames::Message, "Spring offer");
    message->setMinimumSize(area.width() * 6 / 10, area.height() / 2);
    TestDocument *console = open(FormNames::Console, "Plenvox Central");
    console->setMinimumSize(area.width() * 6 / 10, area.height() / 3);
    TestDocument *second = open(FormNames::List, "Suppliers");
    // The list is made active before arranging, and must still be active, and on top after
    // cascading, at the end.
    window.mdiArea()->setActiveSubWindow(list);
    const QList<TestDocument *> documents = {list, message, console, second};

    for (const char *command : {"id_WindowTileVertically", "id_WindowTileHorizontally", "id_WindowCascade"}) {
        window.tools().tool(QLatin1String(command))->trigger();
        DoEvents();
        // No arrangement may leave the area scrolling in either direction.
        EXPECT_FALSE(window.mdiArea()->horizontalScrollBar()->isVisible()) << command;
        EXPECT_FALSE(window.mdiArea()->verticalScrollBar()->isVisible()) << command;
        for (TestDocument *document : documents) {
            const QRect frame = document->geometry();
            const std::string what = std::string(command) + " " + document->windowTitle().toStdString();
            EXPECT_TRUE(viewport->rect().contains(frame)) << what;
            // Some point of its title bar is not under another window.
            bool reachable = false;
            // A window is reachable if a point six pixels below its top edge, checked every four
            // pixels across, hits the window itself.
            for (int x = frame.left() + 4; x < frame.right() - 4 && !reachable; x += 4)
                reachable = viewport->childAt(x, frame.top() + 6) == document;
            EXPECT_TRUE(reachable) << what;
            // Horizontal tiling gives every window the full width, since the minimum sizes here
            // fit one above the other.
            if (qstrcmp(command, "id_WindowTileHorizontally") == 0) // their minimums fit one above the other
                EXPECT_EQ(frame.width(), area.width()) << what;
            // Cascading keeps every window at least half the area wide and half the area high.
            if (qstrcmp(command, "id_WindowCascade") == 0) {
                EXPECT_GE(frame.width(), area.width() / 2) << what;
                EXPECT_GE(frame.height(), area.height() / 2) << what;
            }
        }
    }
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), list);
    EXPECT_EQ(window.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), list); // cascaded on top
}

} // namespace
