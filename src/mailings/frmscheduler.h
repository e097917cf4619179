#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTime>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QLineEdit;

// The rules of the scheduling dialog, callable without a click: it works on
// one mailing's row of MailEvent, the same columns the scheduler program
// polls (date and time of day in the data layer's ISO form).
class ScheduleController
{
  public:
    explicit ScheduleController(qint32 mailEventId);

    QString caption() const;

    // Reads the row; its empty values get their defaults (today, now, not
    // active), stored only by save(). False (after a message) when the
    // mailing is not found; the values then keep theirs.
    bool load(const QDateTime &now);

    QDate date;
    QTime time;
    bool active = false;

    // Send's own check of the mailing: true (after telling why) when Send
    // would refuse it. None: nothing is checked.
    std::function<bool()> refusedBySend;

    // A typed date or time replaces the value when it names one; otherwise
    // it is refused with a message and the value stays. The text shown for
    // the value is no change: it keeps the value's seconds.
    bool takeDate(const QString &typed);
    bool takeTime(const QString &typed);

    // Ok: writes the values and clears MailingSent. False when nothing was
    // written: the mailing is gone, an active schedule names a minute that
    // has passed (the scheduler would never send it) or a mailing that Send
    // would refuse; each is told.
    bool save(const QDateTime &now);

  private:
    qint32 m_id;
};

// The dialog "Schedule Mailing # n": a view over ScheduleController.
class frmScheduler : public QDialog
{
    Q_OBJECT

  public:
    explicit frmScheduler(ScheduleController &controller, QWidget *parent = nullptr);

    // cmdOkCancel: 0 Ok (saves and closes when saved), 1 Cancel.
    void cmdOkCancel_Click(int index);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // The calendar under the date box, on the date typed there.
    void showCalendar();
    // A text that names a value is shown in the dialog's own form.
    void tidyDate();
    void tidyTime();
    // Up and Down step the date by a day and the time by a minute.
    bool step(QLineEdit *box, int by);

    ScheduleController &m_controller;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_time = nullptr;
    QCheckBox *m_active = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

// Loads the mailing's schedule and shows the dialog modally. refusedBySend:
// Send's check of the mailing, which an active schedule must pass.
void LoadValuesByID(qint32 nMailEventID, std::function<bool()> refusedBySend = {});
