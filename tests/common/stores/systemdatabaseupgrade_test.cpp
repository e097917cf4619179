/*
 * Checks how GetSystemDatabaseVersion reads the system database's version and how
 * VerifySystemDatabase upgrades an older file. The fixture builds a current file and then changes
 * it (a lower version number, dropped or added columns and tables, Null values) to stand for older
 * files. An upgrade copies the rows into a file of the current schema, keeps the previous file at
 * path + ".old", and removes the temporary file at tempPath in every case. The tests also cover a
 * row that fails the copy, a table the schema lacks, and a file that cannot be opened as a
 * database; in each case the original is left unchanged.
 */
#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "common/stores/systemdatabaseupgrade.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QDateTime>
#include <QFile>

namespace {

class UpgradeTest : public HomeTest
{
  protected:
    void SetUp() override { SetupFolders(); }

    QString path = SystemDatabasePath();
    // The file as it was before the last upgrade; a later upgrade overwrites it.
    QString oldPath = SystemDatabasePath() + QStringLiteral(".old");
    // The scratch file of an upgrade; every test expects it to be gone afterwards, whether the
    // upgrade succeeded or failed.
    QString tempPath = SystemFolder() + QStringLiteral("pvftemp.mdb");

    // A system database of the current schema, then changed by `change`.
    void makeSystemDatabase(const std::function<void(Database &)> &change)
    {
        // Creates the current schema with the default rows and without the sample-data question.
        CreateSystemDatabase(path, true, false);
        Database db = Database::open(path);
        change(db);
    }

    static void setVersion(Database &db, int version)
    {
        // The statement has no WHERE clause, so it changes every row; the file built here has one.
        db.execute(QStringLiteral("UPDATE ProductVersion SET PVFVersion = ?1"), {version});
    }

