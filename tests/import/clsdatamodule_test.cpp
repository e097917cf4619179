/*
 * Tests clsDataModule::CreateList, which copies the selected columns of a table in a source
 * database file into a new list's AddressList table in the file named by CurrentTempListName.
 * makeSource writes the source with the five scratch-table columns and the given rows, and rows
 * reads AddressList back in insert order. newDB is an out parameter: it gets the new list's path
 * on success and keeps its old value on any failure. ScriptedPrompts records any prompt, so tests
 * can check that a copy showed nothing or the one expected message.
 */
#include "import/clsdatamodule.h"

#include "listdb/templistnames.h"
#include "platform/db/database.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The mailbox processing's scratch table, as it hands it over.
const QStringList PopColumns = {"EAddress", "FirstName", "LastName", "Date", "MessageSubject"};

class DataModuleTest : public HomeTest
{
  protected:
    // Each test makes its own data folders, where the new list is written.
    void SetUp() override { home.makeDataFolders(); }

    // Builds a database file in the test home holding one table of PopColumns with default
    // definitions; the table name is quoted and values are bound, so odd names and values go in as
    // given, and each row needs at least five values.
    QString makeSource(const QString &name, const QList<QStringList> &rows, const QString &table = "POPTemp")
    {
        const QString path = home.file(name);
        Database db = Database::create(path);
        QList<ColumnDef> columns;
        for (const QString &column : PopColumns)
            columns << ColumnDef(column);
        db.createTable(table, columns);
        for (const QStringList &row : rows)
            db.execute("INSERT INTO " + quoteIdentifier(table) + " VALUES (?, ?, ?, ?, ?)",
                       {row[0], row[1], row[2], row[3], row[4]});
        return path;
    }

    static QStringList rows(const QString &path, const QStringList &columns)
    {
        Database db = Database::open(path);
        QStringList quoted;
        for (const QString &column : columns)
            quoted << quoteIdentifier(column);
        // rowid order gives the rows in the order they were copied; each row's values are joined
        // with a bar, so an empty value shows as nothing between two bars.
        Recordset set = db.openRecordset("SELECT " + quoted.join(", ") + " FROM AddressList ORDER BY rowid");
        QStringList out;
        for (; !set.eof(); set.moveNext()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values << set.value(i).toString();
            out << values.join('|');
        }
        return out;
    }

    ScriptedPrompts prompts;
    clsDataModule module;
};

TEST_F(DataModuleTest, CopiesTheMailboxScratchTableLeavingRepeatedAddressesOut)
{
    // The third address repeats the first in other letter case and is left out; the first one read
    // is kept.
    const QString source = makeSource("scratch.mdb", {{"ann@example.com", "Ann", "Lee", "5/1/2026", "Unsubscribe"},
                                                      {"bob@example.com", "Bob", "", "5/2/2026", "Returned mail"},
                                                      {"ANN@example.com", "Annie", "", "5/3/2026", "again"}});
    QString newDB = "unchanged";
    // An empty FieldMap keeps the source's column names.
    ASSERT_TRUE(module.CreateList(PopColumns, FieldMap{}, source, "POPTemp", newDB));
    EXPECT_EQ(newDB, CurrentTempListName());
    EXPECT_EQ(rows(newDB, PopColumns), (QStringList{"ann@example.com|Ann|Lee|5/1/2026|Unsubscribe",
                                                    "bob@example.com|Bob||5/2/2026|Returned mail"}));
    const TableDef list = Database::open(newDB).tableDef("AddressList");
    // MessageSubject is added as text of size 255 that allows empty values; the message says it is
    // the only column added, the other eight being already in the blank list.
    const ColumnDef &subject = list.column("MessageSubject");
    EXPECT_EQ(subject.type, dbText);
    EXPECT_EQ(subject.size, 255);
    EXPECT_TRUE(subject.allowZeroLength);
    EXPECT_EQ(list.columns.size(), 9) << "only the missing column is added";
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(DataModuleTest, AnEmptySourceGivesAnEmptyList)
{
    const QString source = makeSource("scratch.mdb", {});
    QString newDB;
    ASSERT_TRUE(module.CreateList(PopColumns, FieldMap{}, source, "POPTemp", newDB));
    EXPECT_TRUE(rows(newDB, {"EAddress"}).isEmpty());
}

TEST_F(DataModuleTest, EmptySelectedNamesAreSkippedAndTheMapRenames)
{
    const QString source = makeSource("scratch.mdb", {{"ann@example.com", "Ann", "Lee", "", "Hello"}});
    QString newDB;
    // MessageSubject is renamed to Title and Date is mapped to an empty name; the empty entries in
    // the selection are skipped.
    const FieldMap map = {{"MessageSubject", "Title"}, {"Date", ""}};
    ASSERT_TRUE(module.CreateList({"", "EAddress", "", "MessageSubject", "Date"}, map, source, "POPTemp", newDB));
    // FirstName was not selected but exists in the blank list, so it reads as empty.
    EXPECT_EQ(rows(newDB, {"EAddress", "Title", "FirstName"}), QStringList{"ann@example.com|Hello|"});
    EXPECT_FALSE(Database::open(newDB).tableDef("AddressList").hasColumn("MessageSubject"));
}

TEST_F(DataModuleTest, PathsAndNamesFromOutsideAreNotSqlText)
{
    // The file name and table name carry quotes, brackets and a semicolon, which the copy must
    // handle as names, never as SQL.
    const QString source =
        makeSource("it's \"odd\"].mdb", {{"ann@example.com", "Ann", "", "", ""}}, "Pop\"Temp]; DROP TABLE x");
    QString newDB;
    ASSERT_TRUE(module.CreateList({"EAddress", "FirstName"}, FieldMap{}, source, "Pop\"Temp]; DROP TABLE x", newDB));
    EXPECT_EQ(rows(newDB, {"EAddress", "FirstName"}), QStringList{"ann@example.com|Ann"});
}

TEST_F(DataModuleTest, AFailedCopyReturnsFalseAndKeepsTheOldPath)
{
    const QString source = makeSource("scratch.mdb", {{"ann@example.com", "Ann", "", "", ""}});
    struct Case
    {
        const char *why;
        QStringList selected;
        QString path;
        QString table;
    };
    // Three kinds of failure: a column the source lacks, a missing source file, and a missing
    // table.
    const Case cases[] = {
        {"a selected column the source lacks", {"EAddress", "Company"}, source, "POPTemp"},
        {"a missing source file", {"EAddress"}, home.file("gone.mdb"), "POPTemp"},
        {"a missing table", {"EAddress"}, source, "Nothing"},
    };
    for (const Case &c : cases) {
        QString newDB = "unchanged";
        EXPECT_FALSE(module.CreateList(c.selected, FieldMap{}, c.path, c.table, newDB)) << c.why;
        EXPECT_EQ(newDB, "unchanged") << c.why;
        // Even when the copy fails, the blank list file stays in the temp folder.
        EXPECT_TRUE(QFile::exists(CurrentTempListName())) << "the blank list stays in the temp folder";
    }
    EXPECT_TRUE(prompts.asked().isEmpty()) << "failures of the copy show nothing";
}

TEST_F(DataModuleTest, NoSelectedColumnIsReported)
{
    const QString source = makeSource("scratch.mdb", {});
    // One OK is queued for the single message that an all-empty selection shows.
    prompts.button(vbOK);
    QString newDB;
    EXPECT_FALSE(module.CreateList({"", ""}, FieldMap{}, source, "POPTemp", newDB));
    EXPECT_EQ(prompts.messages(), QStringList{"Could not Validate Selected Fields"});
}

} // namespace
