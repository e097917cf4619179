// The scheduler window headless: what it shows, its menus, its Close
// command, and the window effects it is opened with.
#include "schedulefixture.h"

#include "scheduler/adoutils.h"
#include "scheduler/frmactivityschedule.h"
#include "scheduler/schedulecontroller.h"
#include "scheduler/windoweffects.h"

#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture on HomeTest for the window tests: SetUp makes the schedule database, and each test
// builds its frmActivitySchedule over the one controller, whose started programs are kept in
// starter for the checks.
class WindowTest : public HomeTest
{
  protected:
    // gtest constructs the fixture, members included, before it calls SetUp, so database, starter
    // and controller exist before the database is made here.
    void SetUp() override { ScheduleFixture::makeDatabase(); }

    cADOUtils database;
    RecordingStarter starter;
    // The controller gets pointers to database and starter; both are declared above it, so they
    // are built before it and destroyed after it. Its other arguments are a clock of the current
    // time, a lambda returning "PVX", which ends the arguments checked in RowCommandByKeys, and an
    // empty lambda.
    ScheduleController controller{{&database, &starter, [] { return QDateTime::currentDateTime(); },
                                   [] { return QStringLiteral("PVX"); }, [] {}}};
};

} // namespace

TEST_F(WindowTest, ShowsTheActiveMailingsAndFollowsTheControllersSelection)
{
    // Only Alpha has a date and time, and it lands in row 1 because the list is ordered by name
    // descending, Zulu first; the date is checked in its long "December 24, 2026" form.
    ScheduleFixture::addMailing("Alpha", {{"ScheduledDate", QDate(2026, 12, 24)}, {"ScheduledTime", QTime(9, 30)}});
    const qint32 zulu = ScheduleFixture::addMailing("Zulu");
    frmActivitySchedule window(controller, false);
    window.load();
    // The window is shown by load(), so every check of the list comes after it.
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Horadex");
    QTableWidget *list = window.list();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->horizontalHeaderItem(ColListName)->text(), "Mail List Name");
    EXPECT_EQ(list->item(0, ColListName)->text(), "Zulu");
    EXPECT_EQ(list->item(1, ColDate)->text(), "December 24, 2026");
    EXPECT_FALSE(list->item(0, ColActive)->icon().isNull());

    // Selecting Zulu's row in the view must reach the controller as its selected mailing;
    // value_or(-1) turns an empty selection into a failed comparison.
    list->selectRow(0);
    EXPECT_EQ(controller.selectedMailing().value_or(-1), zulu);
    // A poll re-reads the list; the selection must survive it as exactly one row, still row 0.
    controller.ListViewRefresh();
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), 0);

    // A click on the "Active" header lists the inactive mailings.
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(ColActive) + 5, 5));
    // The Active header toggles the controller's ActiveType to 0, and with no inactive mailing the
    // list empties.
    EXPECT_EQ(controller.ActiveType(), 0);
    EXPECT_EQ(list->rowCount(), 0);
    // Enabled states are checked after prepareListMenu with the inactive list shown: Activate is
    // offered, Deactivate is not.
    window.prepareListMenu();
    EXPECT_TRUE(window.command("mnuActivate")->isEnabled());
    EXPECT_FALSE(window.command("mnuDeactivate")->isEnabled());
}

// Whether the cell shows something in its middle: pixels there that differ
// from the cell's background at its left and right edges.
bool marksTheMiddleOfTheCell(QTableWidget *list, int row, int column)
{
    // The cell's rectangle in viewport coordinates, matching the grabbed image, which is the
    // viewport alone without the header.
    const QRect cell = list->visualRect(list->model()->index(row, column));
    const QImage shot = list->viewport()->grab().toImage();
    // Background is sampled one pixel inside the cell's left edge at mid height; the checked
    // square is the 9 by 9 pixels around the centre (centre ±4 on each axis), so one differing
    // pixel among those 81 counts as a mark.
    const QColor background = shot.pixelColor(cell.left() + 1, cell.center().y());
    int marked = 0;
    for (int x = cell.center().x() - 4; x <= cell.center().x() + 4; ++x)
        for (int y = cell.center().y() - 4; y <= cell.center().y() + 4; ++y)
            marked += shot.pixelColor(x, y) != background;
    return marked > 0;
}

