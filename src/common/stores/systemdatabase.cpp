/*
 * Creates the system database from scratch: it removes any file at the path, creates the tables,
 * and writes a version row and, optionally, a default profile, all in one transaction. Every text
 * column is then set to refuse empty text, after which AllowZeroLengthTextFields can reopen a
 * fixed set of columns. When defaults are asked for, the user may add the sample data, which needs
 * the default profile. CountRecordsBySpecificStringValue is a separate lookup that counts rows
 * matching one text value.
 */
#include "common/stores/systemdatabase.h"

#include "common/errorlog.h"
#include "common/programinfo.h"
#include "common/settingssection.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/sampledata.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

// The tables in creation order, in SQLite's words for the Jet types: TEXT(n)
// and MEMO (LONGTEXT) compare without regard to case, YESNO is BOOLEAN with
// default 0, INTEGER is SMALLINT, LONG is INTEGER, a COUNTER numbers its rows.
// Column defaults are part of the table: SQLite sets them only here.
const char *const PlenvoxTable =
    "CREATE TABLE Plenvox (PlenvoxName TEXT(100) COLLATE NOCASE NOT NULL, PlenvoxDescription LONGTEXT COLLATE "
    "NOCASE, CONSTRAINT PlenvoxName PRIMARY KEY (PlenvoxName))";

const char *const ListTable =
    "CREATE TABLE List (ListName TEXT(100) COLLATE NOCASE NOT NULL, ListPath TEXT(255) COLLATE NOCASE NOT NULL, "
    "ListDescription LONGTEXT COLLATE NOCASE, EmailFieldName TEXT(50) COLLATE NOCASE, TitleFieldName TEXT(50) "
    "COLLATE NOCASE, FNameFieldName TEXT(50) COLLATE NOCASE, LNameFieldName TEXT(50) COLLATE NOCASE, "
    "Key1FieldName TEXT(50) COLLATE NOCASE, Key2FieldName TEXT(50) COLLATE NOCASE, DateFieldName TEXT(50) COLLATE "
    "NOCASE, SentFieldName TEXT(50) COLLATE NOCASE, SourcePath TEXT(255) COLLATE NOCASE, CONSTRAINT ListName "
    "PRIMARY KEY (ListName))";

// MailEventName numbers each mailing itself; SentCount and SentCountFailed start at 0.
const char *const MailEventTable =
    "CREATE TABLE MailEvent (MailEventName INTEGER NOT NULL CONSTRAINT MailEventName PRIMARY KEY AUTOINCREMENT, "
    "PlenvoxName TEXT(100) COLLATE NOCASE NOT NULL, CreationDate DATETIME, ListName TEXT(100) COLLATE NOCASE NOT "
    "NULL, MessageName TEXT(100) COLLATE NOCASE NOT NULL, Profile TEXT(100) COLLATE NOCASE NOT NULL, DateSent "
    "TEXT(25) COLLATE NOCASE, SentCount INTEGER DEFAULT 0, SentCountFailed INTEGER DEFAULT 0, Active BOOLEAN "
    "DEFAULT 0, ScheduledDate DATETIME, ScheduledTime DATETIME, MailingSent BOOLEAN DEFAULT 0)";

const char *const MessageTable =
    "CREATE TABLE Message (MessageName TEXT(100) COLLATE NOCASE NOT NULL CONSTRAINT MessageName PRIMARY KEY, "
    "MessageDescription LONGTEXT COLLATE NOCASE, MessageCreationDate DATETIME, Subject TEXT(255) COLLATE NOCASE, "
    "SendType SMALLINT DEFAULT 0, HTMLText LONGTEXT COLLATE NOCASE, MessageText LONGTEXT COLLATE NOCASE, "
    "Attachments LONGTEXT COLLATE NOCASE, MailingList TEXT(100) COLLATE NOCASE, UseGreetingManager BOOLEAN "
    "DEFAULT 0, GreetingDisplay TEXT(50) COLLATE NOCASE, Salutation TEXT(50) COLLATE NOCASE, Punctuation TEXT(5) "
    "COLLATE NOCASE, UseTitle BOOLEAN DEFAULT 0, UseFName BOOLEAN DEFAULT 0, UseLName BOOLEAN DEFAULT 0, "
    "AddressType SMALLINT DEFAULT 0, GreetingType SMALLINT DEFAULT 0, GroupAddress TEXT(255) COLLATE NOCASE, "
    "GroupGreeting TEXT(255) COLLATE NOCASE, MissingFNameOption BOOLEAN DEFAULT 0, MissingLNameOption BOOLEAN "
    "DEFAULT 0, GenericName TEXT(50) COLLATE NOCASE, \"From\" TEXT(255) COLLATE NOCASE, XPlenvox TEXT(255) COLLATE "
    "NOCASE, HTMLGreeting LONGTEXT COLLATE NOCASE)";