    // A version-8 file: Message lacks HTMLGreeting, POPAccounts is missing,
    // List has a column the current schema dropped, and rows hold Nulls.
    void makeVersion8()
    {
        // The rows below leave Nulls in required-style columns (description, SentCount, Active)
        // and omit CreationDate, so the test after this can check what each one becomes in the
        // copy.
        makeSystemDatabase([](Database &db) {
            setVersion(db, 8);
            db.dropColumn(QStringLiteral("Message"), QStringLiteral("HTMLGreeting"));
            db.execute(QStringLiteral("DROP TABLE POPAccounts"));
            db.addColumn(QStringLiteral("List"), ColumnDef(QStringLiteral("OldColumn")));
            db.execute(QStringLiteral("INSERT INTO Plenvox VALUES ('Group', NULL)"));
            db.execute(QStringLiteral("INSERT INTO List (ListName, ListPath, OldColumn) VALUES ('L', 'L.mdb', 'x')"));
            db.execute(QStringLiteral("INSERT INTO Message (MessageName, Subject, SendType) VALUES ('M', 'Hi', 0)"));
            // MailEventName is given as 7 and not left to the counter, so keeping the number
            // through the copy can be checked.
            db.execute(QStringLiteral("INSERT INTO MailEvent (MailEventName, PlenvoxName, ListName, MessageName, "
                                      "Profile, SentCount, Active, MailingSent, ScheduledDate) VALUES (7, 'Group', "
                                      "'L', 'M', 'P', NULL, NULL, 0, '2001-02-03')"));
            // -1 is the stored true of a yes/no column, and it reads back as true after the copy.
            db.execute(QStringLiteral("INSERT INTO Profile (ProfileName, bFlagSends) VALUES ('Default Delivery "
                                      "Options', -1)"));
            db.execute(QStringLiteral("CREATE TABLE MyMSysNotes (Note TEXT)"));
        });
    }
};

TEST_F(UpgradeTest, VersionIsReadFromTheFileOrItsShape)
{
    // Before any file exists, the version is 0.
    EXPECT_EQ(GetSystemDatabaseVersion(), 0);
    struct Case
    {
        const char *name;
        std::function<void(Database &)> change;
        int version;
    };
    // A version is read from ProductVersion when that table is there: an empty table or a Null
    // gives 0. Without the table, the file's shape decides: with List.SourcePath it gives 2, and
    // without it 1.
    const Case cases[] = {
        {"current", [](Database &) {}, 9},
        {"version 8", [](Database &db) { setVersion(db, 8); }, 8},
        {"empty ProductVersion", [](Database &db) { db.execute(QStringLiteral("DELETE FROM ProductVersion")); }, 0},
        {"Null version",
         [](Database &db) { db.execute(QStringLiteral("UPDATE ProductVersion SET PVFVersion = NULL")); }, 0},
        {"version 2", [](Database &db) { db.execute(QStringLiteral("DROP TABLE ProductVersion")); }, 2},
        {"version 1",
         [](Database &db) {
             db.execute(QStringLiteral("DROP TABLE ProductVersion"));
             db.dropColumn(QStringLiteral("List"), QStringLiteral("SourcePath"));
         },
         1},
    };
    // No script is set, so any message box during these reads fails the test.
    ScriptedPrompts prompts; // no message for any of them
    for (const Case &c : cases) {
        // Each case rebuilds the file from scratch, so the changes of one case do not carry over
        // to the next.
        makeSystemDatabase(c.change);
        EXPECT_EQ(GetSystemDatabaseVersion(), c.version) << c.name;
    }
}

TEST_F(UpgradeTest, AnOlderFileIsUpgradedKeepingEveryRow)
{
    makeVersion8();
    ScriptedPrompts prompts;
    VerifySystemDatabase();
    // The table dropped in the version-8 file goes away with no question.
    EXPECT_TRUE(prompts.asked().isEmpty());
    EXPECT_EQ(GetSystemDatabaseVersion(), 9);
    EXPECT_FALSE(QFile::exists(tempPath));

    Database db = Database::open(path);
    EXPECT_TRUE(db.tableDef(QStringLiteral("Message")).hasColumn(QStringLiteral("HTMLGreeting")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("POPAccounts")));
    EXPECT_FALSE(db.tableDef(QStringLiteral("List")).hasColumn(QStringLiteral("OldColumn")));
    EXPECT_FALSE(db.hasTable(QStringLiteral("MyMSysNotes")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM ProductVersion")).toInt(), 1);

    Recordset mailing = db.openTable(QStringLiteral("MailEvent"));
    ASSERT_EQ(mailing.recordCount(), 1);
    EXPECT_EQ(mailing.value(QStringLiteral("MailEventName")).toInt(), 7); // the number is kept
    EXPECT_EQ(mailing.value(QStringLiteral("SentCount")), QVariant(0));
    EXPECT_EQ(mailing.value(QStringLiteral("Active")), QVariant(false));
    EXPECT_EQ(mailing.value(QStringLiteral("MailingSent")), QVariant(false));
    EXPECT_EQ(mailing.value(QStringLiteral("ScheduledDate")), QVariant(QDate(2001, 2, 3)));
    // CreationDate was left out of the old row, so it gets the date default, 31 Dec 1899 at noon,
    // which is the same value DefaultValueForFieldType gives.
    EXPECT_EQ(mailing.value(QStringLiteral("CreationDate")), QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))));
    // The Null description becomes empty text, because that column is marked Z.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PlenvoxDescription FROM Plenvox")), QString());
    // EmailFieldName does not allow empty text and has no default, so its Null stays Null.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT EmailFieldName FROM List")), QVariant()); // refuses empty text
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT bFlagSends FROM Profile")), QVariant(true));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Subject FROM Message")), QStringLiteral("Hi"));

    Database old = Database::open(oldPath);
    // The kept copy still says version 8, so it holds the file as it was before the upgrade.
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT PVFVersion FROM ProductVersion")).toInt(), 8);
}

