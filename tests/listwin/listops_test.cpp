/*
 * Tests the list engine functions directly on list database files in a test home folder: merge,
 * clean, find duplicates, filter and export. A merge, clean, find-duplicates or filter call
 * returns a result list path on success, and otherwise a text beginning with "<" (Cancel, Cancel:,
 * Error: or No Records). Messages go to ScriptedPrompts and status texts to FakeHost. Every
 * message box needs an OK queued with ok() before the call, and newMessages() returns only what
 * was shown since it was last called.
 */
#include "fakehost.h"
#include "listwin/listenginecalls.h"
#include "listdb/templistnames.h"
#include "listfiles.h"
#include "sourcefiles.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include "platform/db/database.h"
#include "platform/db/tabledef.h"
#include "platform/ui/forms.h"

#include <QFile>

namespace {

class ListOpsTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        home.makeDataFolders();
        makeList(first, {"EAddress", "FirstName", "City"},
                 {{"a@x.com", "Ann", "Oslo"}, {"b@x.com", "Bob", "Rome"}, {"d@x.com", "", "Nice"}});
        makeList(second, {"EAddress", "city", "LastName"}, {{"A@X.COM", "Paris", "Zed"}, {"c@x.com", "Lyon", "Cy"}});
        makeList(empty, {"EAddress", "FirstName"}, {});
    }
    // Path of a list file in the home's AddressLists folder.
    QString list(const QString &name) const { return home.file("AddressLists/" + name); }

    // Messages shown since the last call.
    QStringList newMessages()
    {
        const QStringList all = prompts.messages();
        const QStringList fresh = all.mid(m_seen);
        // Moves the mark to the end, so the next call sees only later messages.
        m_seen = all.size();
        return fresh;
    }
    // Answers the next messages with OK.
    void ok(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            prompts.button(vbOK);
    }

    ScriptedPrompts prompts;
    FakeHost host;
    qsizetype m_seen = 0;
    // These run after the base class is built, so list() can already use home.
    const QString first = list("first.mdb");
    const QString second = list("second.mdb");
    const QString empty = list("empty.mdb");
};

TEST_F(ListOpsTest, MergeKeepsTheFirstListsRowAndNamesColumnsOnBothSides)
{
    const QString result = gMergeLists(first, second);
    ASSERT_FALSE(result.startsWith('<')) << result.toStdString();
    EXPECT_EQ(result, CurrentTempListName());
    // the second list's columns first; City and city are one column; the
    // first list's row of a@x.com takes the LastName only the second has
    EXPECT_EQ(readColumns(result), (QStringList{"EAddress", "city", "LastName", "FirstName"}));
    EXPECT_EQ(readRows(result, "EAddress"), (QStringList{"a@x.com|Oslo|Zed|Ann", "b@x.com|Rome|<null>|Bob",
                                                         "c@x.com|Lyon|Cy|<null>", "d@x.com|Nice|<null>|"}));
    EXPECT_EQ(Database::open(result).tableDef("AddressList").primaryKeyName, "MyPrKey");
    EXPECT_EQ(host.statusTexts, (QStringList{"3:Merging...", "3:"}));
}

