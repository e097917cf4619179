/*
 * Tests adding, removing and sorting the columns of a saved list's AddressList table through a
 * FakeListWindow whose data control and grid record the calls made on them. SetUp writes a one-row
 * list into the AddressLists folder with five columns, one of them with a space in its name, and
 * binds the window's data control to that file. ScriptedPrompts supplies typed names and button
 * answers in order and keeps each message's text.
 */
#include "fakehost.h"
#include "listfiles.h"
#include "listwin/listcolumns.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include "platform/db/database.h"

namespace {

class ListColumnsTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        home.makeDataFolders();
        makeList(path, {"EAddress", "FirstName", "Company", "Shoe Size", "Zip"}, {{"a@x.com", "Ann", "A", "5", "1"}});
        window.data.databaseName = path;
    }
    const QString path = home.file("AddressLists/Customers.mdb");
    ScriptedPrompts prompts;
    FakeHost host;
    FakeListWindow window;
};

TEST_F(ListColumnsTest, AddColumnAsksForANameAndRebinds)
{
    prompts.text("City");
    AddListColumn(window, window.data);
    // "City" is appended last. The data control is closed once and rebound to the whole table, and
    // the grid is cleared, refreshed, rebound and refreshed again in that order.
    EXPECT_EQ(readColumns(path).last(), "City");
    EXPECT_EQ(window.data.closes, 1);
    EXPECT_EQ(window.data.recordSource, "SELECT * FROM AddressList");
    EXPECT_EQ(window.grid.calls, (QStringList{"ClearFields", "Refresh", "ReBind", "Refresh"}));
    Database::open(path).execute("UPDATE AddressList SET City = ''");

    // "city" matches City ignoring case, so the box is answered with OK and no column is added.
    prompts.text("city").button(vbOK);
    AddListColumn(window, window.data);
    EXPECT_EQ(prompts.messages().last(), "Column already exists.");
    EXPECT_EQ(readColumns(path).size(), 6);
    EXPECT_EQ(window.data.refreshes, 2) << "the window is rebound after the message";

    // Cancel at the name prompt leaves the close count at 2, so nothing was closed or rebound.
    prompts.cancel();
    AddListColumn(window, window.data);
    EXPECT_EQ(window.data.closes, 2) << "Cancel changes nothing";
}

TEST_F(ListColumnsTest, AColumnNameTypedWithOuterBlanksIsAddedWithoutThem)
{
    // The all-blank second answer trims to nothing and is ignored.
    prompts.text(" two words ").text("   ");
    AddListColumn(window, window.data);
    AddListColumn(window, window.data);
    EXPECT_EQ(readColumns(path), (QStringList{"EAddress", "FirstName", "Company", "Shoe Size", "Zip", "two words"}));
    EXPECT_EQ(window.data.closes, 1) << "a name of blanks changes nothing";
}

TEST_F(ListColumnsTest, UnsavedListsAreRefused)
{
    // A list file in the temp folder counts as unsaved.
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
    // The trailing " " caption counts as no column, so the five selected indexes give 4 columns in
    // the message.
    window.grid.captions = QStringList{"EAddress", "FirstName", "Company", "Shoe Size", "Zip", " "};
    window.grid.selected = {1, 2, 3, 4, 5};
    prompts.button(vbYes);
    RemoveListColumns(window, window.data);
    EXPECT_EQ(prompts.messages(),
              QStringList{"You have selected 4 column(s) for removal.\r\n1 of these columns are System columns and "
                          "cannot be removed: FirstName.\r\nThe other 3 will be: Company, Shoe Size, Zip.\r\nDo you "
                          "want to continue?"});
    EXPECT_EQ(prompts.asked().last().title, "Column Removal Confirmation");
    // FirstName is a system column and stays. Only Company, Shoe Size and Zip are dropped.
    EXPECT_EQ(readColumns(path), (QStringList{"EAddress", "FirstName"}));
    EXPECT_EQ(window.data.recordSource, "SELECT * FROM AddressList");
}

TEST_F(ListColumnsTest, RemoveDropsTheSelectedColumnsAndNoneBetweenThem)
{
    window.grid.captions = readColumns(path);
    window.grid.selected = {2, 4}; // Company and Zip, Shoe Size between them
    prompts.button(vbYes);
    RemoveListColumns(window, window.data);
    EXPECT_EQ(prompts.messages(), QStringList{"You have selected 2 column(s) to remove from your list: Company, "
                                              "Zip.\r\nThis action is irreversible.\r\nDo you want to continue?"});
    EXPECT_EQ(readColumns(path), (QStringList{"EAddress", "FirstName", "Shoe Size"}));
    // Shoe Size keeps its value "5" after the columns on both sides of it are dropped.
    EXPECT_EQ(Database::open(path).scalar("SELECT [Shoe Size] FROM AddressList").toString(), "5");
}

TEST(ColumnRemoval, Confirmation)
{
    ScriptedPrompts prompts;
    // With nothing selected, no box is shown and false comes back. The three messages checked
    // below come from the three later calls.
    EXPECT_FALSE(ConfirmColumnRemoval({}, {}));
    prompts.button(vbOK).button(vbNo).button(vbYes);
    // With only system columns selected, an OK box says they cannot be removed and false is
    // returned.
    EXPECT_FALSE(ConfirmColumnRemoval({}, {"EAddress", "Sent"}));
    EXPECT_FALSE(ConfirmColumnRemoval({"City"}, {}));
    // "Rate %1" appears unchanged in the message, so column names are not treated as argument
    // markers.
    EXPECT_TRUE(ConfirmColumnRemoval({"City", "Rate %1"}, {}));
    EXPECT_EQ(prompts.messages(),
              (QStringList{"You have selected 2 system column(s): EAddress, Sent.\r\nThe column(s) cannot be removed.",
                           "You have selected 1 column(s) to remove from your list: City.\r\nThis action is "
                           "irreversible.\r\nDo you want to continue?",
                           "You have selected 2 column(s) to remove from your list: City, Rate %1.\r\nThis action "
                           "is irreversible.\r\nDo you want to continue?"}));
}

TEST_F(ListColumnsTest, SortQuotesTheColumnName)
{
    SortAsc(window.data, "Shoe Size");
    // The name goes inside double quotes in usertextkey, so a name with a space such as "Shoe
    // Size" stays one argument.
    EXPECT_EQ(window.data.recordSource, "Select * from AddressList ORDER BY usertextkey(\"Shoe Size\") ASC");
    SortDesc(window.data, "Zip");
    EXPECT_EQ(window.data.recordSource, "Select * from AddressList ORDER BY usertextkey(\"Zip\") DESC");
    EXPECT_EQ(window.data.refreshes, 2);
}

} // namespace
