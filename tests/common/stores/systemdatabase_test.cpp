/*
 * Checks what CreateSystemDatabase writes at SystemDatabasePath and the two counting helpers that
 * read it. Each test runs in a HomeTest whose SetUp makes the program folders first; it then
 * creates the file and reopens it through Database. The schema check turns every column back into
 * the compact notation of ExpectedSchema with describeColumn and schemaOf, so one list comparison
 * covers types, sizes, flags, defaults and their order. ScriptedPrompts scripts or records the
 * sample-data question, and the counting tests check bound values, case-insensitive matching, the
 * -1 result on failure and the single error-log entry.
 */
#include "common/databasequeries.h"
#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "common/settingssection.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"
#include "support/typeahead.h"

#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

namespace {

// The schema as the system's tables fix it, one column a line:
// Table.Column type [R]equired [Z]ero-length-allowed [=default].
// Types: T<n> text, M memo, Y yes/no, I 16-bit, L 32-bit, C counter, D date.
const char *const ExpectedSchema = R"(
Plenvox.PlenvoxName T100 R
Plenvox.PlenvoxDescription M Z
List.ListName T100 R
List.ListPath T255 R
List.ListDescription M Z
List.EmailFieldName T50
List.TitleFieldName T50
List.FNameFieldName T50
List.LNameFieldName T50
List.Key1FieldName T50
List.Key2FieldName T50
List.DateFieldName T50
List.SentFieldName T50
List.SourcePath T255 Z
MailEvent.MailEventName C R
MailEvent.PlenvoxName T100 R
MailEvent.CreationDate D
MailEvent.ListName T100 R
MailEvent.MessageName T100 R
MailEvent.Profile T100 R
MailEvent.DateSent T25
MailEvent.SentCount L =0
MailEvent.SentCountFailed L =0
MailEvent.Active Y =0
MailEvent.ScheduledDate D
MailEvent.ScheduledTime D
MailEvent.MailingSent Y =0
Message.MessageName T100 R
Message.MessageDescription M Z
Message.MessageCreationDate D
Message.Subject T255 Z
Message.SendType I =0
Message.HTMLText M
Message.MessageText M Z
Message.Attachments M Z
Message.MailingList T100 Z
Message.UseGreetingManager Y =0
Message.GreetingDisplay T50 Z
Message.Salutation T50 Z
Message.Punctuation T5 Z
Message.UseTitle Y =0
Message.UseFName Y =0
Message.UseLName Y =0
Message.AddressType I =0
Message.GreetingType I =0
Message.GroupAddress T255 Z
Message.GroupGreeting T255 Z
Message.MissingFNameOption Y =0
Message.MissingLNameOption Y =0
Message.GenericName T50 Z
Message.From T255
Message.XPlenvox T255
Message.HTMLGreeting M Z
ErrorTable.ID C R
ErrorTable.Date D
ErrorTable.Time D
ErrorTable.ErrDescription T255
ErrorTable.ErrFunction T255
ErrorTable.ErrSQLStr T255
ErrorTable.ErrNumber L
ErrorTable.ErrSource T255
Profile.ProfileName T100 R
Profile.ProfileDescription M Z
Profile.ProfileCreationDate D
Profile.From T50
Profile.ReplyTo T50
Profile.ErrorsTo T50
Profile.X_URL T200
Profile.CourtesyMessage M Z
Profile.bSendFiltered Y =0
Profile.SQLFilter M Z
Profile.bFlagSends Y =0
Profile.SentFlag T50 Z
Profile.bSendInBlocks Y =0
Profile.SendBlockSize L =1000
Profile.bIfNotYetFlagged Y =0
Profile.SentFlagToCheck T50 Z
Profile.bTimedBlocks Y =0
Profile.TimedBlockSize L =100
Profile.TimeIncrement L =1
Profile.bInsertTimeDelay Y =0
Profile.TimeDelay L =1
Profile.SmtpServer T200
POPAccounts.AccountID T255 R
POPAccounts.UserName T255
POPAccounts.Password T50 Z
POPAccounts.ServerName T255
ProductVersion.PlenvoxVersion T10 R
ProductVersion.ProductType T20
ProductVersion.PVFVersion I
)";

