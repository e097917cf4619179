// The scheduler window's rules without the window: the two lists, their
// order, the selected mailing across refills and the menu commands.
#include "schedulefixture.h"

#include "scheduler/adoutils.h"
#include "scheduler/schedulecontroller.h"

#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh home from HomeTest and a fresh database from SetUp, with a controller
// built over both.
class ControllerTest : public HomeTest
{
  protected:
    void SetUp() override { ScheduleFixture::makeDatabase(); }

    // The texts of column c for every row, in the controller's current row order, as
    // scheduleRowTexts gives them for the list.
    QStringList column(int c) const
    {
        QStringList texts;
        for (const ScheduledMailing &m : controller.rows())
            texts << scheduleRowTexts(m).at(c);
        return texts;
    }

    // Selects each row holding mailing number, so with duplicates the last one wins. When none
    // holds it, ASSERT_EQ fails and returns from this helper only, so the calling test goes on.
    void selectMailing(qint32 number)
    {
        for (int r = 0; r < controller.rows().size(); ++r) {
            if (controller.rows()[r].number == number)
                controller.selectRow(r);
        }
        ASSERT_EQ(controller.selectedMailing().value_or(-1), number);
    }

    cADOUtils database;
    RecordingStarter starter;
    // Counts calls of the backup hook, the last callback given to the controller.
    int backups = 0;
    // The callbacks, in order: the database, the starter that records program starts, a fixed
    // clock, the code that ends every send's arguments, and the backup hook.
    ScheduleController controller{{&database, &starter, [] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); },
                                   [] { return QStringLiteral("PVX"); }, [this] { ++backups; }}};
};

} // namespace

TEST_F(ControllerTest, LoadListsTheActiveMailingsByListNameDescendingAndStartsThePoll)
{
    ScheduleFixture::addMailing("Alpha", {{"ScheduledDate", QDate(2026, 12, 24)}, {"ScheduledTime", QTime(14, 5)}});
    ScheduleFixture::addMailing("Zulu");
    ScheduleFixture::addMailing("Mike", {{"Active", false}});
    controller.load();
    // Mike is inactive and not listed; descending by list name puts Zulu before Alpha.
    EXPECT_EQ(column(ColListName), QStringList({"Zulu", "Alpha"}));
    EXPECT_EQ(scheduleRowTexts(controller.rows()[1]),
              QStringList({"", "1", "Alpha", "December 24, 2026", "02:05:00 PM", "False"}));
    EXPECT_EQ(controller.ActiveType(), 1);
    EXPECT_TRUE(controller.timer().isRunning());

    // Clicking the Active column swaps to the inactive mailings, so only Mike shows and activation
    // is offered.
    controller.columnClick(ColActive);
    EXPECT_EQ(column(ColListName), QStringList({"Mike"}));
    EXPECT_EQ(controller.ActiveType(), 0);
    EXPECT_TRUE(controller.activateEnabled());
}