// A mailbox both lists hold keeps the first list's row, its letters and its
// values, empty ones too; the columns only the second list has come from the
// second's first row of that mailbox. What was not added is named.
TEST_F(ListOpsTest, MergeKeepsTheFirstListsRowFillsWhatOnlyTheSecondHasAndNamesWhatItLeftOut)
{
    // The same address as ZOE with a combining diaeresis, which the merge treats as a repeat of
    // this one.
    const QString zoe = QStringLiteral("zo\u00EB@x.com");
    makeList(list("customers.mdb"), {"EAddress", "FirstName", "Orders"},
             {{"Ann@Shop.example", "Ann", "3"},
              {"bob@x.com", "", "1"},
              {zoe, "Zoe", "2"},
              {QStringLiteral("ZOE\u0308@x.com"), "Zoe again", "5"}});
    // Its address column as another program names it, which may hold Null.
    makeList(list("signups.mdb"), {"eaddress", "FirstName", "Source"},
             {{"ann@shop.example", "ANN", "web"},
              {"<BOB@X.COM>", "Robert", "fair"},
              {"cy@x.com", "Cy", "web"},
              {"cy@X.com ", "Cy again", "mail"},
              {kNull, "Nobody", "fair"}});
    // The rows are matched ignoring case, surrounding angle brackets and a trailing space.
    // Customers gives 3 rows, with its second Zoe left out. Signups gives 1 new row (cy): ann and
    // BOB match Customers, the second cy repeats and the Null address is dropped. bob keeps its
    // empty FirstName and takes Source from Signups.
    MergeAccount rows;
    const QString result = gMergeLists(list("customers.mdb"), list("signups.mdb"), &rows);
    ASSERT_FALSE(result.startsWith('<')) << result.toStdString();
    EXPECT_EQ(readColumns(result), (QStringList{"eaddress", "FirstName", "Source", "Orders"}));
    EXPECT_EQ(readRows(result), (QStringList{"Ann@Shop.example|Ann|web|3", "bob@x.com||fair|1", zoe + "|Zoe|<null>|2",
                                             "cy@x.com|Cy|web|<null>"}));
    EXPECT_EQ(rows.text("Customers", "Signups"),
              "In the new list: 3 rows of Customers and 1 row of Signups.\n"
              "2 rows of Signups hold an address of Customers and were not added: the row of Customers is kept, "
              "with the columns only Signups has filled from it.\n"
              "1 row of Customers repeats an address earlier in it and was left out.\n"
              "1 row of Signups has no address and was left out.\n"
              "1 row of Signups repeats an address earlier in it and was left out.");
}

// The refusals differ: a file that cannot be opened gives "<Error:", and an empty side gives
// "<Cancel". Each shows one message, and any status text set is left cleared.
TEST_F(ListOpsTest, MergeRefusals)
{
    struct Case
    {
        QString a;
        QString b;
        QString message;
        QString result;
    };
    const Case cases[] = {
        {list("first.MDB"), second, "Error opening " + list("first.MDB"), "<Error:"},
        {empty, second, "Both elements of a Merge operation must contain records.", "<Cancel"},
        {first, empty, "Both elements of a Merge operation must contain records.", "<Cancel"},
    };
    for (const Case &c : cases) {
        ok();
        host.statusTexts.clear();
        EXPECT_EQ(gMergeLists(c.a, c.b), c.result);
        EXPECT_EQ(newMessages(), QStringList{c.message});
        EXPECT_TRUE(host.statusTexts.isEmpty() || host.statusTexts.last() == "3:");
    }
    // A table without an address column counts as no address list.
    Database other = Database::create(list("other.mdb"));
    other.execute("CREATE TABLE AddressList (Name TEXT)");
    other.close();
    ok();
    EXPECT_EQ(gMergeLists(list("other.mdb"), second), "<Error:");
    EXPECT_EQ(newMessages(), QStringList{"Both elements of a Merge action must be valid Plenvox address lists"});
}

TEST_F(ListOpsTest, CleanNeedsTwoListWindowsAndRemovesTheSecondListsAddresses)
{
    // Without open windows tagged with both paths the clean refuses at once.
    ok();
    EXPECT_EQ(gCleanList(first, second), "<Cancel");
    EXPECT_EQ(newMessages(), QStringList{"You must have two lists open to perform this action."});
    // The windows exist only to carry the paths as tags.
    for (const QString &path : {first, second})
        Forms::setTag(new FakeListWindow, path);
    const QString result = gCleanList(first, second);
    ASSERT_FALSE(result.startsWith('<')) << result.toStdString();
    EXPECT_EQ(readColumns(result), (QStringList{"EAddress", "city", "LastName", "FirstName"}));
    EXPECT_EQ(readRows(result), (QStringList{"b@x.com|Rome|<null>|Bob", "d@x.com|Nice|<null>|"}));
    EXPECT_TRUE(Database::open(result).tableDef("AddressList").primaryKey.isEmpty());
    EXPECT_EQ(host.statusTexts, (QStringList{"3:Scrubbing...", "3:"}));

    makeList(list("all.mdb"), {"EAddress"}, {{"A@x.com"}, {"B@X.com"}, {"d@x.COM"}});
    // Every address of first is removed, whatever its case, so nothing remains.
    EXPECT_EQ(gCleanList(first, list("all.mdb")), "<No Records");
    EXPECT_EQ(gCleanList(first, empty), "<Cancel");
}