// Table -> key constraint name (the key column has the same name, but for
// POPAccounts).
const QList<QPair<QString, QString>> ExpectedKeys = {
    {"Plenvox", "PlenvoxName"},     {"List", "ListName"},
    {"MailEvent", "MailEventName"}, {"Message", "MessageName"},
    {"ErrorTable", "ID"},           {"Profile", "ProfileName"},
    {"POPAccounts", "AC_ID"},       {"ProductVersion", "PlenvoxVersion"},
};

// Renders a column in ExpectedSchema's notation so that schemaOf's lines compare as plain strings.
// Flags are appended in the same fixed order as the expected text: R, then Z, then =default. For
// example, a required 100-wide text column gives "ListName T100 R", and a long with default "1000"
// gives "SendBlockSize L =1000".
QString describeColumn(const ColumnDef &column)
{
    QString type;
    switch (column.type) {
    case dbText:
        type = QStringLiteral("T%1").arg(column.size);
        break;
    case dbMemo:
        type = QStringLiteral("M");
        break;
    case dbBoolean:
        type = QStringLiteral("Y");
        break;
    case dbInteger:
        type = QStringLiteral("I");
        break;
    case dbLong:
        // A counter is a long with autoIncrement set, so it is told apart here and not by its own
        // type value.
        type = column.autoIncrement ? QStringLiteral("C") : QStringLiteral("L");
        break;
    case dbDate:
        type = QStringLiteral("D");
        break;
    default:
        // An unlisted type prints as its number, so the mismatch shows in the failure output
        // instead of matching some letter by chance.
        type = QString::number(column.type);
    }
    QString text = column.name + u' ' + type;
    if (column.required)
        text += QStringLiteral(" R");
    if (column.allowZeroLength)
        text += QStringLiteral(" Z");
    // An empty default is read as having no default, so no "=" is written for it.
    if (!column.defaultValue.isEmpty())
        text += QStringLiteral(" =") + column.defaultValue;
    return text;
}

// Keeps the order that tableNames and the column lists give, so the comparison also checks table
// and column order and not only their content.
QStringList schemaOf(Database &db)
{
    QStringList lines;
    for (const QString &table : db.tableNames()) {
        for (const ColumnDef &column : db.tableDef(table).columns)
            lines << table + u'.' + describeColumn(column);
    }
    return lines;
}

class SystemDatabaseTest : public HomeTest
{
  protected:
    // The folders must exist before a test creates the database file inside them.
    void SetUp() override { SetupFolders(); }
    QString path = SystemDatabasePath();
};

// "n" and Return typed at once on the sample data question: the letter has
// answered No before the Return comes, and no sample data is made.
TEST_F(SystemDatabaseTest, NThenReturnAtOnceOnTheSampleDataQuestionMakesNone)
{
    ScriptedPrompts prompts;
    // Both come as one burst, once the question is read, to the box that has
    // the keyboard.
    prompts.shown([](QWidget *question) { typeAfterAPause(question->windowHandle(), QStringLiteral("n\r")); });
    CreateSystemDatabase(path, true, true);
    // Zero pending steps means the scripted reaction was used up, so the question was really
    // shown.
    EXPECT_EQ(prompts.pending(), 0);
    // An empty table shows that the "n" answered No before the Return could pick the default
    // button.
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT count(*) FROM Plenvox")).toInt(), 0);
}