// A table the current schema does not have is told once and left out, and
// the rest of the file is upgraded; the old file keeps the table.
TEST_F(UpgradeTest, ATableTheSchemaLacksIsToldAndLeftOut)
{
    makeVersion8();
    {
        Database db = Database::open(path);
        db.execute(QStringLiteral("CREATE TABLE Notes (Note TEXT(50))"));
        db.execute(QStringLiteral("INSERT INTO Notes VALUES ('one'), ('two')"));
    }
    ScriptedPrompts prompts;
    // OK answers the one message about the table the schema lacks.
    prompts.button(vbOK);
    VerifySystemDatabase();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].startsWith(
        QLatin1String("The table Notes of the Plenvox system database is not used by this version")));
    EXPECT_EQ(GetSystemDatabaseVersion(), 9);
    EXPECT_FALSE(QFile::exists(tempPath));
    Database db = Database::open(path);
    EXPECT_FALSE(db.hasTable(QStringLiteral("Notes")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Subject FROM Message")), QStringLiteral("Hi"));
    // The dropped table's two rows survive only in the old copy.
    EXPECT_EQ(Database::open(oldPath).scalar(QStringLiteral("SELECT count(*) FROM Notes")).toInt(), 2);
    VerifySystemDatabase(); // the next start asks nothing
    // The count is still 1, so the second call found version 9 and asked nothing.
    EXPECT_EQ(prompts.asked().size(), 1);
}

TEST_F(UpgradeTest, ASecondUpgradeReplacesTheOldCopy)
{
    makeVersion8();
    VerifySystemDatabase();
    {
        Database db = Database::open(path);
        // A higher version than the current one also starts an upgrade; the old copy then holds
        // version 10.
        setVersion(db, 10);
        db.execute(QStringLiteral("INSERT INTO Plenvox VALUES ('Second', 'd')"));
    }
    VerifySystemDatabase();
    EXPECT_EQ(Database::open(oldPath).scalar(QStringLiteral("SELECT PVFVersion FROM ProductVersion")).toInt(), 10);
    // The row added between the two upgrades is carried into the new file.
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT count(*) FROM Plenvox")).toInt(), 2);
}

TEST_F(UpgradeTest, ACurrentFileIsLeftAlone)
{
    makeSystemDatabase([](Database &) {});
    const QDateTime before = QFileInfo(path).lastModified();
    VerifySystemDatabase();
    // An unchanged modification time shows the current file was not rewritten.
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_FALSE(QFile::exists(tempPath));
}

TEST_F(UpgradeTest, AFailedCopyLeavesTheOriginalInPlace)
{
    {
        Database db = Database::create(path);
        db.execute(QStringLiteral("CREATE TABLE Plenvox (PlenvoxName TEXT(100), PlenvoxDescription LONGTEXT)"));
        // The second row has a Null name, and the copy into the current schema, where PlenvoxName
        // is required, fails on it.
        db.execute(QStringLiteral("INSERT INTO Plenvox VALUES ('kept', 'a'), (NULL, 'no name')"));
        // No ProductVersion table and a List with SourcePath give this file version 2, so an
        // upgrade is tried.
        db.execute(QStringLiteral("CREATE TABLE List (ListName TEXT(100), ListPath TEXT(255), SourcePath TEXT(255))"));
    }
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    VerifySystemDatabase();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(
        QLatin1String("Error occured in converting Plenvox system database\r\nPlease note the error below and press "
                      "ok.\r\n3314\r\n")));
    // On failure no old copy is made, and the original stays at path.
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_FALSE(QFile::exists(tempPath)) << "a failed upgrade leaves no temporary file";
    Database db = Database::open(path);
    EXPECT_FALSE(db.hasTable(QStringLiteral("ProductVersion")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Plenvox")).toInt(), 2);
}

TEST_F(UpgradeTest, AFileThatIsNoDatabaseIsReportedAndLeftAlone)
{
    // The length 64 is passed, so the embedded zero bytes are kept in the array.
    const QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00 the rest of a file made on another machine", 64);
    home.write(QStringLiteral("system/plenvox.pvf"), jet);
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    int raised = 0;
    try {
        VerifySystemDatabase();
    } catch (const VbError &error) {
        raised = error.number();
    }
    // The error is shown first and then raised again to the caller, with its number.
    EXPECT_EQ(raised, JetErr::NotADatabase);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().contains(QLatin1String("has been left as it is")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes are unchanged, so nothing was written to it.
    EXPECT_EQ(file.readAll(), jet);
    EXPECT_FALSE(QFile::exists(tempPath));
    EXPECT_FALSE(QFile::exists(oldPath));
}

TEST(DefaultValueForFieldType, GivesOneValuePerType)
{
    EXPECT_EQ(DefaultValueForFieldType(dbBoolean), QVariant(false));
    EXPECT_EQ(DefaultValueForFieldType(dbInteger), QVariant(0));
    EXPECT_EQ(DefaultValueForFieldType(dbLong), QVariant(0));
    EXPECT_EQ(DefaultValueForFieldType(dbDate), QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))));
    EXPECT_EQ(DefaultValueForFieldType(dbText), QVariant(QString()));
    EXPECT_EQ(DefaultValueForFieldType(dbMemo), QVariant(QString()));
    // A type with no case of its own, such as dbDouble, gets an empty string, the same as text.
    EXPECT_EQ(DefaultValueForFieldType(dbDouble), QVariant(QString()));
}

} // namespace
