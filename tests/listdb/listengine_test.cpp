#include "fakehost.h"
#include "listdb/addresscopy.h"
#include "listdb/datatank.h"
#include "listdb/listcolumns.h"
#include "listdb/templistnames.h"
#include "listfiles.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include "platform/db/database.h"

#include <QFile>

namespace {

class ListEngineTest : public HomeTest
{
  protected:
    void SetUp() override { home.makeDataFolders(); }
    QString list(const QString &name) const { return home.file("AddressLists/" + name); }

    ScriptedPrompts prompts;
    FakeHost host;
    DataTank &tank = DataTank::instance();
};

// ---- extraction writer ----

int commit(DataTank &tank, QString address, QString first = {}, QString last = {}, const QString &cmd = {})
{
    QString keyword2, date, keyword1, sent;
    return tank.CommitTargetRecord(address, first, last, keyword2, date, keyword1, sent, cmd);
}

TEST_F(ListEngineTest, ExtractionWriterStoresOneRowPerCall)
{
    EXPECT_EQ(commit(tank, "", "", "", "KILL"), 0) << "KILL without a target does nothing";
    EXPECT_EQ(commit(tank, "a@x.com", "not_found", "Smith", "INIT"), 0);
    const QString target = CurrentTempListName();
    EXPECT_EQ(tank.TargetRecordCount, 1);
    EXPECT_EQ(host.emailWizardDouble.counter2, "1");
    EXPECT_EQ(tank.CurDataBaseName(), target);
    EXPECT_EQ(commit(tank, "A@X.COM"), 2) << "the same address in other case is refused";
    EXPECT_EQ(tank.TargetRecordCount, 2);
    QString longName(300, 'n');
    QString address = "b@x.com", first = "Not_Found", keyword2, date, keyword1, sent;
    EXPECT_EQ(tank.CommitTargetRecord(address, first, longName, keyword2, date, keyword1, sent), 0);
    EXPECT_EQ(longName.size(), 254) << "the caller's value is cut too";
    EXPECT_EQ(commit(tank, QString(250, 'c') + "@x.c"), 0);
    EXPECT_EQ(commit(tank, QString(251, 'c') + "@x.c"), 0) << "an address of 255 characters is passed over";
    EXPECT_TRUE(tank.GetTargetRecord("nobody@x.com"));
    EXPECT_EQ(commit(tank, "", "", "", "CLOSE"), 0);
    const QStringList rows = readRows(target, "EAddress");
    ASSERT_EQ(rows.size(), 3);
    // EAddress, FirstName, LastName, Keyword1, Keyword2, Date, Sent, Title
    EXPECT_EQ(rows[0], "a@x.com||Smith|||||<null>");
    EXPECT_EQ(rows[1], "b@x.com|Not_Found|" + QString(254, 'n') + "|||||<null>");
    EXPECT_EQ(tank.TargetRecordCount, 5);
}

TEST_F(ListEngineTest, ExtractionWriterKeepsEveryRowOfATargetItLeaves)
{
    EXPECT_EQ(commit(tank, "first@x.com", "", "", "INIT"), 0);
    const QString first = CurrentTempListName();
    for (int i = 0; i < 1200; ++i)
        EXPECT_EQ(commit(tank, QString("p%1@x.com").arg(i)), 0);
    EXPECT_EQ(commit(tank, "second@x.com", "", "", "INIT"), 0) << "a new target while one is open";
    const QString second = CurrentTempListName();
    EXPECT_EQ(commit(tank, "P7@x.com"), 0) << "each target has its own addresses";
    EXPECT_EQ(commit(tank, "second@x.com"), 2);
    EXPECT_EQ(commit(tank, "", "", "", "KILL"), 0);
    EXPECT_EQ(readRows(first).size(), 1201);
    EXPECT_EQ(readRows(second, "EAddress"), (QStringList{"P7@x.com|||||||<null>", "second@x.com|||||||<null>"}));
}

// ---- address copy between lists ----

TEST_F(ListEngineTest, CopyAndDeleteAddressesBetweenLists)
{
    makeList(list("target.mdb"), {"EAddress", "FirstName"}, {{"a@x.com", "Ann"}, {"b@x.com", "Bob"}});
    makeList(list("source.mdb"), {"EAddress"}, {{"A@X.com"}, {"c@x.com"}});
    Database target = Database::open(list("target.mdb"));
    Database source = Database::open(list("source.mdb"));
    CopyAddressesIn("AddressList", target, "AddressList", source);
    EXPECT_EQ(readRows(list("target.mdb"), "EAddress"), (QStringList{"a@x.com|Ann", "b@x.com|Bob", "c@x.com|<null>"}));
    DeleteAddressesIn("AddressList", target, "AddressList", source);
    EXPECT_EQ(readRows(list("target.mdb"), "EAddress"), QStringList{"b@x.com|Bob"});
}

TEST_F(ListEngineTest, OpenAppendFileWritesTheFlagOnlyToANewFile)
{
    const QString path = home.file("search.txt");
    OpenAppendFile(path, false)->close();
    OpenAppendFile(path, true)->write("x\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("#FALSE#\r\nx\r\n"));
}

// ---- list columns and sorting ----

class ListColumnsTest : public ListEngineTest
{
  protected:
    void SetUp() override
    {
        ListEngineTest::SetUp();
        makeList(path, {"EAddress", "FirstName", "Company", "Shoe Size", "Zip"}, {{"a@x.com", "Ann", "A", "5", "1"}});
        window.data.databaseName = path;
    }
    const QString path = list("Customers.mdb");
    FakeListWindow window;
};

TEST_F(ListColumnsTest, AddColumnAsksForANameAndRebinds)
{
    prompts.text("City");
    AddListColumn(window, window.data);
    EXPECT_EQ(readColumns(path).last(), "City");
    EXPECT_EQ(window.data.closes, 1);
    EXPECT_EQ(window.data.recordSource, "SELECT * FROM AddressList");
    EXPECT_EQ(window.grid.calls, (QStringList{"ClearFields", "Refresh", "ReBind", "Refresh"}));
    Database::open(path).execute("UPDATE AddressList SET City = ''");

    prompts.text("city").button(vbOK);
    AddListColumn(window, window.data);
    EXPECT_EQ(prompts.messages().last(), "Column already exists.");
    EXPECT_EQ(readColumns(path).size(), 6);
    EXPECT_EQ(window.data.refreshes, 2) << "the window is rebound after the message";

    prompts.cancel();
    AddListColumn(window, window.data);
    EXPECT_EQ(window.data.closes, 2) << "Cancel changes nothing";
}

TEST_F(ListColumnsTest, UnsavedListsAreRefused)
{
    window.data.databaseName = home.file("TEMP/NewMailingList0.mdb");
    prompts.button(vbOK).button(vbOK);
    AddListColumn(window, window.data);
    RemoveListColumns(window, window.data);
    EXPECT_EQ(prompts.messages(), (QStringList{"You must save your list before you can add a column.",
                                               "You must save your list before you can remove a column."}));
    EXPECT_EQ(window.data.closes, 0);
}

TEST_F(ListColumnsTest, RemoveDropsOnlyUserColumns)
{
    window.grid.captions = QStringList{"EAddress", "FirstName", "Company", "Shoe Size", "Zip", " "};
    window.grid.selStart = 1;
    window.grid.selEnd = 5;
    prompts.button(vbYes);
    RemoveListColumns(window, window.data);
    EXPECT_EQ(prompts.messages(),
              QStringList{"You have selected 4 column(s) for removal.\r\n1 of these columns are System columns and "
                          "cannot be removed\r\nThe other 3 will be.\r\nDo you want to continue?"});
    EXPECT_EQ(prompts.asked().last().title, "Column Removal Confirmation");
    EXPECT_EQ(readColumns(path), (QStringList{"EAddress", "FirstName"}));
    EXPECT_EQ(window.data.recordSource, "SELECT * FROM AddressList");
}

TEST(ColumnRemoval, Confirmation)
{
    ScriptedPrompts prompts;
    EXPECT_FALSE(ConfirmColumnRemoval(0, 0));
    prompts.button(vbOK).button(vbNo).button(vbYes);
    EXPECT_FALSE(ConfirmColumnRemoval(0, 2));
    EXPECT_FALSE(ConfirmColumnRemoval(1, 0));
    EXPECT_TRUE(ConfirmColumnRemoval(2, 0));
    EXPECT_EQ(prompts.messages(),
              (QStringList{"You have selected 2 system column(s).\r\nThe column(s) cannot be removed.",
                           "You have selected 1 column(s) to remove from your list.\r\nThis action is "
                           "irreversible.\r\nDo you want to continue?",
                           "You have selected 2 column(s) to remove from your list.\r\nThis action is "
                           "irreversible.\r\nDo you want to continue?"}));
}

TEST_F(ListColumnsTest, SortQuotesTheColumnName)
{
    SortAsc(window.data, "Shoe Size");
    EXPECT_EQ(window.data.recordSource, "Select * from AddressList ORDER BY \"Shoe Size\" ASC");
    SortDesc(window.data, "Zip");
    EXPECT_EQ(window.data.recordSource, "Select * from AddressList ORDER BY \"Zip\" DESC");
    EXPECT_EQ(window.data.refreshes, 2);
}

} // namespace