TEST_F(WindowTest, TheActiveColumnShowsTheMarkUnderItsHeadingWhichNamesTheListOnShow)
{
    ScheduleFixture::addMailing("Alpha");
    ScheduleFixture::addMailing("Beta", {{"Active", false}});
    frmActivitySchedule window(controller, false);
    window.load();
    QTableWidget *list = window.list();
    // Cleared so the mark is looked for with no row selected when the viewport is grabbed.
    list->clearSelection();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->horizontalHeaderItem(ColActive)->text(), "Active");
    EXPECT_TRUE(marksTheMiddleOfTheCell(list, 0, ColActive));

    // The click lands 5 pixels right of the Active section's left edge and 5 pixels down, inside
    // the header; the same header toggles between active and inactive mailings, and the heading
    // text follows.
    const auto clickHeading = [list] {
        QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(list->horizontalHeader()->sectionViewportPosition(ColActive) + 5, 5));
    };
    clickHeading();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, ColListName)->text(), "Beta");
    // Only the inactive Beta is listed now, and the heading reads "Inactive"; the mark must still
    // show in its cell.
    EXPECT_EQ(list->horizontalHeaderItem(ColActive)->text(), "Inactive");
    list->clearSelection();
    EXPECT_TRUE(marksTheMiddleOfTheCell(list, 0, ColActive));
    clickHeading();
    EXPECT_EQ(list->horizontalHeaderItem(ColActive)->text(), "Active");
}

// The menus are read without load(); the texts are compared exactly, with their ampersands,
// trailing spaces and the double space in "Send Mail  Now", and separators written as "-".
TEST_F(WindowTest, MenusCarryTheirCommandsInOrder)
{
    frmActivitySchedule window(controller, false);
    QStringList list;
    for (QAction *a : window.listMenu()->actions())
        list << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(list, QStringList({"&Run Plenvox ", "&Send Mail  Now", "-", "&Backup Plenvox", "-", "&Preferences", "-",
                                 "&Activate", "&Deactivate", "-", "&Hide "}));
    QStringList tray;
    for (QAction *a : window.trayMenu()->actions())
        tray << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(tray, QStringList({"HORADEX", "-", "&Run Plenvox", "-", "&Launch Scheduler", "-", "&Close Horadex"}));
    // Grid and full-row selection are checked as the constructed window has them.
    EXPECT_TRUE(window.command("mnuGridSelect")->isChecked());
    EXPECT_TRUE(window.command("mnuFullRowSelection")->isChecked());
    // Without a notification area a hidden window could not come back.
    EXPECT_FALSE(window.command("mnuHide2")->isEnabled());
}

TEST_F(WindowTest, WithoutATrayClosingTheWindowAsksTheExitQuestion)
{
    frmActivitySchedule window(controller, false);
    window.load();
    bool unloaded = false;
    QObject::connect(&window, &frmActivitySchedule::unloaded, [&] { unloaded = true; });
    ScriptedPrompts prompts;
    // Prompts are answered in the queued order: Cancel for the first close, OK for the second.
    prompts.button(vbCancel).button(vbOK);
    window.close();
    // Cancelled, the close is refused: the window stays shown, unloaded is not emitted and the
    // controller's timer keeps running.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(controller.timer().isRunning());
    // Answered OK, the window hides, emits unloaded and the timer stops; the same question was
    // asked both times.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(controller.timer().isRunning());
    EXPECT_EQ(prompts.messages(), QStringList({"All Scheduled Events will be STOPPED !",
                                               "All Scheduled Events will be STOPPED !"}));
}

TEST_F(WindowTest, ColourAndFontDialogsLeaveThePollRunning)
{
    frmActivitySchedule window(controller, false);
    window.load();
    bool running = false;
    WatchedPrompts prompts;
    // seen runs when a dialog is shown, recording whether the poll timer runs at that moment.
    prompts.seen = [&] { running = controller.timer().isRunning(); };
    PromptAnswer colour;
    colour.colour = QColor(Qt::darkRed);
    prompts.answer(colour);
    window.command("mnuForeGroundColor")->trigger();
    EXPECT_TRUE(running);
    EXPECT_EQ(window.list()->palette().color(QPalette::Text), QColor(Qt::darkRed));
    PromptAnswer font;
    font.font = QFont("DejaVu Sans", 15);
    prompts.answer(font);
    // Reset so the second check speaks of the font dialog alone.
    running = false;
    window.command("mnuFont")->trigger();
    EXPECT_TRUE(running);
    EXPECT_EQ(window.list()->font().pointSize(), 15);
}

