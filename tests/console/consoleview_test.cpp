// The console window's wiring: a few real clicks on its buttons, pickers and
// grid reach the controller.
#include "consolefixture.h"

#include "console/frmpvcentral.h"
#include "common/stores/mailingstore.h"
#include "common/stores/pendingruns.h"
#include "common/stores/systemstore.h"
#include "platform/timescale.h"
#include "shell/programstate.h"
#include "support/popupwatch.h"

#include <QApplication>
#include <QComboBox>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

class ConsoleViewTest : public ConsoleTest
{
  protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // The pointer refers to this fixture's own member, so it is valid only while the fixture
        // lives; TearDown sets it back to null so nothing later reaches a destroyed state.
        setProgramState(&state);
    }
    void TearDown() override { setProgramState(nullptr); }

    // Builds the console over the base fixture's host and shows it. The unique_ptr keeps it alive
    // until the fixture goes, and a second call replaces the window the first one made.
    frmPVCentral &open()
    {
        window = std::make_unique<frmPVCentral>(host);
        window->show();
        return *window;
    }

    QPoint rowCentre(int row) const
    {
        // The centre of the row's Name cell, in viewport coordinates, which is what a mouse click
        // on the grid's viewport expects. It is only meaningful after open().
        return window->grdFlex()->visualRect(window->grdFlex()->model()->index(row, ConsoleOutline::ColName)).center();
    }

    // Finds a child by object name and returns null when none has that name, so callers assert
    // before using the result.
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }

    // The arrow keys from the first row down to the given one, as a user walks the grid.
    static bool walkTo(QTableView *grid, int row)
    {
        // Ctrl+Home makes the first row current, and each Down moves one row. For row 3 the loop
        // presses Down three times. The bound of ten presses makes an unreachable row end in false
        // rather than loop forever.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 10 && grid->currentIndex().row() != row; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        return grid->currentIndex().row() == row;
    }

    ProgramState state;
    std::unique_ptr<frmPVCentral> window;
};

} // namespace

// One mailing gives the grid four rows (see PickersFeedThePrepareButton). Row 3, the last, is the
// mailing itself, which is why clicking it enables Send and Scheduler.
TEST_F(ConsoleViewTest, ClickingAMailingRowEnablesSendAndTheSendButtonSendsIt)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    open();
    auto *send = child<QToolButton>("cmdSSSendPlenvox");
    ASSERT_TRUE(send);
    // Nothing is selected right after opening, so Send starts disabled.
    EXPECT_FALSE(send->isEnabled());
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::LeftButton, {}, rowCentre(3));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(child<QToolButton>("cmdScheduler")->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // A send window is recorded as the mailing's id followed by its group, list, message and
    // delivery options, joined by slashes.
    EXPECT_EQ(host.sendWindows, QStringList({QString("%1 News/Customers/Autumn/Weekly").arg(id)}));
}

TEST_F(ConsoleViewTest, ARowTheArrowKeysReachActsAsAClickedOneAndEnterOpensIt)
{
    addMailing("News", "Customers", "Autumn");
    open();
    auto *send = child<QToolButton>("cmdSSSendPlenvox");
    QTableView *grid = window->grdFlex();
    grid->setFocus();
    ASSERT_TRUE(walkTo(grid, 3));
    // Moving the current row with the keys must select it just as a click does.
    EXPECT_TRUE(send->isEnabled()) << "the mailing row is selected";
    EXPECT_TRUE(host.messages.isEmpty());
    QTest::keyClick(grid, Qt::Key_Return);
    // Enter on the mailing row opens its message, which the host records as message and list names
    // joined by a bar.
    EXPECT_EQ(host.messages, QStringList{"Autumn|Customers"});
}

TEST_F(ConsoleViewTest, PickersFeedThePrepareButton)
{
    open();
    auto *prepare = child<QToolButton>("cmdSSCreateMailing");
    const char *const pickers[] = {"dbcboPlenvox", "dbcbolist", "dbcboMessage"};
    const char *const names[] = {"News", "Customers", "Autumn"};
    // The three pickers are filled in order, and Prepare must stay disabled until the last one has
    // a name. The delivery options picker already starts on the default set.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(prepare->isEnabled());
        child<QComboBox>(pickers[i])->setEditText(QLatin1String(names[i]));
    }
    EXPECT_TRUE(prepare->isEnabled());
    QTest::mouseClick(prepare, Qt::LeftButton);
    // Preparing from an empty console adds the group, list, message and mailing rows, four in all.
    EXPECT_EQ(window->controller().outline().rowCount(), 4);
    // After a prepare, the group picker is emptied and the options picker returns to the default
    // set.
    EXPECT_EQ(child<QComboBox>("dbcboPlenvox")->currentText(), "");
    EXPECT_EQ(child<QComboBox>("dbcboOptions")->currentText(), "Default Delivery Options");
}

