/*
 * Builds and inspects the stored mailing that the sender tests run against. create sets up the
 * system database through MailingFixture and then adds a group, the Customers list, the Autumn
 * message, the Weekly options and a MailEvent row that joins them. The setters (setMessage,
 * setOptions, writeList) update rows and files that create made, so they only take effect after
 * it. The readers (sentMarks, record, pendingRuns, sendLog, failedAttempts) reopen their store on
 * each call and report what a run left behind.
 */
#include "support/storedmailing.h"

#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>

namespace StoredMailing {

namespace {

// Runs one UPDATE per entry of columns, each setting that column on the rows whose keyColumn
// equals key, so a map of two columns makes two statements. Names go through quoteIdentifier and
// values are bound; an empty map just opens and closes the database.
void setColumns(const QString &table, const QString &keyColumn, const QString &key, const QVariantMap &columns)
{
    Database db = Database::open(SystemDatabasePath());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        db.execute("UPDATE " + quoteIdentifier(table) + " SET " + quoteIdentifier(it.key()) + " = ? WHERE " +
                       quoteIdentifier(keyColumn) + " = ?",
                   {it.value(), key});
    db.close();
}

} // namespace

// The index is padded to three digits, so i = 7 gives r007, First007 and Last007. Cities cycle by
// i % 5, so rows 0 and 5 both get Leeds.
QVector<MailingFixture::ListRow> recipients(int count)
{
    static const char *const cities[] = {"Leeds", "York", "Bath", "Ely", "Wells"};
    QVector<MailingFixture::ListRow> rows;
    for (int i = 0; i < count; ++i) {
        const QString n = QString("%1").arg(i, 3, 10, QLatin1Char('0'));
        rows.append(MailingFixture::ListRow{{"EAddress", QString("r" + n + "@example.com")},
                                            {"FirstName", QString("First" + n)},
                                            {"LastName", QString("Last" + n)},
                                            {"City", QString::fromLatin1(cities[i % 5])}});
    }
    return rows;
}

// The order matters: the database must exist before any row goes in. The MailEvent row added last
// names the group, list, message and options made before it. City is registered as an extra list
// column so the message can merge it.
qint32 create(const QVector<MailingFixture::ListRow> &rows)
{
    MailingFixture::makeSystemDatabase();
    MailingFixture::insertRow("Plenvox", {{"PlenvoxName", "News"}});
    MailingFixture::addList("Customers", "Customers.mdb", rows, {"City"});
    MailingFixture::addMessage("Autumn",
                               {{"Subject", "News for <<FirstName>>"},
                                {"SendType", 0},
                                {"MessageText", "Hello <<FirstName>>,\r\nour store in <<City>> opens soon.\r\n"},
                                {"GenericName", "Friend"}});
    addOptions("Weekly", {});
    return addMailing();
}

void addOptions(const QString &name, const QVariantMap &columns)
{
    // These are the defaults of every set of options. row.insert below replaces any key the caller
    // gives, so {{"bSendInBlocks", true}} changes that one value and keeps the rest.
    QVariantMap row{{"From", "news@example.com"},
                    {"bSendFiltered", false},
                    {"bFlagSends", true},
                    {"SentFlag", "SentNov5"},
                    {"bSendInBlocks", false},
                    {"SendBlockSize", 1000},
                    {"bIfNotYetFlagged", false},
                    {"SentFlagToCheck", "SentSep30"},
                    {"bTimedBlocks", false},
                    {"TimedBlockSize", 100},
                    {"TimeIncrement", 1},
                    {"bInsertTimeDelay", false},
                    {"TimeDelay", 1},
                    {"SmtpServer", "127.0.0.1"}};
    row.insert(columns);
    MailingFixture::addProfile(name, row);
}

// The new number is read back as the largest MailEventName. It is this row's number only while
// numbers rise with each insert and nothing else inserts in between.
qint32 addMailing(const QString &list, const QString &options)
{
    MailingFixture::insertRow("MailEvent", {{"PlenvoxName", "News"},
                                            {"ListName", list},
                                            {"MessageName", "Autumn"},
                                            {"Profile", options},
                                            {"SentCount", 0}});
    Database db = Database::open(SystemDatabasePath());
    const qint32 number = db.scalar("SELECT MAX(MailEventName) FROM MailEvent").toInt();
    db.close();
    return number;
}

QString listPath()
{
    return ListFolder() + "Customers.mdb";
}

// The DELETE runs before the transaction opens, and all inserts are committed together at the end.
// Each row inserts only the columns it names, so rows may carry different columns.
void writeList(const QVector<MailingFixture::ListRow> &rows)
{
    Database db = Database::open(listPath());
    db.execute("DELETE FROM AddressList");
    Transaction transaction(db);
    for (const MailingFixture::ListRow &row : rows) {
        QStringList names;
        QStringList marks;
        QVariantList values;
        // QVariantMap iterates in key order, so the names, marks and values lists stay aligned
        // position by position.
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            names << quoteIdentifier(it.key());
            marks << "?";
            values << it.value();
        }
        db.execute("INSERT INTO AddressList (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }
    transaction.commit();
    db.close();
}

void setMessage(const QVariantMap &columns)
{
    setColumns("Message", "MessageName", "Autumn", columns);
}

void setOptions(const QVariantMap &columns)
{
    setColumns("Profile", "ProfileName", "Weekly", columns);
}

void setSetting(const QString &key, const QString &value)
{
    Profile::writeString(appFile(AppNames::SettingsFile), "ApplicationDefaults", key, value);
}

void useServer(quint16 port)
{
    setSetting("SMTPPort", QString::number(port));
}

// Rows come in address order. A Null Sent value becomes "" through toString, and a repeated
// address keeps the last row read.
QMap<QString, QString> sentMarks()
{
    QMap<QString, QString> marks;
    Database db = Database::open(listPath());
    Recordset rows = db.openRecordset("SELECT EAddress, Sent FROM AddressList ORDER BY EAddress");
    for (; !rows.eof(); rows.moveNext())
        marks.insert(rows.value(0).toString(), rows.value(1).toString());
    rows.close();
    db.close();
    return marks;
}

// Returns file names only. A missing PendingRuns folder gives an empty list.
QStringList pendingRuns()
{
    return QDir(SystemFolder() + QStringLiteral("PendingRuns")).entryList(QDir::Files);
}

// A missing or unreadable log reads as empty text, the same as an empty file.
QString sendLog()
{
    QFile file(appFile(AppNames::SendLog));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Walks the whole error table in its stored order. It keeps only rows logged by SendMail whose
// statement equals the text ErrorTableStore builds for this mailing number.
QList<ErrorRow> failedAttempts(qint32 mailingNumber)
{
    QList<ErrorRow> attempts;
    for (const ErrorRow &row : ErrorTableStore().rows()) {
        if (row.ErrFunction == QLatin1String("SendMail") &&
            row.ErrSQLStr == ErrorTableStore::attemptStatement(mailingNumber))
            attempts.append(row);
    }
    return attempts;
}

// values.value() returns a default when the row is absent, so an unknown number gives 0 and an
// empty string instead of failing.
std::pair<int, QString> record(qint32 mailingNumber)
{
    Database db = Database::open(SystemDatabasePath());
    const DbRow row =
        db.firstRow("SELECT SentCount, DateSent FROM MailEvent WHERE MailEventName = ?", {mailingNumber});
    return {row.values.value(0).toInt(), row.values.value(1).toString()};
}

} // namespace StoredMailing
