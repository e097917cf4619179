/*
 * Reads and changes the mailings in table MailEvent, and judges whether each one's last send went
 * out or failed. That judgement, made by lastSendOf, compares a mailing's date sent and total
 * mailed with the last failed attempt ErrorTableStore recorded for it. recordRun adds a sending
 * program's counts once per run id inside a durable transaction, and records any failed attempt
 * after the total has been raised. The statement texts are shared between the query methods and
 * the ...Text methods, which return them with their parameter values appended.
 */
#include "common/stores/mailingstore.h"

#include "common/stores/errortablestore.h"
#include "common/stringfunctions.h"
#include "platform/conversions.h"

#include <QLocale>

#include <algorithm>

namespace {

// readMailings reads these columns by position, so their order must stay as it is; MailingSent, at
// position 5, is not read.
const QString MailingColumns = QStringLiteral("SELECT MailEventName, ListName, ScheduledDate, ScheduledTime, Active, "
                                              "MailingSent, DateSent, SentCount FROM MailEvent");
// Only an active mailing that has not been sent is changed, so when two callers race only one of
// them sees a changed row; -1 is the stored true.
const QString MarkSentSql = QStringLiteral(
    "UPDATE MailEvent SET MailingSent = -1 WHERE MailEventName = ?1 AND MailingSent = 0 AND Active <> 0");
const QString DueCondition = QStringLiteral(" WHERE Active <> 0 AND MailingSent = 0 AND ScheduledDate = ?1");
// RunID compares without regard to case, so two run ids that differ only in case count as one run.
const QString RecordedRunsTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS RecordedRuns (RunID TEXT(100) COLLATE NOCASE NOT NULL CONSTRAINT RunID "
                   "PRIMARY KEY)");
const QString SetActiveSql = QStringLiteral("UPDATE MailEvent SET Active = ?1 WHERE MailEventName = ?2");

// The order clause: the column comes from a fixed set, never from outside.
QString orderClause(ScheduleOrder order)
{
    // Indexed by the order's field: for field value 2, descending, the clause is " ORDER BY
    // ScheduledDate DESC, MailEventName", with the mailing number breaking ties.
    static const char *const columns[] = {"ListName", "MailEventName", "ScheduledDate", "ScheduledTime"};
    return QStringLiteral(" ORDER BY ") + QLatin1String(columns[int(order.field)]) +
           (order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + QStringLiteral(", MailEventName");
}

QList<ScheduledMailing> readMailings(Database &db, const QString &sql, const QVariantList &params)
{
    // The failed attempts are loaded once for the whole read; a mailing that has none gets the
    // default, invalid FailedAttempt from QHash::value, which lastSendOf treats as no attempt.
    const QHash<qint32, FailedAttempt> failedAttempts = ErrorTableStore(db).lastFailedAttempts();
    QList<ScheduledMailing> mailings;
    Recordset rs = db.openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        ScheduledMailing m;
        m.number = rs.value(0).toInt();
        m.listName = rs.value(1).toString();
        m.scheduledDate = rs.value(2);
        m.scheduledTime = rs.value(3);
        m.active = rs.value(4).toBool();
        m.lastSend =
            lastSendOf(NullToString(rs.value(6)), qint32(NullToLong(rs.value(7))), failedAttempts.value(m.number));
        mailings.append(m);
    }
    return mailings;
}

// The moment a date-sent text stands for. The scheduler writes the medium
// date of its launch ("13-Dec-26"), the senders the start of their send
// ("Dec 13 2026  12:02 AM"); an empty or unreadable text stands for none.
QDateTime dateSentMoment(const QString &text)
{
    const QLocale c = QLocale::c();
    // The senders' form is tried first, in the C locale so that month abbreviations are read in
    // English whatever the system language; the format has two spaces before the hour.
    const QDateTime sent = c.toDateTime(text, QStringLiteral("MMM dd yyyy  hh:mm AP"));
    if (sent.isValid())
        return sent;
    // Qt reads a two-digit year as 19yy, so "13-Dec-26" gives 1926, which is below 1930 and
    // becomes 2026, while "13-Dec-45" stays 1945.
    QDate launched = c.toDate(text, QStringLiteral("dd-MMM-yy"));
    // A two-digit year stands for one of 1930-2029.
    if (launched.isValid() && launched.year() < 1930)
        launched = launched.addYears(100);
    return launched.isValid() ? launched.startOfDay() : QDateTime();
}

} // namespace

// For example, if an attempt fails with the total at 120, the result stays Failed while the total
// is 120, even when a date sent is stored; once an accepted send raises the total to 150, the date
// test below decides.
LastSend lastSendOf(const QString &dateSent, qint32 totalMailed, const FailedAttempt &lastFailedAttempt)
{
    // Every send the server accepts raises the total, to the minute's
    // second and whichever program sent it: the total orders the two.
    if (lastFailedAttempt.isValid() && totalMailed == lastFailedAttempt.totalMailed)
        return LastSend::Failed;
    return dateSent.isEmpty() ? LastSend::None : LastSend::Sent;
}

