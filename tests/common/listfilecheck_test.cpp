/*
 * Tests the address-list check against small databases built in the list folder. VerifyAddressList
 * reshapes one file's AddressList table. It turns non-text columns into TEXT(255) with their
 * values written as text, adds missing standard columns, drops leftovers, and returns 0, a Jet
 * error code for a file that is no database, or -1 for a blank path. CheckAddressLists runs the
 * check on each file in the folder. A status-bar double, registered through setMainWindowServices,
 * records the "Verifying" texts the check posts.
 */
#include "common/listfilecheck.h"
#include "common/mainwindowservices.h"
#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include <QDateTime>
#include <QDir>
#include <QMap>

namespace {

// Stands in for the main window: records the status-bar texts.
class StatusBarDouble : public MainWindowServices
{
  public:
    // The fixture owns the double, so each test registers a fresh one, and the destructor clears
    // the registration before the object goes away.
    StatusBarDouble() { setMainWindowServices(this); }
    ~StatusBarDouble() override { setMainWindowServices(nullptr); }
    void setStatusText(int panel, const QString &text) override
    {
        // A text "Verifying: x.mdb" on panel 1 is stored as "1:Verifying: x.mdb".
        texts << QStringLiteral("%1:%2").arg(panel).arg(text);
    }
    QStringList texts;
};

class ListFileCheckTest : public HomeTest
{
  protected:
    // Setting up the folders first gives ListFolder() the place that listFile and
    // CheckAddressLists both use.
    void SetUp() override { SetupFolders(); }

    // Runs the create statement, then each insert in order, and returns the path; the Database
    // closes at scope end, before the check opens the file.
    QString listFile(const QString &name, const QString &createSql, const QStringList &inserts = {})
    {
        const QString path = ListFolder() + name;
        Database db = Database::create(path);
        db.execute(createSql);
        for (const QString &insert : inserts)
            db.execute(insert);
        return path;
    }

    // Lists columns in table order as "name type", so a test can compare order and types at once;
    // a quoted name such as Score Card appears bare.
    static QStringList columnsOf(const QString &path)
    {
        QStringList columns;
        for (const ColumnDef &column : Database::open(path).tableDef(QStringLiteral("AddressList")).columns)
            columns << column.name + u' ' + column.declaredType;
        return columns;
    }

    StatusBarDouble statusBar;
};

// All eight standard columns plus a LONGTEXT Company; the first test shows a list like this keeps
// every column, Company included.
const QString AllStandard = QStringLiteral(
    "CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE NOT NULL PRIMARY KEY, FirstName TEXT(255), "
    "LastName TEXT(255), Title TEXT(255), Sent TEXT(255), [Date] TEXT(255), Keyword1 TEXT(255), Keyword2 "
    "TEXT(255), Company LONGTEXT)");

TEST_F(ListFileCheckTest, AStandardListKeepsItsDataAndOrderAndGetsItsRules)
{
    const QString path = listFile(QStringLiteral("a.mdb"), AllStandard,
                                  {QStringLiteral("INSERT INTO AddressList VALUES ('a@example.com', 'Ann', '', NULL, "
                                                  "'SENT', '1/2/99', NULL, NULL, 'Acme')")});
    // Columns are compared before and after to show that a list already in shape is not
    // restructured.
    const QStringList before = columnsOf(path);
    EXPECT_EQ(VerifyAddressList(path), 0);
    EXPECT_EQ(columnsOf(path), before);

    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT FirstName || Sent || Company FROM AddressList")),
              QStringLiteral("AnnSENTAcme"));
    // An empty FirstName and a NULL Title are accepted, while an empty or absent EAddress throws a
    // VbError.
    db.execute(
        QStringLiteral("INSERT INTO AddressList (EAddress, FirstName, Title) VALUES ('b@example.com', '', NULL)"));
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES ('')")), VbError);
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO AddressList (FirstName) VALUES ('x')")), VbError);
    EXPECT_EQ(statusBar.texts.last(), QStringLiteral("1:Verifying: ") + path);
}

TEST_F(ListFileCheckTest, NonTextColumnsBecomeTextWithoutLosingAValue)
{
    // The address with a double quote in it checks that the rebuilt table still carries that row.
    const QString path = listFile(
        QStringLiteral("b.mdb"),
        QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE PRIMARY KEY, Zip INTEGER, "
                       "\"Score Card\" DOUBLE, Member BOOLEAN, Joined DATETIME, FirstName TEXT(255))"),
        {QStringLiteral("INSERT INTO AddressList VALUES ('a@example.com', 2138, 1.5, -1, '2000-01-02', 'Ann')"),
         QStringLiteral("INSERT INTO AddressList VALUES ('b@example.com', NULL, NULL, 0, '2000-01-02 13:05:00', "
                        "'Bob')"),
         QStringLiteral("INSERT INTO AddressList VALUES ('c\"q@example.com', 7, -2, NULL, NULL, 'Cy')")});
    EXPECT_EQ(VerifyAddressList(path), 0);
    // FirstName moves ahead of the converted columns, and the missing standard columns follow
    // them.
    EXPECT_EQ(columnsOf(path),
              QStringList({"EAddress TEXT(255)", "FirstName TEXT(255)", "Zip TEXT(255)", "Score Card TEXT(255)",
                           "Member TEXT(255)", "Joined TEXT(255)", "LastName TEXT(255)", "Title TEXT(255)",
                           "Sent TEXT(255)", "Date TEXT(255)", "Keyword1 TEXT(255)", "Keyword2 TEXT(255)"}));
    Recordset rs = Database::open(path).openRecordset(QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress"));
    // Rows are sorted by EAddress, so a, b and c match these in order. 2138 becomes "2138" and 1.5
    // becomes "1.5". Boolean -1 becomes "True" and 0 becomes "False". '2000-01-02' becomes
    // "1/2/2000", and with 13:05 it becomes "1/2/2000 1:05:00 PM". NULLs stay NULL.
    const QList<QVariantList> expected = {
        {"2138", "1.5", "True", "1/2/2000"},
        {QVariant(), QVariant(), "False", "1/2/2000 1:05:00 PM"},
        {"7", "-2", QVariant(), QVariant()},
    };
    for (const QVariantList &row : expected) {
        EXPECT_EQ(QVariantList({rs.value(QStringLiteral("Zip")), rs.value(QStringLiteral("Score Card")),
                                rs.value(QStringLiteral("Member")), rs.value(QStringLiteral("Joined"))}),
                  row);
        rs.moveNext();
    }
}