// The checked steps agree with step i of n being (i+1)/n of the full size, centred on the window's
// centre (300, 200): the first is 400/100 by 300/100 = 4 by 3 at (300-2, 200-1), with 3/2 rounding
// down; step 49 is 200 by 150 at (200, 125); the last is the window itself.
TEST(WindowEffects, ExplodeGrowsFromTheCentreToTheWholeWindow)
{
    const QRect place(100, 50, 400, 300);
    const QList<QRect> steps = explodeRectangles(place, 100);
    ASSERT_EQ(steps.size(), 100);
    EXPECT_EQ(steps.first(), QRect(298, 198, 4, 3));
    EXPECT_EQ(steps[49], QRect(200, 125, 200, 150));
    EXPECT_EQ(steps.last(), place);
}

TEST(WindowEffects, DisablingCloseTwiceChangesNothingTheSecondTime)
{
    // A null window returns -1.
    EXPECT_EQ(cDisableBtn::DisableCLOSEBTN(nullptr, false), -1);
    QWidget window;
    EXPECT_EQ(cDisableBtn::DisableCLOSEBTN(&window, true), 0); // never disabled: nothing to give back
    // closeDisabled stays false after that call.
    EXPECT_FALSE(cDisableBtn::closeDisabled(&window));
    // With false the close button goes: the call returns 0, closeDisabled turns true and the
    // window flags lose WindowCloseButtonHint.
    EXPECT_EQ(cDisableBtn::DisableCLOSEBTN(&window, false), 0);
    EXPECT_TRUE(cDisableBtn::closeDisabled(&window));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Repeated, the call still returns 0 and the state is unchanged.
    EXPECT_EQ(cDisableBtn::DisableCLOSEBTN(&window, false), 0);
    EXPECT_TRUE(cDisableBtn::closeDisabled(&window));
}

// The ID heading orders the mailings by number, 2 before 10 and 11.
TEST_F(WindowTest, AClickOnTheIdHeadingOrdersTheMailingsByNumber)
{
    // Eleven mailings with one name, so only the ID column tells them apart; the expected IDs 1 to
    // 11 show a numeric order, where a text sort would put "10" and "11" before "2".
    for (int i = 0; i < 11; ++i)
        ScheduleFixture::addMailing(QStringLiteral("List"));
    frmActivitySchedule window(controller, false);
    window.load();
    QTableWidget *list = window.list();
    const auto clickHeading = [list] {
        QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(list->horizontalHeader()->sectionViewportPosition(ColID) + 5, 5));
    };
    const auto ids = [list] {
        QStringList shown;
        for (int row = 0; row < list->rowCount(); ++row)
            shown << list->item(row, ColID)->text();
        return shown;
    };
    // The first click orders descending, the second ascending.
    clickHeading();
    EXPECT_EQ(ids(), QStringList({"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    clickHeading();
    EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
}

// Shift+F10 on the list opens the list's menu, as the Menu key does.
TEST_F(WindowTest, ShiftF10OpensTheListMenuAsTheMenuKeyDoes)
{
    ScheduleFixture::addMailing("Alpha");
    frmActivitySchedule window(controller, false);
    window.load();
    // Keys go to the active window only, so the window is activated and waited for before any key
    // is sent.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableWidget *list = window.list();
    list->setFocus();
    list->selectRow(0);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    // Each key must open the list menu as the popup; Escape closes it, and the wait for no popup
    // keeps the next key from reaching an open menu.
    for (const auto &[key, modifiers] : keys) {
        // key | modifiers makes one key combination, so a failure names the key that failed, such
        // as "Shift+F10".
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        QTest::keyClick(list, key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == window.listMenu(); }));
        QTest::keyClick(window.listMenu(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
    }
}

namespace {

// Opens the list's menu as a user's hand does, the window just loaded: the
// list in front with the keyboard, what comes first (a key, a poll), then
// Shift+F10 and the command's letter.
void commandByKeys(frmActivitySchedule &window, char letter, const std::function<void(QTableWidget *)> &first = {})
{
    // ASSERT failures here end only this helper, not the test, so callers check HasFatalFailure
    // afterwards. The focus is waited for before first runs, so a Down key or a poll acts on the
    // focused list.
    window.load();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableWidget *list = window.list();
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    if (first)
        first(list);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == window.listMenu(); }));
    // The letter works as the accelerator of the item whose text has it after '&': 's' for "&Send
    // Mail  Now", 'd' for "&Deactivate". The popup must then close.
    QTest::keyClick(window.listMenu(), letter);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
}