const char *const ErrorTableTable =
    "CREATE TABLE ErrorTable (ID INTEGER NOT NULL CONSTRAINT ID PRIMARY KEY AUTOINCREMENT, [Date] DATETIME, [Time] "
    "DATETIME, ErrDescription TEXT(255) COLLATE NOCASE, ErrFunction TEXT(255) COLLATE NOCASE, ErrSQLStr TEXT(255) "
    "COLLATE NOCASE, ErrNumber INTEGER, ErrSource TEXT(255) COLLATE NOCASE)";

const char *const ProfileTable =
    "CREATE TABLE Profile (ProfileName TEXT(100) COLLATE NOCASE NOT NULL CONSTRAINT ProfileName PRIMARY KEY, "
    "ProfileDescription LONGTEXT COLLATE NOCASE, ProfileCreationDate DATETIME, \"From\" TEXT(50) COLLATE NOCASE, "
    "ReplyTo TEXT(50) COLLATE NOCASE, ErrorsTo TEXT(50) COLLATE NOCASE, X_URL TEXT(200) COLLATE NOCASE, "
    "CourtesyMessage LONGTEXT COLLATE NOCASE, bSendFiltered BOOLEAN DEFAULT 0, SQLFilter LONGTEXT COLLATE NOCASE, "
    "bFlagSends BOOLEAN DEFAULT 0, SentFlag TEXT(50) COLLATE NOCASE, bSendInBlocks BOOLEAN DEFAULT 0, "
    "SendBlockSize INTEGER DEFAULT 1000, bIfNotYetFlagged BOOLEAN DEFAULT 0, SentFlagToCheck TEXT(50) COLLATE "
    "NOCASE, bTimedBlocks BOOLEAN DEFAULT 0, TimedBlockSize INTEGER DEFAULT 100, TimeIncrement INTEGER DEFAULT 1, "
    "bInsertTimeDelay BOOLEAN DEFAULT 0, TimeDelay INTEGER DEFAULT 1, SmtpServer TEXT(200) COLLATE NOCASE)";

// The account name is the key, under the constraint name AC_ID; a password holds at most 50
// characters.
const char *const POPAccountsTable =
    "CREATE TABLE POPAccounts (AccountID TEXT(255) COLLATE NOCASE NOT NULL CONSTRAINT AC_ID PRIMARY KEY, UserName "
    "TEXT(255) COLLATE NOCASE, Password TEXT(50) COLLATE NOCASE, ServerName TEXT(255) COLLATE NOCASE)";

const char *const ProductVersionTable =
    "CREATE TABLE ProductVersion (PlenvoxVersion TEXT(10) COLLATE NOCASE NOT NULL CONSTRAINT PlenvoxVersion PRIMARY "
    "KEY, ProductType TEXT(20) COLLATE NOCASE, PVFVersion SMALLINT)";

// The default set sends to everybody, marks each sent address "SENT" and
// sends in blocks of 1000 to addresses not yet marked, with a delay of 1.
// Its sender is the settings file's placeholder, which no mailing is sent
// from until the user enters their own; it asks for no replies elsewhere,
// since a placeholder there would send them nowhere. Its server is blank,
// so sends take the mail server set in the settings file.
void writeDefaultProfile(Database &db)
{
    // Here none is an empty text, not Null; only ProfileCreationDate is Null.
    const QString none;
    // The 22 values follow the table's column order. For example, the eleventh sets bFlagSends
    // true, the fourteenth sets SendBlockSize 1000, and the last leaves SmtpServer empty.
    db.execute(QStringLiteral("INSERT INTO Profile VALUES (%1)").arg(parameterList(22)),
               {QString::fromLatin1(DefaultProfileName),
                none,
                QVariant(),
                QString::fromLatin1(PlaceholderSenderAddress),
                none,
                none,
                none,
                none,
                false,
                none,
                true,
                QStringLiteral("SENT"),
                true,
                1000,
                true,
                QStringLiteral("SENT"),
                false,
                100,
                1,
                true,
                1,
                none});
}