namespace {

// Orders the mailings of one message of a list by the date they were sent,
// the unsent first; the text of the dates comes in two forms.
void sortByDateSent(QList<Mailing> &mailings)
{
    const auto sameMessage = [](const Mailing &a, const Mailing &b) {
        return a.PlenvoxName == b.PlenvoxName && a.ListName == b.ListName && a.MessageName == b.MessageName;
    };
    const auto earlier = [](const Mailing &a, const Mailing &b) {
        const QDateTime x = dateSentMoment(a.DateSent);
        const QDateTime y = dateSentMoment(b.DateSent);
        // A mailing with no readable date sorts before one with a date; two dates are compared as
        // moments because their texts come in two forms that do not sort as text.
        return x.isValid() != y.isValid() ? !x.isValid() : x < y;
    };
    // find_if_not finds each run of equal group, list and message, which relies on the list
    // arriving ordered by those three, as all orders it.
    for (auto first = mailings.begin(); first != mailings.end();) {
        const auto end =
            std::find_if_not(first, mailings.end(), [&](const Mailing &m) { return sameMessage(m, *first); });
        // A stable sort keeps mailings with equal dates, or with none, in their incoming
        // mailing-number order.
        std::stable_sort(first, end, earlier);
        first = end;
    }
}

QString activeCondition(bool active)
{
    return active ? QStringLiteral(" WHERE Active <> 0") : QStringLiteral(" WHERE Active = 0");
}

} // namespace

std::optional<Mailing> MailingStore::find(qint32 mailEventName)
{
    Recordset row =
        db().openRecordset(QStringLiteral("SELECT * FROM [MailEvent] WHERE [MailEventName] = ?"), {mailEventName});
    if (row.eof())
        return std::nullopt;
    Mailing mailing;
    mailing.MailEventName = CLng(row.value(QStringLiteral("MailEventName")));
    mailing.SentCount = CLng(row.value(QStringLiteral("SentCount")));
    mailing.PlenvoxName = CStr(row.value(QStringLiteral("PlenvoxName")));
    mailing.ListName = CStr(row.value(QStringLiteral("ListName")));
    mailing.MessageName = CStr(row.value(QStringLiteral("MessageName")));
    mailing.Profile = CStr(row.value(QStringLiteral("Profile")));
    mailing.DateSent = NullToString(row.value(QStringLiteral("DateSent")));
    // The failed attempts of every mailing are read in order to take this one's.
    mailing.lastFailedAttempt = ErrorTableStore(db()).lastFailedAttempts().value(mailing.MailEventName);
    return mailing;
}

bool MailingStore::exists(qint32 mailEventName)
{
    return db()
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [MailEvent] WHERE [MailEventName] = ?)"), {mailEventName})
        .toBool();
}

QList<Mailing> MailingStore::all()
{
    QList<Mailing> mailings;
    Recordset rows = db().openRecordset(QStringLiteral(
        "SELECT [MailEventName], [PlenvoxName], [ListName], [MessageName], [Profile], [SentCount], "
        "[DateSent] FROM [MailEvent] ORDER BY [PlenvoxName], [ListName], [MessageName], [MailEventName]"));
    for (; !rows.eof(); rows.moveNext()) {
        Mailing m;
        m.MailEventName = rows.value(0).toInt();
        m.PlenvoxName = NullToString(rows.value(1));
        m.ListName = NullToString(rows.value(2));
        m.MessageName = NullToString(rows.value(3));
        m.Profile = NullToString(rows.value(4));
        m.SentCount = rows.value(5).toInt();
        m.DateSent = NullToString(rows.value(6));
        mailings.append(m);
    }
    // The attempts are attached after all rows are read, and then each message's mailings are
    // re-sorted by date sent, because the query ordered them by number.
    const QHash<qint32, FailedAttempt> failedAttempts = ErrorTableStore(db()).lastFailedAttempts();
    for (Mailing &m : mailings)
        m.lastFailedAttempt = failedAttempts.value(m.MailEventName);
    sortByDateSent(mailings);
    return mailings;
}

bool MailingStore::remove(qint32 mailEventName)
{
    return db().execute(QStringLiteral("DELETE FROM [MailEvent] WHERE [MailEventName] = ?"), {mailEventName}) > 0;
}

void MailingStore::removeGroup(const QString &groupName)
{
    // Deletes every mailing of the group; GroupStore::remove calls this inside its own
    // transaction.
    db().execute(QStringLiteral("DELETE FROM [MailEvent] WHERE [PlenvoxName] = ?"), {groupName});
}

std::optional<MailingSchedule> MailingStore::schedule(qint32 mailEventName)
{
    const DbRow row = db().firstRow(QStringLiteral("SELECT [ScheduledDate], [ScheduledTime], [Active], [MailingSent] "
                                                   "FROM [MailEvent] WHERE [MailEventName] = ?"),
                                    {mailEventName});
    if (row.values.isEmpty())
        return std::nullopt;
    // Active and MailingSent become Booleans, but a Null stays Null, so a caller can tell an unset
    // flag from false.
    const auto flag = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toBool()); };
    return MailingSchedule{row.values.at(0), row.values.at(1), flag(row.values.at(2)), flag(row.values.at(3))};
}

