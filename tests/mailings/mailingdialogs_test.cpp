// The console's dialogs: scheduling a mailing (the rows the scheduler program
// polls), the resend warning, the two menu windows and deleting a set of
// delivery options.
#include "consolefixture.h"

#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/systemstore.h"
#include "mailings/frmscheduler.h"
#include "mailings/frmsendagainwarning.h"
#include "mailings/deliveryoptionscommands.h"
#include "mailings/optionsmenuwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(21, 30, 15));

DbRow scheduleRow(qint32 id)
{
    return OpenSystemDatabase().firstRow(
        "SELECT ScheduledDate, ScheduledTime, Active, MailingSent FROM MailEvent WHERE MailEventName = ?", {id});
}

// Runs the windows shown through the seam, doing `act` on the modal window
// once it is up.
class WindowRunner : public ScriptedPrompts
{
  public:
    std::function<void(QWidget *)> act;
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind != PromptKind::Window)
            return ScriptedPrompts::answer(request);
        windows << request.text;
        QTimer::singleShot(0, [this] { act(QApplication::activeModalWidget()); });
        return request.showWindow();
    }
    QStringList windows;
};

} // namespace

TEST_F(ConsoleTest, OpeningTheScheduleWritesItsDefaultsAndOkClearsTheSentFlag)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    OpenSystemDatabase().execute("UPDATE MailEvent SET Active = NULL, MailingSent = NULL");
    ScheduleController schedule(id);
    ASSERT_TRUE(schedule.load(Now));
    EXPECT_EQ(schedule.caption(), QString("Schedule Mailing # %1").arg(id));
    // Written at once, even when the user then cancels.
    EXPECT_EQ(scheduleRow(id).values, QVariantList({QDate(2026, 12, 12), QTime(21, 30, 15), false, false}));
    EXPECT_FALSE(schedule.active);

    OpenSystemDatabase().execute("UPDATE MailEvent SET MailingSent = -1");
    schedule.date = QDate(2026, 12, 24);
    schedule.time = QTime(8, 15);
    schedule.active = true;
    ASSERT_TRUE(schedule.save(Now));
    EXPECT_EQ(scheduleRow(id).values, QVariantList({QDate(2026, 12, 24), QTime(8, 15), true, false}));
    // The scheduler program finds it on its day.
    const QList<ScheduledMailing> due = MailingStore().dueOn(QDate(2026, 12, 24), {});
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].number, id);

    // A stored schedule is shown as it stands.
    ScheduleController again(id);
    ASSERT_TRUE(again.load(Now));
    EXPECT_EQ(again.date, QDate(2026, 12, 24));
    EXPECT_EQ(again.time, QTime(8, 15));
    EXPECT_TRUE(again.active);
}

TEST_F(ConsoleTest, ASchedulePastItsMinuteOrOfAMailingGoneIsNotStored)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    ScheduleController schedule(id);
    ASSERT_TRUE(schedule.load(Now));
    const QVariantList opened = scheduleRow(id).values;
    struct Case
    {
        QTime time;
        bool active;
        bool stored;
    } cases[] = {
        {QTime(21, 29), true, false}, // a minute already past
        {QTime(21, 30), true, true},  // the current minute still runs
        {QTime(20, 0), false, true},  // inactive: nothing will run
    };
    for (const Case &c : cases) {
        OpenSystemDatabase().execute("UPDATE MailEvent SET ScheduledDate = ?, ScheduledTime = ?, Active = ?",
                                     opened.mid(0, 3));
        schedule.date = Now.date();
        schedule.time = c.time;
        schedule.active = c.active;
        if (!c.stored)
            prompts.button(vbOK);
        EXPECT_EQ(schedule.save(Now), c.stored) << c.time.toString().toStdString();
        EXPECT_EQ(scheduleRow(id).values.at(1) == QVariant(c.time), c.stored);
    }
    EXPECT_TRUE(prompts.messages().constLast().startsWith("The date and time chosen have already passed"));

    MailingStore().remove(id);
    prompts.button(vbOK).button(vbOK);
    EXPECT_FALSE(schedule.save(Now));
    EXPECT_FALSE(ScheduleController(id).load(Now));
    EXPECT_EQ(prompts.messages().mid(prompts.messages().size() - 2),
              QStringList({"The selected mailing was not found.", "The selected mailing was not found."}));
}

