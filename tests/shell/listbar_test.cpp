/*
 * Tests of the main window's list bar, each run against a freshly started and loaded main window
 * with a console double attached and scripted prompts. The fixture's start writes the
 * StartPVCentral setting before the window is built, so Load runs with that choice, and drag
 * reorders a group's list the way a drag would. The tests check the designed groups and items, the
 * order and open group kept across a restart, command dispatch from item clicks with the
 * open-window limit and the mailing wizard, emphasis and tool tips, keyboard-only reach through
 * F6, accessible names, icon sizes and the List Mode status text.
 */
#include "shellfixture.h"

#include "shell/commanddispatcher.h"
#include "shell/documentwindow.h"
#include "shell/listbar.h"
#include "shell/mdimain.h"
#include "shell/settingsfile.h"
#include "shell/shellcommands.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "shell/toolstates.h"

#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "support/scriptedprompts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own window from start, and the console double and prompts live for the whole
// test, so a window started a second time meets the same double.
class Listbar : public ShellTest
{
  protected:
    // A main window as the program starts it; StartPVCentral decides whether
    // the console's start restores the list bar's order.
    std::unique_ptr<mdiMain> start(bool withConsole)
    {
        // The setting is written before the window is constructed and loaded, so Load reads this
        // run's choice; "1" has the console start at load, "0" does not.
        settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("StartPVCentral"),
                                   withConsole ? QStringLiteral("1") : QStringLiteral("0"));
        // The console double is attached before Load, so whatever Load does with the console
        // reaches the double rather than a real console.
        auto window = std::make_unique<mdiMain>(console.showing());
        console.attach(*window);
        window->Load();
        window->show();
        return window;
    }

    // Opens a document window of the given form, titled with the caption and tagged with the
    // caption plus ".mdb", so "List 3" is tagged "List 3.mdb" and each window looks bound to its
    // own file.
    DocumentWindow *open(mdiMain &window, const char *formName, const QString &caption)
    {
        auto *document = new DocumentWindow(QLatin1String(formName));
        document->setWindowTitle(caption);
        Forms::setTag(document, caption + QStringLiteral(".mdb"));
        window.addDocumentWindow(document);
        return document;
    }

    // Moves an item as a drag within its group does.
    static void drag(ListBar &bar, const char *group, const char *item, int toRow)
    {
        // takeItem removes the entry first, so toRow counts rows after the removal: moving row 0
        // to row 3 in a four-item group leaves a three-item list, and insertItem(3) puts the entry
        // last.
        QListWidget *list = bar.group(QLatin1String(group));
        QListWidgetItem *entry = bar.item(QLatin1String(group), QLatin1String(item));
        list->insertItem(toRow, list->takeItem(list->row(entry)));
    }

    ConsoleDouble console;
    ScriptedPrompts prompts;
};

TEST_F(Listbar, ItsGroupsAndItemsAreThoseOfTheDesign)
{
    auto window = start(false);
    ListBar &bar = *window->listBar();
    EXPECT_EQ(bar.groupKeys(), QStringList({"Mailing Lists", "Messages", "Plenvoxs"}));
    EXPECT_EQ(bar.itemKeys(QStringLiteral("Mailing Lists")),
              QStringList({"NewList", "Openexistinglist", "Managelists", "Deletelist"}));
    EXPECT_EQ(bar.itemKeys(QStringLiteral("Plenvoxs")), QStringList({"PV_Wiz", "PVC", "PVDO", "PVH"}));
    QListWidgetItem *manage = bar.item(QStringLiteral("Mailing Lists"), QStringLiteral("Managelists"));
    EXPECT_EQ(manage->text(), QStringLiteral("Manage lists"));
    EXPECT_EQ(manage->toolTip(), QStringLiteral("Provides access to an assortment of List Management Tools"));
    EXPECT_EQ(bar.openGroupKey(), QStringLiteral("Plenvoxs")); // the load opens the mailings group
}

