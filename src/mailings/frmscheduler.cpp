#include "mailings/frmscheduler.h"

#include "common/stores/mailingstore.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString NotFound = QStringLiteral("The selected mailing was not found.");

QTime minuteOf(const QTime &time)
{
    return QTime(time.hour(), time.minute());
}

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

QString ScheduleController::caption() const
{
    return QStringLiteral("Schedule Mailing # ") + QString::number(m_id);
}

bool ScheduleController::load(const QDateTime &now)
{
    MailingStore mailings;
    std::optional<MailingSchedule> stored = mailings.schedule(m_id);
    if (!stored) {
        MsgBox(NotFound);
        return false;
    }
    // Empty values take their defaults, written as the dialog opens.
    MailingSchedule filled{
        dateOf(stored->ScheduledDate, now.date()),
        timeOf(stored->ScheduledTime, QTime(now.time().hour(), now.time().minute(), now.time().second())),
        stored->Active.isNull() ? QVariant(false) : stored->Active,
        stored->MailingSent.isNull() ? QVariant(false) : stored->MailingSent};
    mailings.setSchedule(m_id, filled);
    date = filled.ScheduledDate.toDate();
    time = filled.ScheduledTime.toTime();
    active = filled.Active.toBool();
    return true;
}

bool ScheduleController::save(const QDateTime &now)
{
    if (active && QDateTime(date, minuteOf(time)) < QDateTime(now.date(), minuteOf(now.time()))) {
        MsgBox(QStringLiteral("The date and time chosen have already passed, so the scheduler would never send "
                              "this mailing.  Please choose a later date or time."),
               vbExclamation);
        return false;
    }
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
    m_date = new QDateEdit(controller.date, this);
    m_date->setObjectName(QStringLiteral("dtDateToSend"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dddd, MMMM d, yyyy"));
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("Select a Time to run your mailing:"), this));
    m_time = new QTimeEdit(controller.time, this);
    m_time->setObjectName(QStringLiteral("dtTimeToSend"));
    m_time->setDisplayFormat(QStringLiteral("h:mm AP"));
    layout->addWidget(m_time);
    auto *hint = new QLabel(QStringLiteral("Check the box below to activate the scheduled mailing when the Ok button "
                                           "is pushed.  You can view a list of scheduled mailings by doubleclicking "
                                           "the Plenvox Scheduler Icon in the Taskbar."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_active = new QCheckBox(QStringLiteral("Activate"), this);
    m_active->setObjectName(QStringLiteral("chkActive"));
    m_active->setChecked(controller.active);
    layout->addWidget(m_active);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const char *const captions[] = {"Ok", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QLatin1String(captions[i]), this);
        button->setObjectName(QStringLiteral("cmdOkCancel_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdOkCancel_Click(i); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    resize(380, sizeHint().height());
}

void frmScheduler::cmdOkCancel_Click(int index)
{
    if (index != 0) {
        reject();
        return;
    }
    m_controller.date = m_date->date();
    m_controller.time = m_time->time();
    m_controller.active = m_active->isChecked();
    if (m_controller.save(QDateTime::currentDateTime()))
        accept();
}

void LoadValuesByID(qint32 nMailEventID)
{
    ScheduleController controller(nMailEventID);
    controller.date = QDate::currentDate();
    controller.time = QTime::currentTime();
    controller.load(QDateTime::currentDateTime());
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
