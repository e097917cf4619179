/*
 * Edits a mailing's schedule. ScheduleController holds the date, time and active flag: it loads
 * them from MailingStore, parses typed text and saves them. frmScheduler is the dialog that shows
 * these values in two text boxes and a checkbox. On Ok it gives each box's text to the controller,
 * the date first and then the time, copies the checkbox and closes only when save succeeds.
 * LoadValuesByID seeds the controller with the current moment, loads the stored values over it and
 * shows the dialog through ShowModalWindow.
 */
#include "mailings/frmscheduler.h"

#include "common/stores/mailingstore.h"
#include "mailings/scheduletext.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>

namespace {

// Shown both when loading finds no schedule record and when storing it fails.
const QString NotFound = QStringLiteral("The selected mailing was not found.");

// Drops seconds and milliseconds, so save compares by the minute: 10:15:59 and 10:15:00 count as
// equal.
QTime minuteOf(const QTime &time)
{
    return QTime(time.hour(), time.minute());
}

// A stored value may be a date-time, a date or null: a date-time gives its date part and null
// gives the fallback. timeOf does the same for the time part.
QDate dateOf(const QVariant &value, const QDate &fallback)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.isNull() ? fallback : value.toDate();
}

QTime timeOf(const QVariant &value, const QTime &fallback)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return value.isNull() ? fallback : value.toTime();
}

} // namespace

ScheduleController::ScheduleController(qint32 mailEventId)
    : m_id(mailEventId)
{}

// For example, mailing 42 gives "Schedule Mailing # 42".
QString ScheduleController::caption() const
{
    return QStringLiteral("Schedule Mailing # ") + QString::number(m_id);
}

bool ScheduleController::load(const QDateTime &now)
{
    // An empty optional means there is no record for this id; the user is told, and date, time and
    // active keep their earlier values.
    const std::optional<MailingSchedule> stored = MailingStore().schedule(m_id);
    if (!stored) {
        MsgBox(NotFound);
        return false;
    }
    // Empty values show their defaults; nothing is stored until Ok.
    date = dateOf(stored->ScheduledDate, now.date());
    // The fallback keeps the hour, minute and second of now but drops milliseconds; a null Active
    // below counts as not active.
    time = timeOf(stored->ScheduledTime, QTime(now.time().hour(), now.time().minute(), now.time().second()));
    active = !stored->Active.isNull() && stored->Active.toBool();
    return true;
}

bool ScheduleController::takeDate(const QString &typed)
{
    // Text still equal to the shown form of the current date is accepted without parsing, so date
    // keeps its full value.
    if (typed == scheduleDateText(date))
        return true;
    // A parsed date replaces the old one. On failure the date stays as it was, and the box shows
    // the current date as an example of an accepted form.
    if (const std::optional<QDate> parsed = parseScheduleDate(typed)) {
        date = *parsed;
        return true;
    }
    MsgBox(QStringLiteral("'%1' is not a date.  Please type a date such as %2, or choose one from the calendar.")
               .arg(typed, scheduleDateText(date)),
           vbExclamation);
    return false;
}

bool ScheduleController::takeTime(const QString &typed)
{
    // Same rule as takeDate: untouched text keeps time exactly as it was, with no round trip
    // through the text.
    if (typed == scheduleTimeText(time))
        return true;
    if (const std::optional<QTime> parsed = parseScheduleTime(typed)) {
        time = *parsed;
        return true;
    }
    MsgBox(
        QStringLiteral("'%1' is not a time of day.  Please type a time such as %2.").arg(typed, scheduleTimeText(time)),
        vbExclamation);
    return false;
}