TEST_F(ConsoleViewTest, RightClickShowsTheRowsMenuAndADismissedMenuSwallowsTheNextRelease)
{
    addMailing("News", "Customers", "Autumn");
    open();
    QStringList shown;
    // Records which popup appeared and closes it at once, so each click's menu can be told apart.
    const auto dismiss = [&shown](QWidget *popup) {
        shown << popup->objectName();
        popup->close();
    };
    {
        PopupWatch menu(dismiss);
        QTest::mouseClick(window->grdFlex()->viewport(), Qt::RightButton, {}, rowCentre(2));
        ASSERT_TRUE(menu.wait());
    }
    EXPECT_EQ(shown, QStringList({"mnuListMenu"}));
    // This press is the one that follows the dismissed menu. Its release must be swallowed, so no
    // menu appears; only the third right-click opens row 3's menu.
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::RightButton, {}, rowCentre(3));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the release after a dismissed menu shows none";
    PopupWatch menu(dismiss);
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::RightButton, {}, rowCentre(3));
    ASSERT_TRUE(menu.wait());
    EXPECT_EQ(shown, QStringList({"mnuListMenu", "mnuMessageMenu"}));
}

// The grid is one stop of the Tab order, walked by the arrow keys; the Menu
// key pops up the current row's menu, which holds the side bar's commands.
TEST_F(ConsoleViewTest, TabLeavesTheGridAndTheMenuKeyOffersTheSideBarsCommands)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView *grid = window->grdFlex();
    grid->setFocus();
    ASSERT_TRUE(walkTo(grid, 3));
    // Tab and Shift+Tab are each checked from inside the grid. Focus must move out while the
    // current row stays at 3.
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Tab, direction);
        EXPECT_NE(QApplication::focusWidget(), grid) << "Tab leaves the grid";
        EXPECT_EQ(grid->currentIndex().row(), 3) << "and keeps its row";
    }

    grid->setFocus();
    QStringList shown;
    // Each non-separator action is noted, with " (off)" added when it is disabled. Then S, the
    // "Send Mailing" mnemonic, chooses that command from the menu.
    PopupWatch menu([&shown](QWidget *popup) {
        for (QAction *action : popup->actions())
            if (!action->isSeparator())
                shown << action->text() + (action->isEnabled() ? "" : " (off)");
        QTest::keyClick(popup, Qt::Key_S); // "&Send Mailing"
    });
    QTest::keyClick(grid, Qt::Key_Menu);
    ASSERT_TRUE(menu.wait());
    // Only the last three entries are compared. Prepare is disabled because no picker holds a
    // name.
    EXPECT_EQ(shown.mid(shown.size() - 3), QStringList({"Prepare &New Mailing (off)", "&Send Mailing", "Sc&hedule Mailing"}))
        << shown.join(", ").toStdString();
    EXPECT_EQ(host.sendWindows, QStringList({QString("%1 News/Customers/Autumn/Weekly").arg(id)}));
}

// The scheduler and the unattended senders write a mailing's date and total
// while the console is open: coming back to the console shows them, with the
// message's mailings in the order of their dates and the selection kept.
TEST_F(ConsoleViewTest, ComingBackToTheConsoleShowsWhatTheSchedulerAndSendersWrote)
{
    const qint32 scheduled = addMailing("News", "Customers", "Autumn");
    const qint32 other = addMailing("News", "Customers", "Autumn");
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const ConsoleOutline &outline = window->controller().outline();
    const QAbstractItemModel *grid = window->grdFlex()->model();
    // Two mailings with the same group, list and message sit on adjacent rows, in the order they
    // were added.
    const int first = outline.FindRowByMailingID(scheduled);
    ASSERT_EQ(outline.FindRowByMailingID(other), first + 1);
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::LeftButton, {}, rowCentre(first));
    ASSERT_EQ(outline.selectedRow(), first);

    // A separate window takes the activation away, so that activating the console again acts as
    // coming back to it.
    QWidget scheduler;
    scheduler.show();
    scheduler.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scheduler));
    // Gives only the first mailing a sent date and a count of 4, so it must move below the unsent
    // one.
    OpenSystemDatabase().execute("UPDATE MailEvent SET DateSent = '13-Dec-26', SentCount = 4 WHERE MailEventName = ?",
                                 {scheduled});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(outline.FindRowByMailingID(other), first) << "the unsent first";
    EXPECT_EQ(outline.FindRowByMailingID(scheduled), first + 1);
    EXPECT_EQ(grid->index(first + 1, ConsoleOutline::ColDateSent).data().toString(), "13-Dec-26");
    EXPECT_EQ(grid->index(first + 1, ConsoleOutline::ColTotal).data().toString(), "4");
    // The selection follows the mailing, not the row number, so after the move it lands on first +
    // 1, and the highlight colour moves with it.
    EXPECT_EQ(outline.selectedRow(), first + 1) << "the selected mailing stays selected";
    EXPECT_EQ(outline.row(first + 1).backColour, ConsoleOutline::HighlightColour);
    EXPECT_EQ(outline.row(first).backColour, ConsoleOutline::White);
}