void writeVersionRow(Database &db)
{
    // Major 3, minor 1 and revision 4 would give "3.1.4".
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(ProgramInfo::MajorVersion)
                                .arg(ProgramInfo::MinorVersion)
                                .arg(ProgramInfo::Revision);
    // The product type is a literal in the SQL; only the version and the schema number are bound.
    db.execute(QStringLiteral("INSERT INTO ProductVersion VALUES (?1, 'Plenvox', ?2)"),
               {version, int(CurrentSchemaVersion)});
}

// Jet makes every text column of a table made by SQL refuse an empty text.
void refuseZeroLengthText(Database &db)
{
    // Every text column of every table is covered, key columns included.
    for (const QString &table : db.tableNames()) {
        for (const ColumnDef &column : db.tableDef(table).columns) {
            if (column.isText())
                db.setAllowZeroLength(table, column.name, false);
        }
    }
}

} // namespace

void CreateSystemDatabase(const QString &path, bool zeroLength, bool defaults)
{
    // Any file already at the path is removed, so the database is always built fresh.
    Database::removeFile(path);
    {
        // The scope closes this connection before AllowZeroLengthTextFields and CreateSampleData
        // open the file again.
        Database db = Database::create(path);
        Transaction transaction(db);
        // The Profile table is created before writeDefaultProfile inserts its row.
        for (const char *table : {PlenvoxTable, ListTable, MailEventTable, MessageTable, ErrorTableTable, ProfileTable})
            db.execute(QString::fromLatin1(table));
        if (defaults)
            writeDefaultProfile(db);
        db.execute(QString::fromLatin1(POPAccountsTable));
        db.execute(QString::fromLatin1(ProductVersionTable));
        writeVersionRow(db);
        // This runs after the default profile is written, so that row's empty texts are already in
        // place.
        refuseZeroLengthText(db);
        transaction.commit();
    }
    if (zeroLength)
        AllowZeroLengthTextFields(path);
    // Sample data is offered only with defaults, because its mailing names the default profile.
    if (defaults &&
        MsgBox(QStringLiteral("Plenvox is now creating the main database, would you like it to create sample data "
                              "that you can view, edit and send to?"),
               vbYesNo + vbQuestion) == vbYes)
        CreateSampleData(path);
}

void AllowZeroLengthTextFields(const QString &path)
{
    // Each table is listed with its columns that may hold an empty text; key and NOT NULL columns
    // are absent.
    static const QList<QPair<const char *, QStringList>> columns = {
        {"Plenvox", {"PlenvoxDescription"}},
        {"List", {"ListDescription", "SourcePath"}},
        {"Message",
         {"MessageDescription", "Subject", "MessageText", "Attachments", "MailingList", "GreetingDisplay", "Salutation",
          "Punctuation", "GenericName", "GroupAddress", "GroupGreeting", "HTMLGreeting"}},
        {"Profile", {"ProfileDescription", "CourtesyMessage", "SQLFilter", "SentFlag", "SentFlagToCheck"}},
        {"POPAccounts", {"Password"}},
    };
    Database db = Database::open(path);
    // All the changes are committed together.
    Transaction transaction(db);
    for (const auto &[table, names] : columns) {
        for (const QString &column : names)
            db.setAllowZeroLength(QString::fromLatin1(table), column, true);
    }
    transaction.commit();
}

qint32 CountRecordsBySpecificStringValue(const QString &database, const QString &table, const QString &column,
                                         const QString &value)
{
    try {
        Database db = Database::open(database);
        // The column, the alias and the table are all quoted as identifiers, while the value is
        // bound as ?1, so none of the four texts is spliced in unquoted.
        const QString name = quoteIdentifier(column);
        // For column Profile in table MailEvent, this counts the rows whose Profile equals the
        // value under the alias c_Profile. Columns declared COLLATE NOCASE match without regard to
        // ASCII case.
        return db
            .scalar(QStringLiteral("SELECT Count(%1) AS %2 FROM %3 WHERE %1 = ?1")
                        .arg(name, quoteIdentifier(QStringLiteral("c_") + column), quoteIdentifier(table)),
                    {value})
            .toInt();
    } catch (const VbError &error) {
        LogError(QStringLiteral("CountRecordsBySpecificStringValue in mdlDatabaseUtils"), error);
        // -1 marks a failure that was logged, which sets it apart from a real count of 0.
        return -1;
    }
}