bool ScheduleController::save(const QDateTime &now)
{
    // refusedBySend may be empty. It has a say only when it is set and the schedule is active, and
    // a true answer stops the save with nothing stored.
    if (active && refusedBySend && refusedBySend())
        return false;
    // Only an active schedule has to lie ahead. Both sides are cut to the minute, so the current
    // minute still passes: at 10:15:40, a schedule for 10:15 is accepted.
    if (active && QDateTime(date, minuteOf(time)) < QDateTime(now.date(), minuteOf(now.time()))) {
        MsgBox(QStringLiteral("The date and time chosen have already passed, so the scheduler would never send "
                              "this mailing.  Please choose a later date or time."),
               vbExclamation);
        return false;
    }
    // Milliseconds are dropped before storing, and the fourth field is stored as false. A failed
    // store is reported as the mailing not found.
    if (!MailingStore().setSchedule(m_id, {date, QTime(time.hour(), time.minute(), time.second()), active, false})) {
        MsgBox(NotFound);
        return false;
    }
    return true;
}

frmScheduler::frmScheduler(ScheduleController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    // The same FormNames::Scheduler name is passed to ShowModalWindow in LoadValuesByID.
    setObjectName(QLatin1String(FormNames::Scheduler));
    setWindowTitle(controller.caption());
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("appointment-new")).pixmap(48, 48));
    top->addWidget(picture);
    auto *heading = new QLabel(QStringLiteral("Select a Date and Time to Run this Mailing"), this);
    heading->setObjectName(QStringLiteral("frmAction"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    top->addWidget(heading, 1);
    layout->addLayout(top);

    layout->addWidget(new QLabel(QStringLiteral("Select a Date to run your mailing:"), this));
    // Plain text boxes: what the user types stays as typed until Ok takes
    // it or says why not.
    m_date = new QLineEdit(scheduleDateText(controller.date), this);
    m_date->setObjectName(QStringLiteral("dtDateToSend"));
    m_date->setToolTip(QStringLiteral("Up and Down change the day; F4 opens the calendar."));
    QAction *calendar =
        m_date->addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar")), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("dtDateToSendCalendar"));
    calendar->setToolTip(QStringLiteral("Choose the date from a calendar"));
    connect(calendar, &QAction::triggered, this, &frmScheduler::showCalendar);
    // When editing ends, a date that parses is rewritten in the standard form; text that does not
    // parse stays for Ok to refuse.
    connect(m_date, &QLineEdit::editingFinished, this, &frmScheduler::tidyDate);
    // The filter handles Up, Down, F4 and Alt+Down; see eventFilter.
    m_date->installEventFilter(this);
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("Select a Time to run your mailing:"), this));
    m_time = new QLineEdit(scheduleTimeText(controller.time), this);
    m_time->setObjectName(QStringLiteral("dtTimeToSend"));
    m_time->setToolTip(QStringLiteral("Up and Down change the minute."));
    connect(m_time, &QLineEdit::editingFinished, this, &frmScheduler::tidyTime);
    m_time->installEventFilter(this);
    layout->addWidget(m_time);
    // This system's scheduler is a program of its own, with a window (its
    // notification-area icon only where the desktop has such an area).
    auto *hint = new QLabel(QStringLiteral("Check the box below to activate the scheduled mailing when the Ok button "
                                           "is pushed.  The scheduler, Horadex (the program horadex in the Plenvox "
                                           "folder), lists the scheduled mailings in its window and sends them; it "
                                           "sends only while it runs, so leave it running."),
                            this);
    hint->setObjectName(QStringLiteral("lblDesc_2"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_active = new QCheckBox(QStringLiteral("Activate"), this);
    m_active->setObjectName(QStringLiteral("chkActive"));
    m_active->setChecked(controller.active);
    layout->addWidget(m_active);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Index 0 is Ok and index 1 is Cancel; cmdOkCancel_Click and the object names cmdOkCancel_0
    // and cmdOkCancel_1 both rely on this order.
    const char *const captions[] = {"Ok", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QLatin1String(captions[i]), this);
        button->setObjectName(QStringLiteral("cmdOkCancel_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdOkCancel_Click(i); });
        button->setDefault(i == 0); // Enter in a box is Ok
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The wrapped hint needs the height of its lines at this width.
    constexpr int Width = 380;
    // Takes the larger of the layout's height hint and the height needed at 380 pixels wide, so
    // the wrapped hint is not clipped.
    resize(Width, std::max(sizeHint().height(), heightForWidth(Width)));
}

void frmScheduler::cmdOkCancel_Click(int index)
{
    // Any index other than 0 closes the dialog without storing anything.
    if (index != 0) {
        reject();
        return;
    }
    // The date is taken before the time. The first box refused gets focus with its text selected
    // and the dialog stays open, so after a bad date the time is never taken.
    for (auto [box, take] :
         {std::pair{m_date, &ScheduleController::takeDate}, std::pair{m_time, &ScheduleController::takeTime}}) {
        if (!(m_controller.*take)(box->text())) {
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // The checkbox is copied only after both boxes are accepted. If save refuses, because the send
    // check, a past moment or a missing record stops it, the dialog stays open.
    m_controller.active = m_active->isChecked();
    if (m_controller.save(QDateTime::currentDateTime()))
        accept();
}

void frmScheduler::showCalendar()
{
    // The popup is made on first use and then kept, so its connections are made only once.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("dtDateToSendCalendarPopup"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
            m_date->setText(scheduleDateText(date));
            m_calendar->close();
            m_date->setFocus();
        });
        // A single click also picks a date, because clicked is forwarded to activated.
        connect(m_calendar, &QCalendarWidget::clicked, m_calendar, &QCalendarWidget::activated);
    }
    // Opens on the date in the box when that text parses, otherwise on the controller's date; the
    // popup sits just below the box's bottom-left corner.
    m_calendar->setSelectedDate(parseScheduleDate(m_date->text()).value_or(m_controller.date));
    m_calendar->move(m_date->mapToGlobal(QPoint(0, m_date->height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void frmScheduler::tidyDate()
{
    if (const std::optional<QDate> date = parseScheduleDate(m_date->text()))
        m_date->setText(scheduleDateText(*date));
}

void frmScheduler::tidyTime()
{
    // Unlike tidyDate, text that matches the controller's current time is left as it is.
    if (m_time->text() == scheduleTimeText(m_controller.time))
        return;
    if (const std::optional<QTime> time = parseScheduleTime(m_time->text()))
        m_time->setText(scheduleTimeText(*time));
}

// Up and Down step the date box by days and the time box by minutes; 23:59 plus one minute wraps
// to 00:00 without changing the date. Text that does not parse returns false.
bool frmScheduler::step(QLineEdit *box, int by)
{
    if (box == m_date) {
        const std::optional<QDate> date = parseScheduleDate(box->text());
        if (!date)
            return false;
        box->setText(scheduleDateText(date->addDays(by)));
    } else {
        const std::optional<QTime> time = parseScheduleTime(box->text());
        if (!time)
            return false;
        box->setText(scheduleTimeText(time->addSecs(by * 60)));
    }
    return true;
}

bool frmScheduler::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the two boxes are handled here; every other event goes to the base
    // filter.
    if (event->type() != QEvent::KeyPress || (watched != m_date && watched != m_time))
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *box = static_cast<QLineEdit *>(watched);
    // F4, or Alt+Down, in the date box opens the calendar and uses up the key.
    if (box == m_date &&
        (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return true;
    }
    // Up and Down are used up only when the text parsed; otherwise the box gets the key as usual.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
        return step(box, key->key() == Qt::Key_Up ? 1 : -1);
    return QDialog::eventFilter(watched, event);
}

void LoadValuesByID(qint32 nMailEventID, std::function<bool()> refusedBySend)
{
    ScheduleController controller(nMailEventID);
    controller.refusedBySend = std::move(refusedBySend);
    // Seeds the controller with now, so that values show even when no record loads; a successful
    // load replaces them.
    controller.date = QDate::currentDate();
    controller.time = QTime::currentTime();
    controller.load(QDateTime::currentDateTime());
    // The dialog runs only inside this lambda, answering vbOK when accepted, with value -1 to mark
    // that it has saved already. An Ok with any other value did not come from the dialog, so the
    // loaded values are saved below, and save's checks still apply.
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::Scheduler), controller.caption(), [&] {
        frmScheduler dialog(controller);
        PromptAnswer shown;
        shown.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        shown.value = -1; // saved by the dialog itself
        return shown;
    });
    // A script's Ok saves the values loaded.
    if (answer.button == vbOK && answer.value != -1)
        controller.save(QDateTime::currentDateTime());
}