TEST_F(ConsoleTest, TheScheduleButtonOpensTheDialogOnlyForAMailingRow)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    load();
    console->cmdScheduler_Click(); // nothing selected: nothing happens
    EXPECT_TRUE(prompts.asked().isEmpty());
    console->grdFlex_Click(2);
    prompts.button(vbOK);
    console->cmdScheduler_Click();
    EXPECT_EQ(prompts.messages().constLast(), "Cannot send the mailing.  Please select a mail message first.");

    console->grdFlex_Click(3);
    prompts.button(vbCancel);
    console->cmdScheduler_Click();
    EXPECT_EQ(prompts.asked().constLast().text, "frmScheduler");
    EXPECT_EQ(prompts.asked().constLast().title, QString("Schedule Mailing # %1").arg(id));
}

TEST_F(ConsoleTest, TheSchedulingDialogSavesWhatItShows)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    ScheduleController schedule(id);
    ASSERT_TRUE(schedule.load(QDateTime::currentDateTime()));
    frmScheduler dialog(schedule);
    dialog.findChild<QDateEdit *>("dtDateToSend")->setDate(QDate::currentDate().addDays(2));
    dialog.findChild<QTimeEdit *>("dtTimeToSend")->setTime(QTime(9, 45));
    dialog.findChild<QCheckBox *>("chkActive")->setChecked(true);
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdOkCancel_0"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scheduleRow(id).values, QVariantList({QDate::currentDate().addDays(2), QTime(9, 45), true, false}));
}

TEST_F(ConsoleTest, TheResendWarningSendsOnlyOnSendAgain)
{
    addMailing("News", "Customers", "Autumn", "Weekly", "Dec-5-2026", 4);
    load();
    WindowRunner runner;
    struct Case
    {
        const char *button; // nothing: the close box
        bool sends;
    } cases[] = {{"cmdOK", true}, {"cmdCancel", false}, {nullptr, false}};
    for (const Case &c : cases) {
        host.sendWindows.clear();
        runner.act = [&c](QWidget *dialog) {
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->findChild<QLineEdit *>("txtDate")->text(), "Dec-5-2026");
            EXPECT_EQ(dialog->findChild<QLineEdit *>("txtTotal")->text(), "4");
            if (c.button)
                QTest::mouseClick(dialog->findChild<QPushButton *>(c.button), Qt::LeftButton);
            else
                dialog->close();
        };
        console->SendPlenvoxIfPossible(3);
        EXPECT_EQ(host.sendWindows.size(), c.sends ? 1 : 0) << (c.button ? c.button : "close box");
    }
    EXPECT_EQ(runner.windows, QStringList(3, "frmSendAgainWarning"));
}

TEST_F(ConsoleTest, TheResendWarningsDeliveryOptionsButtonKeepsItWaiting)
{
    RecordingWizard wizard;
    frmSendAgainWarning dialog({"News", "Autumn", "Customers", "Weekly", "Dec-5-2026", "4"}, wizard);
    EXPECT_TRUE(dialog.findChild<QLabel *>("Label1")->text().startsWith("If you send this mailing again"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdShowDO"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdShowDO"), Qt::LeftButton);
    EXPECT_EQ(wizard.openings, QStringList(2, "edit Weekly 5"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ConsoleTest, MenuWindowsRunTheirChoicesFromButtonsAndLabels)
{
    QStringList ran;
    const auto choice = [&ran](const QString &what) { return [&ran, what] { ran << what; }; };
    OptionsMenuWindow window("frmPlenvoxGroupOptions", "Plenvox Groups",
                             {{{"Create a New Group", "folder-new", choice("new")},
                               {"Edit a Group Description", "document-edit", choice("edit")},
                               {"Delete a Group", "edit-delete", choice("delete")}}});
    window.show();
    QTest::mouseClick(window.findChild<QToolButton *>("cmdSelect_2"), Qt::LeftButton);
    QTest::mouseClick(window.lblSelect(1), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList({"delete", "edit"}));
    window.hoverLabel(0);
    EXPECT_TRUE(window.lblSelect(0)->styleSheet().contains("rgb(0, 0, 192)"));
    EXPECT_FALSE(window.lblSelect(1)->styleSheet().contains("rgb(0, 0, 192)"));
    EXPECT_EQ(window.findChild<QPushButton *>("cmdClose")->toolTip(), "Close this screen");
}

TEST_F(ConsoleTest, DeletingASetOfDeliveryOptionsThatIsGoneIsTold)
{
    prompts.button(vbOK);
    DeleteDeliveryOptions("Monthly");
    EXPECT_EQ(prompts.messages(), QStringList({"This set of delivery options does not exist."}));
    DeleteDeliveryOptions("weekly");
    EXPECT_FALSE(DeliveryOptionsStore().exists("Weekly"));
    EXPECT_TRUE(DeliveryOptionsStore().exists("Default Delivery Options"));
}
