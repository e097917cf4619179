/*
 * Tests the two choice menus: manageListsMenu, built on the list operations, and newListMenu,
 * built on the command dispatcher and the window opener. Each is run directly through choose() and
 * through a frmChoiceMenu window by Alt-letter, by arrow keys with Enter, and by mouse clicks. The
 * POP wizard hook only records the mode each entry passes, so tests read the modes back from
 * popModes.
 */
#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/listchoicemenus.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ChoiceMenus : public ListWinTest
{
  protected:
    // This deletes list windows the menus opened, such as a blank list, so none outlives the
    // fixture.
    ~ChoiceMenus() override
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            delete w;
    }

    mdiMain frame{HostParts::noConsoleToShow};
    ListWindowOpener opener{frame, cancelledSave};
    // ops is declared after opener, which it is built from, because members are constructed in
    // declaration order.
    ListOperations ops{opener};
    QList<int> popModes;
    POPWizardLoader popWizard = [this](int mode) { popModes << mode; };
};

TEST_F(ChoiceMenus, ManageListsNeedsAnOpenListExceptForTheMailboxManagers)
{
    ChoiceMenu menu = manageListsMenu(ops, popWizard);
    ASSERT_EQ(menu.entries().size(), 7);
    int hidden = 0;
    menu.hideMenu = [&hidden] { ++hidden; };
    // The first five entries need an open list. With none open, each returns false after a box and
    // leaves the menu up, so hidden stays 0.
    for (int i = 0; i < 5; ++i) {
        prompts.button(vbOK);
        EXPECT_FALSE(menu.choose(i)) << menu.entries().at(i).label.toStdString();
        EXPECT_EQ(prompts.messages().last(),
                  QStringLiteral("Please open one or more mailing lists to use these commands"));
    }
    EXPECT_EQ(hidden, 0);
    // Entries 5 and 6 run the POP wizard in modes 1 and 2 with no list open, and each hides the
    // menu.
    EXPECT_TRUE(menu.choose(5));
    EXPECT_TRUE(menu.choose(6));
    EXPECT_EQ(popModes, (QList<int>{1, 2}));
    EXPECT_EQ(hidden, 2);
}

TEST_F(ChoiceMenus, NewListRunsItsEntriesWithOrWithoutOpenLists)
{
    QStringList ran;
    frame.commands().setCommand(QStringLiteral("id_ToolsImportContactDatabase"), [&ran] { ran << "contacts"; });
    frame.commands().setCommand(QStringLiteral("id_ToolsImportMailbox"), [&ran] { ran << "mailbox"; });
    ChoiceMenu menu = newListMenu(frame.commands(), opener, popWizard);
    QStringList labels;
    for (const ChoiceEntry &entry : menu.entries())
        labels << entry.label;
    EXPECT_EQ(labels, (QStringList{"Import from a con&tact database", "Import from a &mailbox file",
                                   "Import from a &POP account", "Create a &blank list"}));
    // Every entry returns true with no list open. The two imports run their dispatcher commands,
    // the POP entry passes mode 3, and the last entry opens a blank list window.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(menu.choose(i));
    EXPECT_EQ(ran, (QStringList{"contacts", "mailbox"}));
    EXPECT_EQ(popModes, QList<int>{3});
    ASSERT_EQ(Forms::named(QStringLiteral("frmList")).size(), 1);
    EXPECT_EQ(Forms::named(QStringLiteral("frmList")).first()->windowTitle(),
              QStringLiteral("Untitled Mailing List 1"));
}

// Each choice answers the Alt-letter its label shows.
TEST_F(ChoiceMenus, AnAltLetterRunsItsChoice)
{
    ChoiceMenu menu = newListMenu(frame.commands(), opener, popWizard);
    frmChoiceMenu window(menu);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Alt+P matches the "&P" in the POP entry's label.
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::AltModifier); // "Import from a &POP account"
    // The key press reaches the window through the event loop, so the test waits for the hook
    // instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popModes.isEmpty(); }));
    EXPECT_EQ(popModes, QList<int>{3});
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// The keyboard walks the entries of Manage Lists (down from the first, which
// has it as the menu opens) and Enter runs the entry it is on: the returned
// mail and subscription managers need no mouse.
TEST_F(ChoiceMenus, EnterRunsTheEntryTheKeyboardIsOn)
{
    ChoiceMenu menu = manageListsMenu(ops, popWizard);
    // A new window is made per manager, since each run accepts and closes its window.
    for (const int manager : {5, 6}) {
        SCOPED_TRACE(manager);
        frmChoiceMenu window(menu);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), window.findChild<QToolButton *>(QStringLiteral("cmdSelect0")));
        for (int i = 0; i < manager; ++i)
            QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(),
                  window.findChild<QToolButton *>(QStringLiteral("cmdSelect%1").arg(manager)));
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        // Entry 5 passes mode 1 and entry 6 passes mode 2, hence manager - 4.
        EXPECT_EQ(popModes.value(popModes.size() - 1), manager - 4);
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(popModes, (QList<int>{1, 2}));
}

TEST_F(ChoiceMenus, ALabelClickRunsItsEntryAndTheMenuCloses)
{
    opener.createEmptyList();
    ChoiceMenu menu = manageListsMenu(ops, popWizard);
    frmChoiceMenu window(menu);
    window.show();
    // Clicking an entry's label runs it just as its button does, and the window closes accepted.
    QTest::mouseClick(window.findChild<QLabel *>(QStringLiteral("lblSelect6")), Qt::LeftButton);
    EXPECT_EQ(popModes, QList<int>{2});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());

    // The same ChoiceMenu serves a second window, which runs entry 5 by its button.
    frmChoiceMenu again(menu);
    again.show();
    QTest::mouseClick(again.findChild<QToolButton *>(QStringLiteral("cmdSelect5")), Qt::LeftButton);
    EXPECT_EQ(popModes, (QList<int>{2, 1}));
}

} // namespace