TEST_F(ListFileCheckTest, MissingStandardColumnsAndLeftOversAreMended)
{
    // STSLTEMP is a leftover to be dropped, and Keyword1 and Keyword2 are missing.
    const QString path =
        listFile(QStringLiteral("c.mdb"),
                 QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255), STSLTEMP TEXT(255), FirstName "
                                "TEXT(255), LastName TEXT(255), Title TEXT(255), Sent TEXT(255), [Date] TEXT(255))"),
                 {QStringLiteral("INSERT INTO AddressList VALUES ('a@example.com', 'junk', 'Ann', 'Lee', "
                                 "'Dr', NULL, NULL)")});
    VerifyAddressList(path);
    EXPECT_EQ(columnsOf(path),
              QStringList({"EAddress TEXT(255)", "FirstName TEXT(255)", "LastName TEXT(255)", "Title TEXT(255)",
                           "Sent TEXT(255)", "Date TEXT(255)", "Keyword1 TEXT(255)", "Keyword2 TEXT(255)"}));
    // One row with LastName Lee and a NULL Keyword1 shows the data survived and the added column
    // starts empty.
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT count(*) FROM AddressList WHERE Keyword1 IS NULL "
                                                         "AND LastName = 'Lee'")),
              1);
}

TEST_F(ListFileCheckTest, EveryFileIsCheckedAndForeignFilesArePassedOver)
{
    // The leading digits give the two files a fixed name order, matching the order of the expected
    // status texts; the second file's upper-case .MDB extension is still picked up.
    home.write(QStringLiteral("AddressLists/1 broken.mdb"),
               QByteArray("\x00\x01\x00\x00Standard Jet DB, not ours", 28));
    const QString good = listFile(QStringLiteral("2 good.MDB"), QStringLiteral("CREATE TABLE AddressList (EAddress "
                                                                               "TEXT(255), Zip INTEGER)"));
    CheckAddressLists();
    EXPECT_EQ(statusBar.texts, QStringList({QStringLiteral("1:Verifying: ") + ListFolder() + "1 broken.mdb",
                                            QStringLiteral("1:Verifying: ") + good}));
    // The good file's INTEGER Zip became text, so the broken file did not stop the run.
    EXPECT_EQ(Database::open(good).tableDef(QStringLiteral("AddressList")).column(QStringLiteral("Zip")).type, dbText);
    EXPECT_EQ(VerifyAddressList(ListFolder() + "1 broken.mdb"), JetErr::NotADatabase);
    EXPECT_EQ(VerifyAddressList(QStringLiteral("  ")), -1);
}

// The start-up check looks before it writes: a list already in shape, in
// the journal mode another tool left it, an empty file and a database
// without a list keep every byte, and nothing is left beside them. The two
// that are not lists are named in the error log.
TEST_F(ListFileCheckTest, ListsInShapeAndFilesThatAreNotListsKeepTheirBytes)
{
    const QString list = listFile(QStringLiteral("a.mdb"), AllStandard);
    // Verifying once first puts the list in shape before its bytes are recorded.
    VerifyAddressList(list);
    const QString other = listFile(QStringLiteral("c.mdb"), QStringLiteral("CREATE TABLE Other (x TEXT)"));
    for (const QString &path : {list, other})
        Database::open(path).execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    home.write(QStringLiteral("AddressLists/b.mdb"), QByteArray());
    const QString empty = ListFolder() + "b.mdb";
    QMap<QString, QByteArray> before;
    for (const QString &path : {list, empty, other})
        before.insert(path, readFileBytes(path));

    CheckAddressLists();
    for (const QString &path : {list, empty, other})
        EXPECT_EQ(readFileBytes(path), before.value(path)) << path.toStdString();
    // Hidden files are listed too, so a journal or temporary file left by the check would show up
    // here.
    EXPECT_EQ(QDir(ListFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.mdb", "b.mdb", "c.mdb"}));
    const QByteArray log = readFileBytes(appFile(QString::fromLatin1(AppNames::ErrorLog)));
    for (const QString &path : {empty, other})
        EXPECT_TRUE(log.contains((path + " is not a list").toUtf8())) << log.toStdString();
    EXPECT_FALSE(log.contains("a.mdb")) << log.toStdString();
}

} // namespace
