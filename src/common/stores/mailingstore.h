#pragma once

#include "common/stores/errortablestore.h"
#include "common/stores/systemstore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// How a mailing's last send went, by the one rule that both the console and
// the scheduler show it by: Failed when an attempt failed and no message was
// accepted since (the total mailed is still the one recorded with the
// failure), else Sent when there is a date sent, else None.
enum class LastSend { None, Sent, Failed };
LastSend lastSendOf(const QString &dateSent, qint32 totalMailed, const FailedAttempt &lastFailedAttempt);

// A mailing: one row of table MailEvent, joining a group, a list, a message
// and a set of delivery options.
struct Mailing
{
    qint32 MailEventName = 0; // the mailing's number
    QString PlenvoxName;      // its group
    QString ListName;
    QString MessageName;
    QString Profile; // its delivery options
    qint32 SentCount = 0;
    QString DateSent; // empty until it has been sent
    // The last failed attempt to send it (error table); invalid when none.
    FailedAttempt lastFailedAttempt;

    LastSend lastSend() const { return lastSendOf(DateSent, SentCount, lastFailedAttempt); }
};

// When a mailing is to be sent by the scheduler: a date, a time of day and
// whether the schedule is switched on; MailingSent is set once it is done.
struct MailingSchedule
{
    QVariant ScheduledDate; // Null, or a QDate
    QVariant ScheduledTime; // Null, or a QTime
    QVariant Active;        // Null, or a bool
    QVariant MailingSent;   // Null, or a bool
};

// A mailing as the scheduler lists it.
struct ScheduledMailing
{
    qint32 number = 0;      // MailEventName
    QString listName;       // ListName
    QVariant scheduledDate; // Null, QDate or (a date with a time of day) QDateTime
    QVariant scheduledTime; // Null, QTime or QDateTime
    bool active = false;
    LastSend lastSend = LastSend::None;
};

// One run of a mailing as every program that sends records it.
struct MailingRun
{
    // The run's identity: a run that has one is added to its mailing's row
    // once.
    QString id;
    qint32 sent = 0;   // addresses the server accepted
    qint32 failed = 0; // addresses refused or not sendable
    QString dateSent;  // the date-sent text, written when sent > 0
    // A run that failed is also a failed attempt: why, when, and the program
    // that sent it (the error row's source).
    bool failedAttempt = false;
    QString reason;
    QDateTime when;
    QString program;
};

// The columns the scheduler's queries may be ordered by.
enum class ScheduleSortField { ListName, MailEventName, ScheduledDate, ScheduledTime };

struct ScheduleOrder
{
    ScheduleSortField field = ScheduleSortField::ListName;
    bool descending = true;
};

// The mailings: the rows of table MailEvent.
class MailingStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The mailing of that number; nothing when there is none. A row whose
    // values cannot be read (a Null name) raises 94.
    std::optional<Mailing> find(qint32 mailEventName);
    // Adds a mailing of the group, list, message and delivery options named;
    // the table gives its number, which is returned.
    qint32 add(const Mailing &mailing);
    bool exists(qint32 mailEventName);
    // Every mailing in the console's order: by group, list, message and the
    // moment it was sent (the unsent first), whichever form its date text has.
    QList<Mailing> all();
    // Deletes one mailing; false when it was gone already.
    bool remove(qint32 mailEventName);
    // Deletes every mailing of the group.
    void removeGroup(const QString &groupName);

    // Adds the results of a run to the mailing's row, however the run ended:
    // the accepted and refused counts are added to the stored ones (a count
    // that is Null counts as 0), and the date sent is replaced when the
    // server accepted something, so a run that reached nobody keeps the date
    // of the last send. One statement, so senders finishing at once each add
    // their own counts.
    void addResults(qint32 mailEventName, qint32 sent, qint32 failed, const QString &dateSent);
    // Adds a run's results and, for a failed run, its failed attempt with the
    // total mailed, in one transaction with the run's identity: a send of the
    // same mailing by another program cannot come between them and make a
    // later good send read as failed, and a run is never added twice. The
    // record is on the disk when it returns. False when the run had been
    // recorded before (nothing changes).
    bool recordRun(qint32 mailEventName, const MailingRun &run);

    // The schedule of a mailing; nothing when there is none.
    std::optional<MailingSchedule> schedule(qint32 mailEventName);
    // Writes the schedule; false when the mailing is gone.
    bool setSchedule(qint32 mailEventName, const MailingSchedule &schedule);

    // The scheduler's side. The active (or inactive) mailings in the given order.
    QList<ScheduledMailing> scheduled(bool active, ScheduleOrder order);
    // The active, unsent mailings scheduled for the day (a date without a
    // time of day), in the given order.
    QList<ScheduledMailing> dueOn(const QDate &day, ScheduleOrder order);
    // Marks an active, unsent mailing as launched (MailingSent); the date
    // sent is the sender's to write. True only when this call changed the
    // mailing's row: false when it is missing or already marked, so two
    // callers never both win the same row.
    bool markScheduledSent(qint32 mailEventName);
    // Makes a mailing active or inactive.
    void setActive(qint32 mailEventName, bool active);

    // The scheduler's statements as its error rows quote them.
    static QString scheduledText(bool active);
    static QString dueText(const QDate &day);
    // The mark-sent statement followed by the mailing's number between apostrophes.
    static QString markSentText(qint32 mailEventName);
    static QString setActiveText(qint32 mailEventName, bool active);
};
