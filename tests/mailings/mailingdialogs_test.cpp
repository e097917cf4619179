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
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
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

TEST_F(ConsoleTest, OpeningTheScheduleShowsItsDefaultsAndOkClearsTheSentFlag)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    OpenSystemDatabase().execute("UPDATE MailEvent SET Active = NULL, MailingSent = NULL");
    ScheduleController schedule(id);
    ASSERT_TRUE(schedule.load(Now));
    EXPECT_EQ(schedule.caption(), QString("Schedule Mailing # %1").arg(id));
    EXPECT_EQ(schedule.date, Now.date());
    EXPECT_EQ(schedule.time, Now.time());
    EXPECT_FALSE(schedule.active);
    // Only Ok stores.
    EXPECT_EQ(scheduleRow(id).values, QVariantList({QVariant(), QVariant(), QVariant(), QVariant()}));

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

namespace {

// Types over the whole text of a box, as a user does after Ctrl+A.
void typeOver(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The scheduling dialog of a mailing, loaded and shown as the active window,
// so the focus moves as a user moves it.
struct ScheduleDialog
{
    explicit ScheduleDialog(qint32 id)
        : controller(id)
    {
        EXPECT_TRUE(loaded);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    template <typename T> T *child(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }
    void ok() { QTest::mouseClick(child<QPushButton>("cmdOkCancel_0"), Qt::LeftButton); }

    ScheduleController controller;
    bool loaded = controller.load(QDateTime::currentDateTime()); // before the dialog shows the values
    frmScheduler dialog{controller};
    QLineEdit *date = child<QLineEdit>("dtDateToSend");
    QLineEdit *time = child<QLineEdit>("dtTimeToSend");
};

// Clicks a check box on its box, as a user does.
void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

TEST_F(ConsoleTest, TheSchedulingDialogSavesWhatItShows)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    ScheduleDialog schedule(id);
    const QDate later = QDate::currentDate().addDays(2);
    typeOver(schedule.date, QLocale::c().toString(later, "dddd, MMMM d, yyyy"));
    typeOver(schedule.time, "9:45 AM");
    tick(schedule.child<QCheckBox>("chkActive"));
    schedule.ok();
    EXPECT_EQ(schedule.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scheduleRow(id).values, QVariantList({later, QTime(9, 45), true, false}));
}

// The dialog tells where the scheduled mailings are seen on this system: in
// the scheduler's own window, which sends them while it runs; no taskbar
// icon is named.
TEST_F(ConsoleTest, TheSchedulingDialogSaysWhereScheduledMailingsAreSeen)
{
    ScheduleDialog schedule(addMailing("News", "Customers", "Autumn"));
    auto *hint = schedule.child<QLabel>("lblDesc_2");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(hint->text().contains("Taskbar", Qt::CaseInsensitive)) << hint->text().toStdString();
    EXPECT_FALSE(hint->text().contains("doubleclick", Qt::CaseInsensitive)) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains("horadex")) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains("only while it runs")) << hint->text().toStdString();
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "its lines are cut";
}