// Runs twice, first without and then with the console start, and each pass reorders, closes,
// starts again and checks what came back.
TEST_F(Listbar, KeepsItsOrderAcrossARestart)
{
    for (const bool withConsole : {false, true}) {
        {
            auto window = start(withConsole);
            if (withConsole) // the console's start restores the order of the run before
                DoEvents();
            // Delete_Message goes to the top of Messages and NewList from first to last of Mailing
            // Lists, which gives the two orders checked after the restart.
            drag(*window->listBar(), "Messages", "Delete_Message", 0);
            drag(*window->listBar(), "Mailing Lists", "NewList", 3);
            window->listBar()->openGroup(QStringLiteral("Messages"));
            // The first window's run ends here, before the second window is started; the checks
            // below expect the order and the open Messages group to come back after it.
            window->close();
        }
        auto window = start(withConsole);
        ListBar &bar = *window->listBar();
        // The open group may be set only after events are processed, above all when the console
        // start restores it, so the check polls for up to five seconds.
        ASSERT_TRUE(waitUntil([&] { return bar.openGroupKey() == QLatin1String("Messages"); }, 5000))
            << (withConsole ? "with" : "without") << " the console";
        EXPECT_EQ(bar.itemKeys(QStringLiteral("Messages")),
                  QStringList({"Delete_Message", "New_Message", "Open_Existing_Message"}));
        EXPECT_EQ(bar.itemKeys(QStringLiteral("Mailing Lists")),
                  QStringList({"Openexistinglist", "Managelists", "Deletelist", "NewList"}));
        window->close();
        // The saved order is cleared, so the next pass and later tests start again from the
        // designed order rather than the one saved here.
        settingsFile().SaveSetting(QStringLiteral("Listbar"), QStringLiteral("Order0"), QString());
    }
}

TEST_F(Listbar, ItemsRunTheirCommandsWithTheWizardAndTheLimitInMind)
{
    auto window = start(false);
    QStringList ran;
    for (const char *id : {"id_FileNewList", "id_ManageLists", "id_FileDeleteList", "id_GroupsWindow"})
        window->commands().setCommand(QLatin1String(id), [&ran, id] { ran << QLatin1String(id); });
    ListBar &bar = *window->listBar();

    // A click names its item by caption, not key: "Manage lists" runs id_ManageLists, and the
    // unknown caption runs nothing, so three of the four clicks appear in ran.
    emit bar.ListItemClick(QStringLiteral("Manage lists"));
    emit bar.ListItemClick(QStringLiteral("Plenvox Groups"));
    emit bar.ListItemClick(QStringLiteral("No such item"));
    emit bar.ListItemClick(QStringLiteral("New list"));
    EXPECT_EQ(ran, QStringList({"id_ManageLists", "id_GroupsWindow", "id_FileNewList"}));

    // Forty-one open lists reach the open-window limit: Manage lists then shows the close-some
    // message instead of running, while Delete list still runs its command.
    for (int i = 0; i < 41; ++i)
        open(*window, FormNames::List, QStringLiteral("List %1").arg(i));
    // The limit's message box is answered with OK.
    prompts.button(vbOK);
    emit bar.ListItemClick(QStringLiteral("Manage lists"));
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("You must close some of your open lists and messages before creating any new ones."));
    emit bar.ListItemClick(QStringLiteral("Delete list"));
    EXPECT_EQ(ran.last(), QStringLiteral("id_FileDeleteList"));

    // With the mailing wizard open, a click runs no command and the only response is a beep.
    state.mailingWizardOpen = true;
    const qsizetype before = ran.size();
    emit bar.ListItemClick(QStringLiteral("Plenvox Groups"));
    EXPECT_EQ(ran.size(), before);
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Beep);
}

TEST_F(Listbar, PlenvoxCentralOnlyShowsTheConsoleAndChecksItsTool)
{
    auto window = start(false);
    // The second click, made while the console is already shown, must leave it shown and its tool
    // checked, not toggle either one off.
    for (int i = 0; i < 2; ++i) {
        emit window->listBar()->ListItemClick(QStringLiteral("Plenvox Central"));
        ASSERT_FALSE(console.window.isNull());
        EXPECT_TRUE(console.window->isVisible());
        EXPECT_TRUE(window->tools().isChecked(QStringLiteral("id_PVCentral")));
    }
}

