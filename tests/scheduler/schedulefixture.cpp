/*
 * Test helpers that each open their own connection to the system database at SystemDatabasePath,
 * so their reads see what the code under test has committed, plus a starter that records launches
 * instead of running programs.
 */
#include "schedulefixture.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "support/mailingfixture.h"

namespace ScheduleFixture {

void makeDatabase()
{
    MailingFixture::makeSystemDatabase();
}

// Defaults give an active, unsent mailing with no schedule; the given columns overwrite or add to
// them.
qint32 addMailing(const QString &listName, const QVariantMap &columns)
{
    QVariantMap row{{"PlenvoxName", "News"}, {"ListName", listName}, {"MessageName", "Autumn"},
                    {"Profile", "Weekly"},   {"Active", true},       {"MailingSent", false}};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    MailingFixture::insertRow("MailEvent", row);
    Database db = Database::open(SystemDatabasePath());
    // The new row's number is read back as the highest number in the table.
    return db.scalar("SELECT MAX(MailEventName) FROM MailEvent").toInt();
}

QVariant column(qint32 number, const QString &name)
{
    Database db = Database::open(SystemDatabasePath());
    // The column name is quoted as an identifier, and the number is bound as a parameter.
    return db.scalar("SELECT " + quoteIdentifier(name) + " FROM MailEvent WHERE MailEventName = ?", {number});
}

QList<ErrorRow> errorRows()
{
    Database db = Database::open(SystemDatabasePath());
    return ErrorTableStore(db).rows();
}

} // namespace ScheduleFixture

// A program listed in failing is refused with a message and is not recorded; onStart runs only
// after a successful start has been recorded.
bool RecordingStarter::start(const QString &program, const QString &argumentText, QString *failure)
{
    if (failing.contains(program)) {
        *failure = "File not found: " + program;
        return false;
    }
    started.append({program, argumentText});
    if (onStart)
        onStart();
    return true;
}