// A date or time typed by keys is stored as typed, whatever the box showed
// before (a PM time under a typed AM one), or refused with a message that
// keeps the dialog open and stores nothing.
TEST_F(ConsoleTest, ATypedDateOrTimeIsStoredAsTypedOrRefused)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    struct Case
    {
        const char *date; // typed over the date box; nullptr: left as shown
        const char *time; // typed over the time box; nullptr: left as shown
        QDate storedDate; // invalid: refused
        QTime storedTime;
        const char *shown; // the time box once the focus has left it
        const char *refusal;
    };
    const QDate shownDate(2027, 1, 15);
    const QTime shownTime(21, 30, 15);
    const Case cases[] = {
        {nullptr, "9:28 AM", shownDate, QTime(9, 28), "9:28 AM", nullptr},
        {nullptr, "9:28am", shownDate, QTime(9, 28), "9:28 AM", nullptr},
        {nullptr, "21:05", shownDate, QTime(21, 5), "9:05 PM", nullptr},
        {nullptr, "12:00 AM", shownDate, QTime(0, 0), "12:00 AM", nullptr},
        {nullptr, "12:30 p.m.", shownDate, QTime(12, 30), "12:30 PM", nullptr},
        {nullptr, nullptr, shownDate, shownTime, "9:30 PM", nullptr}, // untouched: kept to the second
        {"Monday, March 1, 2027", nullptr, QDate(2027, 3, 1), shownTime, nullptr, nullptr},
        {"March 1, 2027", nullptr, QDate(2027, 3, 1), shownTime, nullptr, nullptr},
        {"3/1/2027", "9:28 AM", QDate(2027, 3, 1), QTime(9, 28), nullptr, nullptr},
        {"2027-03-01", nullptr, QDate(2027, 3, 1), shownTime, nullptr, nullptr},
        {nullptr, "9:28 A", {}, {}, "9:28 A", "'9:28 A' is not a time of day."},
        {nullptr, "25:10", {}, {}, nullptr, "'25:10' is not a time of day."},
        {nullptr, "13:10 PM", {}, {}, nullptr, "'13:10 PM' is not a time of day."},
        {"Monday, February 29, 2027", nullptr, {}, {}, nullptr, "'Monday, February 29, 2027' is not a date."},
        {"Tuesday, March 1, 2027", nullptr, {}, {}, nullptr, "'Tuesday, March 1, 2027' is not a date."},
        {"Sunday, December 13, 0000", nullptr, {}, {}, nullptr, "'Sunday, December 13, 0000' is not a date."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date ? c.date : "-") + " / " + (c.time ? c.time : "-"));
        OpenSystemDatabase().execute("UPDATE MailEvent SET ScheduledDate = ?, ScheduledTime = ?, Active = 0",
                                     {shownDate, shownTime});
        const QVariantList before = scheduleRow(id).values;
        ScheduleDialog schedule(id);
        QLineEdit *date = schedule.date;
        QLineEdit *time = schedule.time;
        EXPECT_EQ(date->text(), "Friday, January 15, 2027");
        EXPECT_EQ(time->text(), "9:30 PM");
        if (c.date)
            typeOver(date, c.date);
        if (c.time)
            typeOver(time, c.time);
        tick(schedule.child<QCheckBox>("chkActive")); // the focus leaves the boxes
        if (c.shown) {
            EXPECT_EQ(time->text(), c.shown);
        }
        if (c.refusal)
            prompts.button(vbOK);
        schedule.ok();
        if (c.refusal) {
            EXPECT_TRUE(prompts.messages().constLast().startsWith(c.refusal))
                << prompts.messages().constLast().toStdString();
            EXPECT_TRUE(schedule.dialog.isVisible());
            EXPECT_EQ(scheduleRow(id).values, before);
            continue;
        }
        EXPECT_EQ(schedule.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(scheduleRow(id).values, QVariantList({c.storedDate, c.storedTime, true, false}));
    }
}

// The calendar and the arrow keys choose from the keyboard alone.
TEST_F(ConsoleTest, TheSchedulingDialogsDateAndTimeStepByKeysAndTheCalendar)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    OpenSystemDatabase().execute("UPDATE MailEvent SET ScheduledDate = ?, ScheduledTime = ?",
                                 {QDate(2027, 1, 31), QTime(23, 59)});
    ScheduleDialog schedule(id);
    QLineEdit *date = schedule.date;
    QLineEdit *time = schedule.time;
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Up);
    EXPECT_EQ(time->text(), "12:00 AM");
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->text(), "Monday, February 1, 2027");
    QTest::keyClick(date, Qt::Key_F4);
    auto *calendar = schedule.dialog.findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar && calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 2, 1));
    QWidget *days = calendar->findChild<QAbstractItemView *>();
    ASSERT_TRUE(days);
    QTest::keyClick(days, Qt::Key_Down); // a week on
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(date->text(), "Monday, February 8, 2027");
    schedule.ok();
    EXPECT_EQ(scheduleRow(id).values, QVariantList({QDate(2027, 2, 8), QTime(0, 0), false, false}));
}

// Whatever leaves the dialog without a stored Ok stores nothing: Cancel, the
// Escape key, the close box and an Ok that is refused.
TEST_F(ConsoleTest, TheSchedulingDialogStoresNothingUnlessOkSucceeds)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    OpenSystemDatabase().execute("UPDATE MailEvent SET ScheduledDate = NULL, ScheduledTime = NULL, Active = NULL");
    const QVariantList unset = scheduleRow(id).values;
    load();
    console->SelectOutlineRow(3);
    const std::function<void(QWidget *, ScriptedPrompts &)> leavings[] = {
        [](QWidget *window, ScriptedPrompts &) {
            auto *cancel = window->findChild<QPushButton *>("cmdOkCancel_1");
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Space);
        },
        [](QWidget *window, ScriptedPrompts &) { QTest::keyClick(window, Qt::Key_Escape); },
        [](QWidget *window, ScriptedPrompts &) { window->close(); },
        [](QWidget *window, ScriptedPrompts &answers) {
            auto *time = window->findChild<QLineEdit *>("dtTimeToSend");
            typeOver(time, "25:10");
            answers.button(vbOK);
            QTest::keyClick(time, Qt::Key_Return);
            EXPECT_TRUE(answers.messages().constLast().startsWith("'25:10' is not a time of day."));
            EXPECT_TRUE(window->isVisible());
            window->close();
        },
    };
    for (const auto &leave : leavings) {
        WindowRunner runner;
        runner.act = [&](QWidget *window) {
            ASSERT_TRUE(window);
            leave(window, runner);
        };
        console->cmdScheduler_Click();
        EXPECT_EQ(runner.windows, QStringList{"frmScheduler"});
        EXPECT_EQ(scheduleRow(id).values, unset);
    }
}