TEST_F(Listbar, ThePointerEmphasisesOneItemAndNamesItInTheToolTip)
{
    auto window = start(false);
    ListBar &bar = *window->listBar();
    QListWidgetItem *first = bar.item(QStringLiteral("Messages"), QStringLiteral("New_Message"));
    QListWidgetItem *second = bar.item(QStringLiteral("Messages"), QStringLiteral("Delete_Message"));
    // Emphasis follows the pointer: entering a second item after leaving the first leaves only the
    // second emphasised, and the bar's tool tip carries the item's caption until the pointer
    // leaves.
    bar.ListItemEnter(first);
    bar.ListItemLeave(first);
    bar.ListItemEnter(second);
    EXPECT_FALSE(bar.isEmphasised(first));
    EXPECT_TRUE(bar.isEmphasised(second));
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Delete Message"));
    bar.ListItemLeave(second);
    EXPECT_TRUE(bar.toolTip().isEmpty());
}

TEST_F(Listbar, TheKeyboardsHighlightIsEmphasisedAndEnterRunsItAsAClickDoes)
{
    auto window = start(false);
    ListBar &bar = *window->listBar();
    bar.openGroup(QStringLiteral("Mailing Lists"));
    QListWidget *list = bar.group(QStringLiteral("Mailing Lists"));
    int ran = 0;
    window->commands().setCommand(QStringLiteral("id_ManageLists"), [&ran] { ++ran; });
    QSignalSpy clicks(&bar, &ListBar::ListItemClick);
    list->setFocus();
    // Home goes to NewList and two Downs pass Openexistinglist to Managelists, the third item of
    // the group.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QListWidgetItem *manage = bar.item(QStringLiteral("Mailing Lists"), QStringLiteral("Managelists"));
    ASSERT_EQ(list->currentItem(), manage);
    EXPECT_TRUE(bar.isEmphasised(manage));
    EXPECT_FALSE(bar.isEmphasised(bar.item(QStringLiteral("Mailing Lists"), QStringLiteral("Openexistinglist"))));
    EXPECT_TRUE(clicks.isEmpty()) << "a highlight alone runs nothing";
    // Return and Space each run the highlighted item once, through the same ListItemClick signal
    // that a click emits.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ran, 2);
    ASSERT_EQ(clicks.size(), 2);
    // The first click carries the item's caption as its argument.
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("Manage lists"));
}

