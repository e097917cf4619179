/*
 * Records failures in table ErrorTable and reads them back. A failed attempt to send a mailing is
 * stored as an ordinary row: its function text is AttemptFunction, its statement text names the
 * mailing and its ErrNumber holds the mailing's total mailed. lastFailedAttempts gets the mailing
 * number back from that statement and keeps the latest row for each mailing.
 */
#include "common/stores/errortablestore.h"

#include "common/stringfunctions.h"
#include "platform/usercharacters.h"

namespace {

// An empty text is stored as Null: the table's text columns refuse the empty
// text, and the rows read back the same either way.
QVariant stored(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Leaves Date and Time unset; ErrNumber goes in as given, so a zero stays zero rather than
// becoming Null.
void ErrorTableStore::append(const ErrorRow &row)
{
    db().execute(QStringLiteral("INSERT INTO [ErrorTable] ([ErrFunction], [ErrDescription], [ErrSQLStr], [ErrSource], "
                                "[ErrNumber]) VALUES (?, ?, ?, ?, ?)"),
                 {stored(row.ErrFunction), stored(row.ErrDescription), stored(row.ErrSQLStr), stored(row.ErrSource),
                  row.ErrNumber});
}

QString ErrorTableStore::attemptStatement(qint32 mailEventName)
{
    // The statement by which the sender reads the mailing.
    return QStringLiteral("SELECT * FROM MailEvent WHERE MailEventName = %1;").arg(mailEventName);
}

void ErrorTableStore::appendFailedAttempt(qint32 mailEventName, const QString &reason, const QDateTime &when,
                                          qint32 totalMailed, const QString &program)
{
    db().execute(QStringLiteral("INSERT INTO [ErrorTable] ([Date], [Time], [ErrFunction], [ErrDescription], "
                                "[ErrSQLStr], [ErrSource], [ErrNumber]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {when.date(), when.time(), QString::fromLatin1(AttemptFunction),
                  stored(userCharactersLeft(reason, 255)), attemptStatement(mailEventName), stored(program),
                  totalMailed});
}

QHash<qint32, FailedAttempt> ErrorTableStore::lastFailedAttempts()
{
    // attemptStatement(0) ends in "0;", so dropping two characters leaves the text before the
    // number; for "... = 42;" the part after the prefix, less its ";", is "42".
    const QString prefix = attemptStatement(0).chopped(2); // the statement up to its number
    QHash<qint32, FailedAttempt> last;
    // Date and Time are joined in the query, and with either one Null the join is Null, so the row
    // reads as an invalid moment and is skipped. Rows come in ID order, so a later attempt of a
    // mailing replaces an earlier one in the hash.
    Recordset rs = db().openRecordset(QStringLiteral("SELECT [ErrSQLStr], [Date] || ' ' || [Time], [ErrNumber] FROM "
                                                     "[ErrorTable] WHERE [ErrFunction] = ? ORDER BY [ID]"),
                                      {QString::fromLatin1(AttemptFunction)});
    for (; !rs.eof(); rs.moveNext()) {
        const QString statement = NullToString(rs.value(0));
        bool isNumber = false;
        const qint32 number = statement.mid(prefix.size()).chopped(1).toInt(&isNumber);
        const FailedAttempt attempt{
            QDateTime::fromString(NullToString(rs.value(1)), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            qint32(NullToLong(rs.value(2)))};
        // Rebuilding the statement from the parsed number and comparing it rejects a row that only
        // looks like the form, such as one with another prefix or with leading zeros or spaces
        // around the number.
        if (isNumber && statement == attemptStatement(number) && attempt.isValid())
            last.insert(number, attempt);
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