// An active schedule is a send to come: Send's refusal of the mailing, in
// Send's words, keeps the dialog open; an inactive one is stored.
TEST_F(ConsoleTest, SchedulingAMailingThatSendWouldRefuseIsRefusedInSendsWords)
{
    const qint32 id = addMailing("News", "Customers", "Autumn");
    OpenSystemDatabase().execute("UPDATE MailEvent SET ScheduledDate = ?, Active = 0", {QDate(2027, 1, 15)});
    load();
    OpenSystemDatabase().execute("DELETE FROM List WHERE ListName = 'Customers'");
    console->SelectOutlineRow(3);
    prompts.button(vbOK);
    console->cmdSSSendPlenvox_Click();
    const QString sendRefusal = prompts.messages().constLast();
    ASSERT_TRUE(sendRefusal.startsWith("This mailing cannot be sent.  The 'Customers' mailing list has been deleted"));

    WindowRunner runner;
    runner.act = [&](QWidget *window) {
        ASSERT_TRUE(window);
        tick(window->findChild<QCheckBox *>("chkActive"));
        runner.button(vbOK);
        QTest::mouseClick(window->findChild<QPushButton *>("cmdOkCancel_0"), Qt::LeftButton);
        EXPECT_EQ(runner.messages().constLast(), sendRefusal);
        EXPECT_TRUE(window->isVisible());
        tick(window->findChild<QCheckBox *>("chkActive"));
        QTest::mouseClick(window->findChild<QPushButton *>("cmdOkCancel_0"), Qt::LeftButton);
    };
    console->cmdScheduler_Click();
    EXPECT_EQ(runner.windows, QStringList{"frmScheduler"});
    EXPECT_EQ(runner.messages(), QStringList{sendRefusal});
    EXPECT_EQ(scheduleRow(id).values.at(2), QVariant(false)) << "stored inactive";
}

TEST_F(ConsoleTest, TheResendWarningSendsOnlyOnSendAgain)
{
    addMailing("News", "Customers", "Autumn", "Weekly", "Dec-5-2026", 4);
    load();
    WindowRunner runner;
    // The window opens on Cancel, its default button; each button has its
    // Alt-letter.
    struct Case
    {
        const char *how;
        Qt::Key key; // with Alt when alt; none: the close box
        bool alt;
        bool sends;
    } cases[] = {{"Alt+S", Qt::Key_S, true, true},
                 {"Alt+C", Qt::Key_C, true, false},
                 {"Enter", Qt::Key_Return, false, false},
                 {"Escape", Qt::Key_Escape, false, false},
                 {"close box", Qt::Key_unknown, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        host.sendWindows.clear();
        runner.act = [&c](QWidget *dialog) {
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->findChild<QLineEdit *>("txtDate")->text(), "Dec-5-2026");
            EXPECT_EQ(dialog->findChild<QLineEdit *>("txtTotal")->text(), "4");
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton *>("cmdCancel"));
            if (c.key == Qt::Key_unknown)
                dialog->close();
            else
                QTest::keyClick(dialog->windowHandle(), c.key, c.alt ? Qt::AltModifier : Qt::NoModifier);
        };
        console->SendPlenvoxIfPossible(3);
        EXPECT_EQ(host.sendWindows.size(), c.sends ? 1 : 0);
    }
    EXPECT_EQ(runner.windows, QStringList(5, "frmSendAgainWarning"));
}

TEST_F(ConsoleTest, TheResendWarningsDeliveryOptionsButtonKeepsItWaiting)
{
    RecordingWizard wizard;
    frmSendAgainWarning dialog({"News", "Autumn", "Customers", "Weekly", "Dec-5-2026", "4"}, wizard);
    EXPECT_TRUE(dialog.findChild<QLabel *>("Label1")->text().startsWith("If you send this mailing again"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdShowDO"), Qt::LeftButton);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard.openings.size() == 2; }));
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