TEST_F(ListOpsTest, FindDuplicatesTakesTheFirstListsRowsCaseBlind)
{
    const QString result = gFindDuplicates(first, second);
    ASSERT_FALSE(result.startsWith('<')) << result.toStdString();
    EXPECT_EQ(readColumns(result), (QStringList{"EAddress", "city", "LastName", "FirstName"}));
    EXPECT_EQ(readRows(result), QStringList{"a@x.com|Oslo|<null>|Ann"});

    makeList(list("none.mdb"), {"EAddress"}, {{"z@x.com"}});
    EXPECT_EQ(gFindDuplicates(first, list("none.mdb")), "<No Records");
    // A file that is not a list gives the error text as the result, whichever side it is on.
    EXPECT_EQ(gFindDuplicates(list("nope.txt"), second), "<Error: Unable to open " + list("nope.txt") + " for input");
    EXPECT_EQ(gFindDuplicates(first, list("nope.txt")), "<Error: Unable to open " + list("nope.txt") + " for input");
    ok();
    EXPECT_EQ(gFindDuplicates(first, empty), "<Cancel");
}

TEST_F(ListOpsTest, FilterSelectsRowsAndEmptyTextBecomesNull)
{
    struct Case
    {
        QString criterion;
        QStringList rows;
    };
    const Case cases[] = {
        {R"(WHERE (([AddressList].[City] = "Rome")))", {"b@x.com|Bob|Rome"}},
        {R"(WHERE (([AddressList].[FirstName] Like "a*") OR ([AddressList].[City] = "Nice")))",
         {"a@x.com|Ann|Oslo", "d@x.com|<null>|Nice"}},
    };
    for (const Case &c : cases) {
        const QString result = gFilterList(first, c.criterion);
        ASSERT_FALSE(result.startsWith('<')) << result.toStdString();
        EXPECT_EQ(readColumns(result), (QStringList{"EAddress", "FirstName", "City"}));
        EXPECT_EQ(readRows(result), c.rows) << c.criterion.toStdString();
    }
    makeList(list("quote.mdb"), {"EAddress", "LastName"}, {{"o@x.com", "O\"Brien"}, {"p@x.com", "Plain"}});
    // A doubled quote inside the string matches a single quote in the value.
    const QString quoted = gFilterList(list("quote.mdb"), R"(WHERE ([AddressList].[LastName] = "O""Brien"))");
    ASSERT_FALSE(quoted.startsWith('<')) << quoted.toStdString();
    EXPECT_EQ(readRows(quoted), QStringList{"o@x.com|O\"Brien"});
    EXPECT_EQ(gFilterList(first, R"(WHERE ([AddressList].[City] = "Nowhere"))"), "<No Records");
}

TEST_F(ListOpsTest, FilterAsksTheBuilderAndRefusesBadOrWritingCriteria)
{
    // An empty criterion asks the builder, and this empty answer cancels the filter.
    host.sqlDialogAnswers << "";
    const QString next = home.file("temp/NewMailingList");
    EXPECT_EQ(gFilterList(first, ""), "<Cancel");
    EXPECT_EQ(host.sqlDialogCalls, QStringList{"AddressList|0|" + first + "|"});
    EXPECT_FALSE(QFile::exists(CurrentTempListName())) << "a cancelled builder leaves no file";

    // An unknown column, a second statement and an unclosed clause are each refused with
    // "<Cancel:" and one exclamation message.
    for (const QString &bad : {QString("WHERE (([AddressList].[Nope] = 1))"),
                               QString("WHERE 1; DELETE FROM AddressList"), QString("WHERE ((")}) {
        ok();
        EXPECT_EQ(gFilterList(first, bad), "<Cancel:") << bad.toStdString();
        const QStringList shown = newMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("The selection criteria you supplied appears to have an error"));
        EXPECT_EQ(prompts.asked().last().style & vbExclamation, vbExclamation);
    }
    EXPECT_EQ(readRows(first).size(), 3) << "the source list is untouched";

    // One OK for each of the two messages below.
    ok(2);
    EXPECT_EQ(gFilterList(empty, "WHERE 1"), "<Cancel");
    EXPECT_EQ(newMessages(), QStringList{"There are no records to select from"});
    EXPECT_EQ(gFilterList(list("missing.mdb"), "WHERE 1"),
              "<Error: Unable to open " + list("missing.mdb") + " for input");
    EXPECT_TRUE(newMessages().value(0).startsWith("Error 3024 in Filter List\r\n"));
}