TEST_F(SystemDatabaseTest, NewFileHasTheTablesColumnsKeysAndDefaults)
{
    ScriptedPrompts prompts;
    // Answers No, so the checks below see the file without sample rows.
    prompts.button(vbNo);
    CreateSystemDatabase(path, true, true);
    Database db = Database::open(path);

    // SkipEmptyParts drops the blank lines that the raw string has at its start and end.
    const QStringList expected = QString::fromLatin1(ExpectedSchema).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(schemaOf(db), expected);
    for (const auto &[table, key] : ExpectedKeys) {
        const TableDef def = db.tableDef(table);
        EXPECT_EQ(def.primaryKeyName, key) << table.toStdString();
        // Every table's key is a single column, and that column must be required.
        EXPECT_EQ(def.primaryKey.size(), 1);
        EXPECT_TRUE(def.column(def.primaryKey.first()).required);
    }
    // For POPAccounts the constraint is named AC_ID, but it covers the AccountID column.
    EXPECT_EQ(db.tableDef(QStringLiteral("POPAccounts")).primaryKey, QStringList{"AccountID"});

    EXPECT_EQ(prompts.messages(), QStringList{"Plenvox is now creating the main database, would you like it to "
                                              "create sample data that you can view, edit and send to?"});
    EXPECT_EQ(prompts.asked().first().style, vbYesNo + vbQuestion);
    // With No, the table of sample data stays empty, while the version row and default profile are
    // still written.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Plenvox")).toInt(), 0); // No: no sample data

    Recordset version = db.openTable(QStringLiteral("ProductVersion"));
    EXPECT_EQ(version.recordCount(), 1);
    EXPECT_EQ(version.value(QStringLiteral("PlenvoxVersion")), QStringLiteral("4.1.0"));
    EXPECT_EQ(version.value(QStringLiteral("ProductType")), QStringLiteral("Plenvox"));
    EXPECT_EQ(version.value(QStringLiteral("PVFVersion")).toInt(), 9);

    // This single profile row is written by the creation itself, not as sample data.
    Recordset profile = db.openTable(QStringLiteral("Profile"));
    ASSERT_EQ(profile.recordCount(), 1);
    EXPECT_EQ(profile.value(QStringLiteral("ProfileName")), QStringLiteral("Default Delivery Options"));
    EXPECT_EQ(profile.value(QStringLiteral("bFlagSends")), QVariant(true));
    EXPECT_EQ(profile.value(QStringLiteral("bSendFiltered")), QVariant(false));
    EXPECT_EQ(profile.value(QStringLiteral("SentFlag")), QStringLiteral("SENT"));
    EXPECT_EQ(profile.value(QStringLiteral("SendBlockSize")).toInt(), 1000);
    EXPECT_EQ(profile.value(QStringLiteral("TimeDelay")).toInt(), 1);
    // The settings file's placeholder as its sender, which no mailing is sent
    // from, and no other address to be replaced.
    EXPECT_EQ(profile.value(QStringLiteral("From")), QString::fromLatin1(PlaceholderSenderAddress));
    for (const char *column : {"ReplyTo", "ErrorsTo", "X_URL"})
        EXPECT_TRUE(profile.value(QString::fromLatin1(column)).toString().isEmpty()) << column;
    // A blank server: sends with the default set go to the server the user set in Options.
    EXPECT_TRUE(profile.value(QStringLiteral("SmtpServer")).toString().isEmpty());

    // Defaults of columns a statement leaves out.
    db.execute(QStringLiteral("INSERT INTO Profile (ProfileName) VALUES ('other')"));
    // An insert that names only ProfileName still gets 1000, so the default lives in the column
    // and not in code that writes rows.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SendBlockSize FROM Profile WHERE ProfileName = 'other'")).toInt(), 1000);
    db.execute(QStringLiteral("INSERT INTO Message (MessageName) VALUES ('m')"));
    // HTMLGreeting has no default in ExpectedSchema, so it stays Null.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT HTMLGreeting FROM Message")), QVariant());
    db.execute(QStringLiteral("INSERT INTO MailEvent (PlenvoxName, ListName, MessageName, Profile) VALUES "
                              "('g', 'l', 'm', 'p')"));
    // The counter starts at 1 in a new table and SentCount takes its default of 0, which gives
    // "1/0".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MailEventName || '/' || SentCount FROM MailEvent")),
              QStringLiteral("1/0"));

    // The zero-length rule: open columns take an empty text, the others refuse it.
    db.execute(QStringLiteral("UPDATE Message SET Subject = ''"));
    // Subject is marked Z and takes an empty string, but HTMLText is not, so the same update on it
    // raises VbError.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE Message SET HTMLText = ''")), VbError);
}