// Every command of the list bar is reached by keys alone, from a window
// whose grid keeps Tab to itself: F6 moves the keyboard to the list bar,
// the arrow keys walk its items from group to group, Enter or Space runs
// the one highlighted, and F6 goes back to the grid. A hidden list bar
// shows for F6. Assistive tools name each item and group.
TEST_F(Listbar, EveryItemIsReachedAndRunByKeysAlone)
{
    // The window must be active, because the key clicks are sent to its window handle and reach
    // whichever widget has focus.
    auto window = start(false);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ListBar &bar = *window->listBar();
    QStringList ran;
    // Every specified item's command records its caption, so ran shows which item each key press
    // ran.
    for (const ListbarItemSpec &item : listbarItems())
        window->commands().setCommand(QLatin1String(item.toolId),
                                      [&ran, &item] { ran << QLatin1String(item.caption); });
    // A table widget as the document's content keeps Tab for itself, so F6 is the only way out of
    // it.
    auto *document = new DocumentWindow(QLatin1String(FormNames::List));
    auto *grid = new QTableWidget(3, 3);
    document->setWidget(grid);
    window->addDocumentWindow(document);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }));
    QWindow *keys = window->windowHandle();
    QList<QListWidgetItem *> walk; // the items in the order the arrow keys reach them
    for (const QString &group : bar.groupKeys())
        for (const QString &item : bar.itemKeys(group))
            walk << bar.item(group, item);

    // Yields the current item of the focused list when that list is inside the list bar, and null
    // otherwise, for example while the grid has focus.
    const auto highlighted = [&bar]() -> QListWidgetItem * {
        auto *list = qobject_cast<QListWidget *>(QApplication::focusWidget());
        return list && bar.isAncestorOf(list) ? list->currentItem() : nullptr;
    };
    // For each target, F6 enters the bar wherever it highlights, one arrow key per step walks to
    // the target (from index 2 to index 5 takes three Downs), odd targets run with Space and even
    // ones with Return, and F6 returns to the grid.
    for (qsizetype target = 0; target < walk.size(); ++target) {
        SCOPED_TRACE(walk[target]->text().toStdString());
        ASSERT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(keys, Qt::Key_F6);
        const qsizetype at = walk.indexOf(highlighted());
        ASSERT_GE(at, 0) << "F6 leaves the keyboard outside the list bar";
        for (qsizetype step = at; step != target; step += target > at ? 1 : -1)
            QTest::keyClick(keys, target > at ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(highlighted(), walk[target]);
        // Walking across a group boundary opens the target's group; each group's list carries the
        // group key as its object name.
        EXPECT_EQ(bar.openGroupKey(), walk[target]->listWidget()->objectName());
        EXPECT_TRUE(bar.isEmphasised(walk[target]));
        QTest::keyClick(keys, target % 2 ? Qt::Key_Space : Qt::Key_Return);
        // value yields an empty string when nothing has run yet, so a missed run fails the check
        // instead of reading past the list.
        EXPECT_EQ(ran.value(ran.size() - 1), walk[target]->text());
        QTest::keyClick(keys, Qt::Key_F6);
    }
    // Each item's run adds exactly one entry, so the count equals the number of items walked.
    EXPECT_EQ(ran.size(), walk.size());

    // Hidden through the toggle, the list bar must show again for F6 and hold a keyboard
    // highlight.
    toggleListbar(*window);
    ASSERT_FALSE(window->listBarContainer()->isVisible());
    QTest::keyClick(keys, Qt::Key_F6);
    EXPECT_TRUE(window->listBarContainer()->isVisible());
    EXPECT_NE(highlighted(), nullptr);

    // Each group's accessible name is its key, and each child's name and description, joined with
    // "|", match the item's text and tool tip in the same order.
    for (const QString &group : bar.groupKeys()) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(bar.group(group));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->text(QAccessible::Name), group);
        QStringList named;
        for (int i = 0; i < list->childCount(); ++i)
            named << list->child(i)->text(QAccessible::Name) + QLatin1Char('|') +
                         list->child(i)->text(QAccessible::Description);
        QStringList items;
        for (const QString &key : bar.itemKeys(group))
            items << bar.item(group, key)->text() + QLatin1Char('|') + bar.item(group, key)->toolTip();
        EXPECT_EQ(named, items);
    }
}

TEST_F(Listbar, TheViewMenuSetsEveryGroupsIconSize)
{
    auto window = start(false);
    ListBar &bar = *window->listBar();
    // The size actions are looked up by object name in the bar's hidden menu.
    QAction *small = bar.mnuHidden()->findChild<QAction *>(QStringLiteral("mnuSmall"));
    QAction *large = bar.mnuHidden()->findChild<QAction *>(QStringLiteral("mnuLarge"));
    ASSERT_TRUE(small && large);
    small->trigger();
    // The small size reaches every group; the large size is then checked on one group only.
    for (const QString &group : bar.groupKeys())
        EXPECT_EQ(bar.iconSize(group), ListBar::SmallIcons) << group.toStdString();
    large->trigger();
    EXPECT_EQ(bar.iconSize(QStringLiteral("Messages")), ListBar::LargeIcons);
}

TEST_F(Listbar, ListModeShowsWhileMoreThanOneListIsOpen)
{
    auto window = start(false);
    // One open list leaves panel 1 empty after imgList_Click; a second open list makes the same
    // click show List Mode.
    open(*window, FormNames::List, QStringLiteral("Customers"));
    window->imgList_Click();
    EXPECT_TRUE(window->staMain()->panelText(1).isEmpty());
    open(*window, FormNames::List, QStringLiteral("Suppliers"));
    window->imgList_Click();
    EXPECT_EQ(window->staMain()->panelText(1), QStringLiteral("List Mode"));
}

} // namespace
