#include "common/schedulestore.h"

#include "platform/db/database.h"

namespace {

const QString MailingColumns =
    QStringLiteral("SELECT MailEventName, ListName, ScheduledDate, ScheduledTime, Active, MailingSent FROM MailEvent");
const QString MarkSentSql = QStringLiteral(
    "UPDATE MailEvent SET MailingSent = -1, DateSent = ?1 WHERE MailEventName = ?2 AND MailingSent = 0 AND Active <> 0");
const QString SetActiveSql = QStringLiteral("UPDATE MailEvent SET Active = ?1 WHERE MailEventName = ?2");

// The order clause: the column comes from a fixed set, never from outside.
QString orderClause(ScheduleOrder order)
{
    static const char *const columns[] = {"ListName", "MailEventName", "ScheduledDate", "ScheduledTime"};
    return QStringLiteral(" ORDER BY ") + QLatin1String(columns[int(order.field)]) +
           (order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
           QStringLiteral(", MailEventName");
}

QList<ScheduledMailing> readMailings(Database &db, const QString &sql, const QVariantList &params)
{
    QList<ScheduledMailing> mailings;
    Recordset rs = db.openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        ScheduledMailing m;
        m.number = rs.value(0).toInt();
        m.listName = rs.value(1).toString();
        m.scheduledDate = rs.value(2);
        m.scheduledTime = rs.value(3);
        m.active = rs.value(4).toBool();
        m.sent = rs.value(5).toBool();
        mailings.append(m);
    }
    return mailings;
}

QString activeCondition(bool active)
{
    return active ? QStringLiteral(" WHERE Active <> 0") : QStringLiteral(" WHERE Active = 0");
}

} // namespace

namespace ScheduleStore {

QList<ScheduledMailing> mailings(Database &db, bool active, ScheduleOrder order)
{
    return readMailings(db, MailingColumns + activeCondition(active) + orderClause(order), {});
}

QList<ScheduledMailing> dueOn(Database &db, const QDate &day, ScheduleOrder order)
{
    return readMailings(db,
                        MailingColumns + QStringLiteral(" WHERE Active <> 0 AND MailingSent = 0 AND ScheduledDate = ?1") +
                            orderClause(order),
                        {day});
}

bool markSent(Database &db, qint32 number, const QString &dateSent)
{
    return db.execute(MarkSentSql, {dateSent, number}) == 1;
}

void setActive(Database &db, qint32 number, bool active)
{
    db.execute(SetActiveSql, {active, number});
}

QString listText(bool active)
{
    return MailingColumns + activeCondition(active);
}

QString dueText(const QDate &day)
{
    return MailingColumns + QStringLiteral(" WHERE Active <> 0 AND MailingSent = 0 AND ScheduledDate = '") +
           day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString markSentText(qint32 number)
{
    return MarkSentSql + QStringLiteral(" '") + QString::number(number) + QLatin1Char('\'');
}

QString setActiveText(qint32 number, bool active)
{
    return SetActiveSql + QStringLiteral(" '") + QString::number(active ? -1 : 0) + QStringLiteral("' '") +
           QString::number(number) + QLatin1Char('\'');
}

void addErrorRow(Database &db, const ErrorTableRow &row)
{
    db.execute(QStringLiteral("INSERT INTO ErrorTable (ErrFunction, ErrDescription, ErrSQLStr, ErrSource, ErrNumber) "
                              "VALUES (?1, ?2, ?3, ?4, ?5)"),
               {row.function, row.description, row.sql, row.source, row.number});
}

QList<ErrorTableRow> errorRows(Database &db)
{
    QList<ErrorTableRow> rows;
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT ErrFunction, ErrDescription, ErrSQLStr, ErrSource, ErrNumber FROM ErrorTable ORDER BY ID"));
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString(),
                     rs.value(4).toInt()});
    return rows;
}

} // namespace ScheduleStore