TEST_F(SystemDatabaseTest, WithoutFlagsNoQuestionNoDefaultsAndNoEmptyText)
{
    // An unrelated file already at the path is replaced, since the checks below read a proper
    // database.
    home.write(QStringLiteral("system/plenvox.pvf"), QByteArray("an old file in the way"));
    ScriptedPrompts prompts; // any question would fail the test
    CreateSystemDatabase(path, false, false);
    Database db = Database::open(path);
    // Without the flags, no default profile row is written, but the version row is still present,
    // as the next check shows.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Profile")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PVFVersion FROM ProductVersion")).toInt(), 9);
    // With the flags off, no column in any table allows empty text.
    for (const QString &table : db.tableNames()) {
        for (const ColumnDef &column : db.tableDef(table).columns)
            EXPECT_FALSE(column.allowZeroLength) << QString(table + u'.' + column.name).toStdString();
    }
}

TEST_F(SystemDatabaseTest, CountingQueriesBindTheirValue)
{
    // No ScriptedPrompts exists here, so creating with these flags must not ask anything.
    CreateSystemDatabase(path, true, false);
    {
        Database db = Database::open(path);
        // The names are bound as parameters, so the quotes inside them reach the table as they
        // are.
        for (const char *name : {"Spring", "Say \"hi\"", "O'Brien"})
            db.execute(QStringLiteral("INSERT INTO Plenvox (PlenvoxName) VALUES (?1)"), {QString::fromLatin1(name)});
    }
    const auto count = [&](const QString &value) {
        return CountRecordsBySpecificStringValue(path, QStringLiteral("Plenvox"), QStringLiteral("PlenvoxName"), value);
    };
    EXPECT_EQ(count(QStringLiteral("Autumn")), 0);
    // "SPRING" finds "Spring", so the match ignores case.
    EXPECT_EQ(count(QStringLiteral("SPRING")), 1);
    // Double and single quotes in the searched value are matched literally, because the value is
    // bound and not pasted into the SQL.
    EXPECT_EQ(count(QStringLiteral("Say \"hi\"")), 1);
    EXPECT_EQ(count(QStringLiteral("O'Brien")), 1);
    // A missing table gives -1 instead of throwing.
    EXPECT_EQ(CountRecordsBySpecificStringValue(path, QStringLiteral("Nowhere"), QStringLiteral("x"), QString()), -1);
    QFile log(home.file(QString::fromLatin1(AppNames::ErrorLog)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(log.readAll()).count(QLatin1String("CountRecordsBySpecificStringValue in mdlDatabaseUtils")),
        1);

    EXPECT_EQ(CountRecords(path, QStringLiteral("Plenvox"), QStringLiteral("PlenvoxName")), 3);
    // No insert set a description, so all three are Null and the count is 0; a Null value is not
    // counted.
    EXPECT_EQ(CountRecords(path, QStringLiteral("Plenvox"), QStringLiteral("PlenvoxDescription")), 0);
    EXPECT_EQ(CountRecords(path, QStringLiteral("No Table"), QStringLiteral("x")), -1);
    // A path with no file at all also gives -1.
    EXPECT_EQ(CountRecords(home.file(QStringLiteral("missing.pvf")), QStringLiteral("Plenvox"), QStringLiteral("x")),
              -1);
}

} // namespace
