#include "common/stores/errortablestore.h"

#include "common/stringfunctions.h"

namespace {

// An empty text is stored as Null: the table's text columns refuse the empty
// text, and the rows read back the same either way.
QVariant stored(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void ErrorTableStore::append(const ErrorRow &row)
{
    db().execute(QStringLiteral("INSERT INTO [ErrorTable] ([ErrFunction], [ErrDescription], [ErrSQLStr], [ErrSource], "
                                "[ErrNumber]) VALUES (?, ?, ?, ?, ?)"),
                 {stored(row.ErrFunction), stored(row.ErrDescription), stored(row.ErrSQLStr), stored(row.ErrSource), row.ErrNumber});
}

QString ErrorTableStore::attemptStatement(qint32 mailEventName)
{
    // The statement by which the sender reads the mailing.
    return QStringLiteral("SELECT * FROM MailEvent WHERE MailEventName = %1;").arg(mailEventName);
}

void ErrorTableStore::appendFailedAttempt(qint32 mailEventName, const QString &reason, const QDateTime &when)
{
    db().execute(QStringLiteral("INSERT INTO [ErrorTable] ([Date], [Time], [ErrFunction], [ErrDescription], "
                                "[ErrSQLStr], [ErrSource], [ErrNumber]) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 {when.date(), when.time(), QString::fromLatin1(AttemptFunction), stored(reason.left(255)),
                  attemptStatement(mailEventName), QStringLiteral("Courlane")});
}

QHash<qint32, QDateTime> ErrorTableStore::lastFailedAttempts()
{
    const QString prefix = attemptStatement(0).chopped(2); // the statement up to its number
    QHash<qint32, QDateTime> last;
    Recordset rs = db().openRecordset(QStringLiteral("SELECT [ErrSQLStr], MAX([Date] || ' ' || [Time]) FROM "
                                                     "[ErrorTable] WHERE [ErrFunction] = ? GROUP BY [ErrSQLStr]"),
                                      {QString::fromLatin1(AttemptFunction)});
    for (; !rs.eof(); rs.moveNext()) {
        const QString statement = NullToString(rs.value(0));
        bool isNumber = false;
        const qint32 number = statement.mid(prefix.size()).chopped(1).toInt(&isNumber);
        const QDateTime when = QDateTime::fromString(NullToString(rs.value(1)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (statement.startsWith(prefix) && isNumber && statement == attemptStatement(number) && when.isValid())
            last.insert(number, when);
    }
    return last;
}

QList<ErrorRow> ErrorTableStore::rows()
{
    QList<ErrorRow> rows;
    for (Recordset rs = db().openRecordset(QStringLiteral("SELECT * FROM [ErrorTable] ORDER BY [ID]")); !rs.eof();
         rs.moveNext()) {
        const auto text = [&](const char *column) { return NullToString(rs.value(QLatin1String(column))); };
        rows << ErrorRow{text("ErrFunction"), text("ErrDescription"), text("ErrSQLStr"), text("ErrSource"),
                         qint32(NullToLong(rs.value(QStringLiteral("ErrNumber"))))};
    }
    return rows;
}
