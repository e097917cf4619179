/*
 * Builds a program folder's mailing data for tests through the database layer. makeSystemDatabase
 * makes the folders and an empty system database, and addList, insertRow, addMessage and
 * addProfile all write into that database. Each inserted row opens the system database, adds the
 * row and closes it again. deliveryOptionsForm only fills a form value object and touches no file.
 */
#include "support/mailingfixture.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "platform/db/database.h"

#include <QStringList>

namespace MailingFixture {

namespace {

// Builds one parameterised INSERT: the quoted column names in the map's key order, which is
// sorted, and one ? per value, so the values bind in the same order and never enter the SQL text.
void insertInto(Database &db, const QString &table, const QVariantMap &values)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(quoteIdentifier(it.key()));
        marks.append("?");
        params.append(it.value());
    }
    db.execute("INSERT INTO " + quoteIdentifier(table) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") +
                   ")",
               params);
}

} // namespace

void makeSystemDatabase()
{
    SetupFolders();
    CreateSystemDatabase(SystemDatabasePath(), true, false);
}

void addList(const QString &name, const QString &fileName, const QVector<ListRow> &rows,
             const QStringList &extraColumns)
{
    QList<ColumnDef> columns;
    for (const QString &column :
         QStringList{"EAddress", "FirstName", "LastName", "Title", "Sent", "Date", "Keyword1", "Keyword2"} +
             extraColumns)
        columns.append(ColumnDef(column, dbText, column == "EAddress" ? 255 : 100));
    Database list = Database::create(ListFolder() + fileName);
    list.createTable("AddressList", columns, "MyPrKey", {"EAddress"});
    for (const ListRow &row : rows)
        insertInto(list, "AddressList", row);
    // The list file is closed before its row goes into table List, which records the bare file
    // name that was created under ListFolder().
    list.close();
    insertRow("List", {{"ListName", name}, {"ListPath", fileName}});
}

void insertRow(const QString &table, const QVariantMap &values)
{
    Database db = Database::open(SystemDatabasePath());
    insertInto(db, table, values);
    db.close();
}

void addMessage(const QString &name, const QVariantMap &values)
{
    QVariantMap row{{"MessageName", name},
                    {"From", "Shop News"},
                    {"HTMLText", "<html><body></body></html>"},
                    {"UseGreetingManager", true},
                    {"UseTitle", false},
                    {"UseFName", true},
                    {"UseLName", true},
                    {"MissingFNameOption", true},
                    {"MissingLNameOption", true},
                    {"Punctuation", ","},
                    {"Salutation", "Dear"},
                    {"AddressType", 1},
                    {"GreetingType", -1},
                    {"XPlenvox", "x"}};
    // insert replaces a default with the same key, so values override any default above and can
    // also add further columns.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow("Message", row);
}

void addProfile(const QString &name, const QVariantMap &values)
{
    QVariantMap row = values;
    // Set after copying values, so name wins over any ProfileName they hold.
    row.insert("ProfileName", name);
    insertRow("Profile", row);
}

ProfileFormValues deliveryOptionsForm(const QString &name)
{
    ProfileFormValues v;
    v.txtPVProfile = name;
    v.txtMEDescription = "Weekly";
    v.txtFromField = "news@shop.example";
    v.txtReplyTo = "reply@shop.example";
    v.txtErrorsTo = "errors@shop.example";
    v.txtXURL = "www.shop.example";
    v.optSendFiltered = true;
    v.StrSQLQuery = "WHERE (([AddressList].[City]  =  \"O'Hare\"))";
    v.chkSentFlag = true;
    v.txtSentFlag = "Sent \"Dec\"";
    v.optBlockSendToN = true;
    v.txtBlockSendNumber = "250";
    v.chkWhoAreNotFlagged = true;
    v.txtSentFlagToCheck = "SentNov";
    v.chkSSTimedBlocks = true;
    v.txtTimedBlockSize = "100";
    v.txtTimeIncr = "3";
    v.chkSSInsertDelay = true;
    v.txtMsgDelay = "15";
    v.txtSMTPServer = "smtp.shop.example";
    return v;
}

} // namespace MailingFixture