// What commandByKeys runs between focusing the list and Shift+F10.
enum class First {
    Nothing, // the row the list takes the focus on
    Down,    // the Down key
    Poll,    // the poll re-reads the list under the focus frame
};

// One case of RowCommandByKeys; name also names the instantiated test and is what PrintTo writes.
struct RowCommandCase
{
    const char *name;
    First first;
    char letter; // the command's letter in the menu: Send Now or Deactivate
};

// gtest finds this PrintTo by argument-dependent lookup, so a failing case is printed by its name
// rather than as raw bytes.
void PrintTo(const RowCommandCase &c, std::ostream *out)
{
    *out << c.name;
}

class RowCommandByKeys : public WindowTest, public ::testing::WithParamInterface<RowCommandCase>
{
};

class RowCommandWithNoRow : public WindowTest, public ::testing::WithParamInterface<char>
{
};

} // namespace

// The row the keyboard is on is the one a command of the list's menu acts
// on, though no key or click selected it: the row with the focus frame the
// list took the focus on, also after a poll, or the row the Down key moved to.
TEST_P(RowCommandByKeys, ActsOnTheRowTheKeyboardIsOn)
{
    const RowCommandCase &c = GetParam();
    const qint32 alpha = ScheduleFixture::addMailing("Alpha");
    const qint32 zulu = ScheduleFixture::addMailing("Zulu"); // listed first: list names descending
    // The focus row is Zulu, listed first; the Down key moves it to Alpha.
    const qint32 onRow = c.first == First::Down ? alpha : zulu;
    ScriptedPrompts prompts; // none expected
    frmActivitySchedule window(controller, false);
    commandByKeys(window, c.letter, [&](QTableWidget *list) {
        if (c.first == First::Down)
            QTest::keyClick(list, Qt::Key_Down);
        else if (c.first == First::Poll)
            controller.ListViewRefresh();
    });
    // Stops here when an assertion inside commandByKeys failed, since that only returned from the
    // helper.
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.messages().join('|').toStdString();
    if (c.letter == 's') {
        ASSERT_EQ(starter.started.size(), 1);
        EXPECT_EQ(starter.started[0].program, "courlane");
        // Send Now starts "courlane" once, with its argument string compared verbatim: a leading
        // space, the mailing number, and "PVX" from the fixture's lambda last.
        EXPECT_EQ(starter.started[0].arguments, QString(" ;%1;/system/plenvox.pvf;ErrorLog;PVX").arg(onRow));
    } else {
        EXPECT_TRUE(starter.started.isEmpty());
        // Deactivate clears Active on the focus row only; the other mailing stays active.
        EXPECT_EQ(ScheduleFixture::column(onRow, "Active").toInt(), 0);
        EXPECT_NE(ScheduleFixture::column(onRow == alpha ? zulu : alpha, "Active").toInt(), 0);
    }
}

// The fourth argument names each instantiation by its case's name, which gtest requires to hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, RowCommandByKeys,
                         ::testing::Values(RowCommandCase{"SendNowOnTheFocusRow", First::Nothing, 's'},
                                           RowCommandCase{"SendNowAfterDown", First::Down, 's'},
                                           RowCommandCase{"SendNowAfterAPoll", First::Poll, 's'},
                                           RowCommandCase{"DeactivateOnTheFocusRow", First::Nothing, 'd'}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no row to act on (no mailing listed), the command says so in a box
// and changes nothing.
TEST_P(RowCommandWithNoRow, SaysSo)
{
    // The only mailing is inactive, so the active list shown after load() has no row for either
    // command to act on.
    const qint32 inactive = ScheduleFixture::addMailing("Alpha", {{"Active", false}});
    ScriptedPrompts prompts;
    // One OK is queued for the single expected box.
    prompts.button(vbOK);
    frmActivitySchedule window(controller, false);
    commandByKeys(window, GetParam());
    if (HasFatalFailure())
        return;

    EXPECT_EQ(prompts.messages(), QStringList{"Choose a mailing in the list first."});
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_EQ(ScheduleFixture::column(inactive, "Active").toInt(), 0);
}

// Names each case SendNow or Deactivate after its letter.
INSTANTIATE_TEST_SUITE_P(Commands, RowCommandWithNoRow, ::testing::Values('s', 'd'),
                         [](const auto &info) { return std::string(info.param == 's' ? "SendNow" : "Deactivate"); });