// Another program's run of one of a message's two mailings is shown as it
// goes while the user has that mailing's menu open, and then its record,
// which moves the mailing below the one never sent: the command chosen acts
// on the mailing the menu was opened on, not on the one that took its place.
TEST_F(ConsoleViewTest, AMenuOpenWhileARunMovesItsMailingActsOnThatMailing)
{
    const qint32 running = addMailing("News", "Customers", "Autumn");
    const qint32 other = addMailing("News", "Customers", "Autumn");
    open();
    const ConsoleOutline &outline = window->controller().outline();
    const int first = outline.FindRowByMailingID(running);
    ASSERT_EQ(outline.FindRowByMailingID(other), first + 1);
    MailingRun start;
    start.dateSent = QStringLiteral("Dec 13 2026  09:30 AM");
    start.program = QStringLiteral("Courlane");
    // A run of the first mailing, started as another program would start it while the console is
    // open.
    PendingRun run(running, start, 3);
    bool shownAsItGoes = false;
    bool moved = false;
    // Runs while the menu is still open. It reports progress, waits up to ten seconds for the grid
    // to show a total of 1, records the finished run, waits for the mailing to move a row down,
    // and only then clicks Delete.
    PopupWatch menu([&](QWidget *popup) {
        run.progress(1, 0);
        shownAsItGoes = waitUntil([&] { return outline.row(first).mailing.total == 1; }, 10000);
        MailingRun ended = start;
        ended.sent = 1;
        run.end(ended);
        Database db = OpenSystemDatabase();
        EXPECT_TRUE(run.write(db));
        moved = waitUntil([&] { return outline.FindRowByMailingID(running) == first + 1; }, 10000);
        auto *items = qobject_cast<QMenu *>(popup);
        QAction *remove = items->findChild<QAction *>(QStringLiteral("mnuDeleteMailing"));
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(items, Qt::LeftButton, {}, items->actionGeometry(remove).center());
    });
    // The answer to the delete confirmation is queued before the menu opens, because the question
    // comes from inside the popup handler.
    prompts.button(vbOK); // "Delete the mailing for 'Autumn' message?"
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::RightButton, {}, rowCentre(first));
    ASSERT_TRUE(menu.wait());

    EXPECT_TRUE(shownAsItGoes);
    EXPECT_TRUE(moved) << "the recorded run is shown";
    Database db = OpenSystemDatabase();
    EXPECT_FALSE(MailingStore(db).exists(running)) << "the mailing the menu was opened on goes";
    EXPECT_TRUE(MailingStore(db).exists(other));
}

// A database that fails under the console's buttons, pickers and grid is
// told as a menu command's failure is, and the console goes on working.
TEST_F(ConsoleViewTest, AStoreFailureBehindAButtonPickerOrRowIsToldAndTheConsoleGoesOn)
{
    addMailing("News", "Customers", "Autumn");
    open();
    auto *groups = child<QComboBox>("dbcboPlenvox");
    // A group is typed and the mailing row is selected first, so each action below has something
    // to act on.
    QTest::keyClicks(groups->lineEdit(), "News");
    QTest::mouseClick(window->grdFlex()->viewport(), Qt::LeftButton, {}, rowCentre(3));
    // Renaming the tables makes every query against them fail; the "Gone" names are never restored
    // within this test.
    for (const char *table : {"List", "Plenvox", "Message", "Profile", "MailEvent"})
        OpenSystemDatabase().execute(QStringLiteral("ALTER TABLE [%1] RENAME TO [%1Gone]").arg(table));

    struct Case
    {
        const char *procedure;
        std::function<void()> act;
    };
    // Each case names the procedure that the expected error message must mention, paired with the
    // user action that reaches it.
    const Case cases[] = {
        {"cmdSSSendPlenvox_Click", [&] { QTest::mouseClick(child<QToolButton>("cmdSSSendPlenvox"), Qt::LeftButton); }},
        {"pickerItems", [&] { QTest::keyClick(child<QComboBox>("dbcbolist"), Qt::Key_F4); }},
        {"dbcboPlenvox_MouseDown", [&] { QTest::mouseClick(groups->lineEdit(), Qt::LeftButton); }},
        {"grdFlex_DblClick",
         [&] {
             // A double click as the window system delivers it: a click, then the
             // second press as a double click and its release.
             QWidget *grid = window->grdFlex()->viewport();
             QTest::mouseClick(grid, Qt::LeftButton, {}, rowCentre(2));
             QTest::mouseDClick(grid, Qt::LeftButton, {}, rowCentre(2));
             QTest::mouseRelease(grid, Qt::LeftButton, {}, rowCentre(2));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.procedure);
        // One OK is queued for the error box. pending() of 0 afterwards shows that exactly that
        // one box was raised.
        prompts.button(vbOK);
        c.act();
        // A picker may have left its drop-down open, and it is closed so the next case starts
        // without a popup.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        ASSERT_FALSE(prompts.messages().isEmpty());
        // Failures must be reported in the menu commands' form: "In <procedure>, Error …".
        EXPECT_TRUE(prompts.messages().constLast().startsWith(QStringLiteral("In %1, Error ").arg(c.procedure)))
            << prompts.messages().constLast().toStdString();
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_TRUE(window->isVisible());
    }
    // None of the failed actions, the Send button included, may have opened a send window.
    EXPECT_TRUE(host.sendWindows.isEmpty());
}
