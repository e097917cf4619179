/*
 * Sets up the console tests: a system database with two groups, two lists, two messages and two
 * delivery-option sets, plus helpers to add mailing rows, start a console and flatten its outline
 * into text. SetUp must run before addMailing, and mailings should be added before load so the
 * console sees them. outlineLines reads the controller made by load, so it can only be called
 * after load.
 */
#include "consolefixture.h"

#include "support/mailingfixture.h"

#include "common/stores/systemstore.h"
#include "mailings/engineprompts.h"

using namespace MailingFixture;

void ConsoleTest::SetUp()
{
    bindEnginePrompts();
    makeSystemDatabase();
    insertRow("Plenvox", {{"PlenvoxName", "News"}, {"PlenvoxDescription", "Monthly news"}});
    // A second group with an empty description, next to "News" with one.
    insertRow("Plenvox", {{"PlenvoxName", "Alpha"}, {"PlenvoxDescription", ""}});
    addList("Customers", "Customers.mdb", {{{"EAddress", "a@example.com"}}});
    addList("Friends", "Friends.mdb", {{{"EAddress", "f@example.com"}}});
    addMessage("Autumn", {{"Subject", "Leaves"}});
    addMessage("Winter", {{"Subject", "Snow"}});
    addProfile("Default Delivery Options", {});
    addProfile("Weekly", {});
}

qint32 ConsoleTest::addMailing(const QString &group, const QString &list, const QString &message,
                               const QString &options, const QString &dateSent, const QVariant &sentCount)
{
    QVariantMap row{{"PlenvoxName", group},
                    {"ListName", list},
                    {"MessageName", message},
                    {"Profile", options},
                    {"SentCount", sentCount}};
    // Without a date the DateSent column is left out of the insert entirely.
    if (!dateSent.isEmpty())
        row.insert("DateSent", dateSent);
    insertRow("MailEvent", row);
    // The number is read back as the largest MailEventName, so it is the new row's only while each
    // insert gets a higher number than the rows before it.
    return qint32(OpenSystemDatabase().scalar("SELECT max(MailEventName) FROM MailEvent").toInt());
}

ConsoleController &ConsoleTest::load()
{
    // Replaces any earlier controller, so every load starts from the database as it is now.
    console = std::make_unique<ConsoleController>(host);
    console->Load();
    return *console;
}

QStringList ConsoleTest::outlineLines() const
{
    QStringList lines;
    const ConsoleOutline &outline = console->outline();
    for (int r = 0; r < outline.rowCount(); ++r) {
        const ConsoleOutline::Row &row = outline.row(r);
        QString line = QString::number(row.level) + " " + row.name;
        // Only mailing rows carry an id; for example, a mailing row named "Autumn" with id 7
        // becomes "<level> Autumn #7".
        if (row.level == ConsoleOutline::MailingLevel)
            line += " #" + QString::number(row.mailing.id);
        lines << line;
    }
    return lines;
}
