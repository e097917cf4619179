#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTime>

class QCheckBox;
class QDateEdit;
class QTimeEdit;

// The rules of the scheduling dialog, callable without a click: it works on
// one mailing's row of MailEvent, the same columns the scheduler program
// polls (date and time of day in the data layer's ISO form).
class ScheduleController
{
  public:
    explicit ScheduleController(qint32 mailEventId);

    QString caption() const;

    // Reads the row; its empty values get their defaults (today, now, not
    // active, not sent), which are written at once. False (after a message)
    // when the mailing is not found; the values then keep theirs.
    bool load(const QDateTime &now);

    QDate date;
    QTime time;
    bool active = false;

    // Ok: writes the values and clears MailingSent. False when nothing was
    // written: the mailing is gone, or an active schedule names a minute
    // that has passed (the scheduler would never send it); both are told.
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

  private:
    ScheduleController &m_controller;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QCheckBox *m_active = nullptr;
};

// Loads the mailing's schedule and shows the dialog modally.
void LoadValuesByID(qint32 nMailEventID);