TEST_F(ControllerTest, TextColumnsShareOneToggleAndDateColumnsStartAscending)
{
    for (int i = 0; i < 10; ++i)
        ScheduleFixture::addMailing(QString("List %1").arg(QChar('A' + i)),
                                    {{"ScheduledDate", QDate(2026, 12, 20 - i)}, {"ScheduledTime", QTime(8 + i, 0)}});
    controller.load();

    // The ten mailings were added in order, so their numbers run from 1 to 10.
    controller.columnClick(ColID); // first click: descending, by number
    EXPECT_EQ(column(ColID), QStringList({"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    controller.columnClick(ColListName); // the shared toggle: ascending
    EXPECT_EQ(column(ColListName).first(), "List A");
    // The list keeps its own text order through refills.
    controller.ListViewRefresh();
    EXPECT_EQ(column(ColListName).first(), "List A");

    controller.columnClick(ColDate);
    // List J has the earliest date (day 20 minus 9), so ascending starts with it.
    EXPECT_EQ(column(ColDate).first(), "December 11, 2026");
    EXPECT_EQ(controller.order().field, ScheduleSortField::ScheduledDate);
    EXPECT_FALSE(controller.order().descending);
    controller.columnClick(ColDate);
    EXPECT_EQ(column(ColDate).first(), "December 20, 2026");
    controller.ListViewRefresh(); // refills keep the date order from the database
    EXPECT_EQ(column(ColDate).first(), "December 20, 2026");
    controller.columnClick(ColTime); // another column starts ascending again
    // List A has the earliest time, 8 plus 0 hours.
    EXPECT_EQ(column(ColTime).first(), "08:00:00 AM");
    controller.columnClick(ColDate);
    EXPECT_EQ(column(ColDate).first(), "December 11, 2026");
}

TEST_F(ControllerTest, RefillReselectsExactlyTheRememberedMailing)
{
    const qint32 one = ScheduleFixture::addMailing("Alpha");
    for (int i = 0; i < 11; ++i)
        ScheduleFixture::addMailing("Beta"); // mailing 12 is listed before mailing 1
    controller.load();
    // Mailing one is chosen by its number, not by its row.
    selectMailing(one);
    controller.ListViewRefresh();
    EXPECT_EQ(controller.selectedMailing().value_or(-1), one);
    // The row found again must be the one at selectedRow, not only the remembered number.
    EXPECT_EQ(controller.rows()[controller.selectedRow()].number, one);

    // Once the mailing leaves the list, nothing is selected.
    controller.mnuDeactivate();
    EXPECT_FALSE(controller.selectedMailing().has_value());
    EXPECT_EQ(controller.selectedRow(), -1);
    // Deactivating wrote Active as 0 to the database.
    EXPECT_EQ(ScheduleFixture::column(one, "Active").toInt(), 0);
}

TEST_F(ControllerTest, ActivateDeactivateAndSendNowActOnlyOnTheSelectedMailing)
{
    const qint32 alpha = ScheduleFixture::addMailing("Alpha", {{"Active", false}, {"MailingSent", true}});
    const qint32 beta = ScheduleFixture::addMailing("Beta", {{"Active", false}});
    controller.load();
    controller.columnClick(ColActive);

    {
        ScriptedPrompts prompts; // nothing selected: each says so, and nothing changes
        // One OK answer for each of the two prompts below.
        prompts.button(vbOK).button(vbOK);
        controller.mnuActivate();
        controller.mnuSendNow();
        EXPECT_EQ(prompts.messages(), QStringList(2, "Choose a mailing in the list first."));
    }
    // Neither flag moved: OR of both Active values is still 0.
    EXPECT_EQ(ScheduleFixture::column(alpha, "Active").toInt() | ScheduleFixture::column(beta, "Active").toInt(), 0);
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_TRUE(controller.timer().isRunning());

    selectMailing(alpha);
    controller.mnuSendNow(); // also on an inactive mailing already sent, which stays as it is
    ASSERT_EQ(starter.started.size(), 1);
    EXPECT_EQ(starter.started[0].program, "courlane");
    // A blank, the mailing number, the file path, ErrorLog and the code from the controller's
    // callback, joined by semicolons.
    EXPECT_EQ(starter.started[0].arguments, QString(" ;%1;/system/plenvox.pvf;ErrorLog;PVX").arg(alpha));
    EXPECT_NE(ScheduleFixture::column(alpha, "MailingSent").toInt(), 0);
    EXPECT_EQ(ScheduleFixture::column(alpha, "Active").toInt(), 0);
    EXPECT_TRUE(controller.timer().isRunning());

    controller.mnuActivate();
    EXPECT_NE(ScheduleFixture::column(alpha, "Active").toInt(), 0);
    EXPECT_EQ(ScheduleFixture::column(beta, "Active").toInt(), 0);
    // Alpha is now active, so the inactive list holds only Beta.
    EXPECT_EQ(column(ColListName), QStringList({"Beta"}));
}

TEST_F(ControllerTest, ExitQuestionStopsThePollOnlyWhileItIsOpen)
{
    controller.load();
    bool runningWhileAsked = true;
    WatchedPrompts prompts;
    // Runs while a prompt is shown, noting whether the poll was running at that moment.
    prompts.seen = [&] { runningWhileAsked = controller.timer().isRunning(); };
    prompts.button(vbCancel).button(vbOK);

    // Cancel keeps the program and restarts the poll; OK then stops it for good.
    EXPECT_FALSE(controller.mnuExit_Click());
    EXPECT_FALSE(runningWhileAsked);
    EXPECT_TRUE(controller.timer().isRunning());
    EXPECT_TRUE(controller.mnuExit_Click());
    EXPECT_FALSE(controller.timer().isRunning());
    EXPECT_EQ(prompts.asked().first().text, "All Scheduled Events will be STOPPED !");
    EXPECT_EQ(prompts.asked().first().title, "Exit Horadex!");
}

TEST_F(ControllerTest, AHiddenWindowIsNotReadAndTheOtherCommandsReachTheirPrograms)
{
    controller.load();
    controller.setWindowVisible(false);
    ScheduleFixture::addMailing("Alpha");
    controller.ListViewRefresh();
    // While hidden, a refill reads nothing, so the new mailing is not listed.
    EXPECT_TRUE(controller.rows().isEmpty());
    controller.setWindowVisible(true);
    controller.ListViewRefresh();
    EXPECT_EQ(controller.rows().size(), 1);

    controller.runPlenvox();
    controller.mnuBackup();
    // The backup goes through the hook, not the starter, so only plenvox was started.
    ASSERT_EQ(starter.started.size(), 1);
    EXPECT_EQ(starter.started[0].program, "plenvox");
    EXPECT_EQ(starter.started[0].arguments, "");
    EXPECT_EQ(backups, 1);
}