TEST_F(ListOpsTest, ExportWritesDelimitedTextAndReplacesAFile)
{
    // The Note value holds quotes, a comma and a line break; the second row holds a Null and an
    // empty text.
    makeList(list("export.mdb"), {"EAddress", "FirstName", "Note"},
             {{"a@x.com", "Ann", "says \"hi\", then\r\nleaves"}, {"b@x.com", kNull, ""}});
    const QString target = home.file("out/list.txt");
    home.write("out/list.txt", "old content that is longer than the new one, surely, by a good many characters......");
    gExportList(list("export.mdb"), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each text is quoted and its quotes doubled, and the line break stays inside the quotes. Null
    // is written as nothing and an empty text as "". The longer old content leaves no tail behind.
    EXPECT_EQ(file.readAll(), QByteArray("\"EAddress\",\"FirstName\",\"Note\"\r\n"
                                         "\"a@x.com\",\"Ann\",\"says \"\"hi\"\", then\r\nleaves\"\r\n"
                                         "\"b@x.com\",,\"\"\r\n"));
    ok(2);
    gExportList(empty, target);
    gExportList(list("nope.txt"), target);
    EXPECT_EQ(newMessages(),
              (QStringList{"There are no records to export", "Unable to open " + list("nope.txt") + " for input"}));
}

TEST_F(ListOpsTest, FilterKeepsATypedCriterionToOneConditionOnTheListsRows)
{
    {
        Database list = Database::open(first);
        list.execute("CREATE TABLE OtherTable (value TEXT)");
        list.execute("INSERT INTO OtherTable VALUES ('other@example.com')");
    }
    // Each criterion closes the condition early to add more: an always-true OR, rows from another
    // table, or an insert into the source. Each is refused, and the source keeps its 3 rows.
    for (const QString &criterion :
         {QString(R"(WHERE ([AddressList].[City] = "Oslo")) OR ((1=1))"),
          QString("WHERE 1=0) UNION SELECT value, value, value FROM OtherTable --"),
          QString("WHERE 1=1)) INSERT INTO [source].[AddressList] (EAddress) SELECT 'planted@example.com' RETURNING "
                  "EAddress, EAddress, EAddress --")}) {
        ok();
        EXPECT_EQ(gFilterList(first, criterion), "<Cancel:") << criterion.toStdString();
        const QStringList shown = newMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("The selection criteria you supplied appears to have an error"));
    }
    EXPECT_EQ(readRows(first).size(), 3) << "the source list is untouched";
}

TEST_F(ListOpsTest, TheImportWizardsInterruptStopsACriterionThatNeverEnds)
{
    // An open import wizard with its interrupt set stops the endless recursive query.
    host.wizardOpen = true;
    host.wizard.ImportInterrupt = true;
    ok();
    EXPECT_EQ(gFilterList(first, "WHERE EAddress IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                 "FROM c) SELECT x FROM c)"),
              "<Cancel:");
    EXPECT_EQ(newMessages(), QStringList{"Operation canceled by user."});
}

TEST_F(ListOpsTest, AnExportThatWritesNothingLeavesTheOldFileAsItWas)
{
    const QByteArray old("old export");
    home.write("out/list.txt", old);
    const QString target = home.file("out/list.txt");
    ok(2);
    // Neither call writes anything, so the old bytes must still be there.
    gExportList(empty, target);
    gExportList(list("nope.txt"), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);

    // A target that cannot be written is told, not passed over.
    ok();
    gExportList(first, home.file("no such folder/list.txt"));
    // This test never called newMessages(), so the third message follows the two shown above.
    EXPECT_TRUE(newMessages().value(2).startsWith("The list could not be exported.\r\n"))
        << prompts.messages().join('|').toStdString();
}

} // namespace