bool MailingStore::setSchedule(qint32 mailEventName, const MailingSchedule &schedule)
{
    return db().execute(QStringLiteral("UPDATE [MailEvent] SET [ScheduledDate] = ?, [ScheduledTime] = ?, "
                                       "[Active] = ?, [MailingSent] = ? WHERE [MailEventName] = ?"),
                        {schedule.ScheduledDate, schedule.ScheduledTime, schedule.Active, schedule.MailingSent,
                         mailEventName}) > 0;
}

qint32 MailingStore::add(const Mailing &mailing)
{
    db().execute(QStringLiteral("INSERT INTO [MailEvent] ([PlenvoxName], [ListName], [MessageName], [Profile]) "
                                "VALUES (?, ?, ?, ?)"),
                 {mailing.PlenvoxName, mailing.ListName, mailing.MessageName, mailing.Profile});
    // last_insert_rowid on the same connection gives the number the table just assigned to the new
    // row.
    return db().scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

void MailingStore::addResults(qint32 mailEventName, qint32 sent, qint32 failed, const QString &dateSent)
{
    // DateSent is replaced only when the run sent something, so a run that sent nothing keeps the
    // last date; Null counts start from 0, so a Null SentCount with 5 sent becomes 5.
    db().execute(QStringLiteral("UPDATE [MailEvent] SET [DateSent] = CASE WHEN ?1 > 0 THEN ?2 ELSE [DateSent] END, "
                                "[SentCount] = IFNULL([SentCount], 0) + ?1, "
                                "[SentCountFailed] = IFNULL([SentCountFailed], 0) + ?3 WHERE [MailEventName] = ?4"),
                 {sent, dateSent, failed, mailEventName});
}

bool MailingStore::recordRun(qint32 mailEventName, const MailingRun &run)
{
    // On the disk before the caller deletes the run's file, its only other
    // record.
    Transaction transaction(db(), Transaction::Commit::Durable);
    // The runs recorded so far, made by the first run a database records.
    db().execute(RecordedRunsTable);
    // An empty id skips the check; an id already recorded inserts nothing, and the run is refused
    // with false before any count changes, since commit is never reached.
    if (!run.id.isEmpty() &&
        db().execute(QStringLiteral("INSERT OR IGNORE INTO RecordedRuns (RunID) VALUES (?)"), {run.id}) == 0)
        return false;
    addResults(mailEventName, run.sent, run.failed, run.dateSent);
    if (run.failedAttempt) {
        // The total is read after addResults, so it includes this run's own sends: with 100 before
        // and 20 sent, 120 is recorded, and the mailing shows Failed until an accepted send raises
        // the total past 120.
        const qint32 totalMailed = qint32(NullToLong(db().scalar(
            QStringLiteral("SELECT [SentCount] FROM [MailEvent] WHERE [MailEventName] = ?"), {mailEventName})));
        ErrorTableStore(db()).appendFailedAttempt(mailEventName, run.reason, run.when, totalMailed, run.program);
    }
    transaction.commit();
    return true;
}

QList<ScheduledMailing> MailingStore::scheduled(bool active, ScheduleOrder order)
{
    return readMailings(db(), MailingColumns + activeCondition(active) + orderClause(order), {});
}

QList<ScheduledMailing> MailingStore::dueOn(const QDate &day, ScheduleOrder order)
{
    return readMailings(db(), MailingColumns + DueCondition + orderClause(order), {day});
}

bool MailingStore::markScheduledSent(qint32 mailEventName)
{
    // True only when this call itself flipped the flag; false when the mailing is inactive,
    // already sent or missing.
    return db().execute(MarkSentSql, {mailEventName}) == 1;
}

void MailingStore::setActive(qint32 mailEventName, bool active)
{
    db().execute(SetActiveSql, {active, mailEventName});
}

QString MailingStore::scheduledText(bool active)
{
    return MailingColumns + activeCondition(active);
}

// The statement dueOn runs, without its order clause, with the day appended in quotes as
// yyyy-MM-dd where ?1 would be bound.
QString MailingStore::dueText(const QDate &day)
{
    return MailingColumns + DueCondition + QStringLiteral(" '") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char('\'');
}

QString MailingStore::markSentText(qint32 mailEventName)
{
    return MarkSentSql + QStringLiteral(" '") + QString::number(mailEventName) + QLatin1Char('\'');
}

QString MailingStore::setActiveText(qint32 mailEventName, bool active)
{
    // The parameters follow in binding order, active first as -1 or 0: setActiveText(42, true)
    // ends in " '-1' '42'".
    return SetActiveSql + QStringLiteral(" '") + QString::number(active ? -1 : 0) + QStringLiteral("' '") +
           QString::number(mailEventName) + QLatin1Char('\'');
}
