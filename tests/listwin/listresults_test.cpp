/*
 * Runs the list operations behind the main window's tools (Merge Lists, Find Duplicates, Select
 * from List) on small temporary lists and checks what they produce. The fixture registers the list
 * commands on the frame's command set. It opens each list through the opener as the active
 * subwindow, and it finds result windows by collecting every form named frmList. Each test then
 * compares the rows of the resulting list with what the summary spy recorded: titles, frames with
 * caption and count, and account texts.
 */
#include "listwinfixture.h"

#include "listfiles.h"
#include "listwin/frmlist.h"
#include "listwin/listcommands.h"

#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Frame = ListActionSummary::Frame;

// List operations started from the main window's tools, on small lists.
class ListResults : public ComposedListTest
{
  protected:
    ListResults()
    {
        // Registers the commands once per test, before any body clicks a tool id. The trailing int
        // callback does nothing here.
        registerListCommands(frame.commands(), opener, operations, [](int) {});
    }

    frmList *openList(const QString &caption, const QList<QStringList> &rows)
    {
        return openFile(caption, makeTempList(rows));
    }
    frmList *openFile(const QString &caption, const QString &path)
    {
        frmList *window = opener.openListWindow(path, QStringLiteral("AddressList"), caption, false);
        // The new list becomes the active subwindow, as a user's open would leave it.
        frame.mdiArea()->setActiveSubWindow(window);
        return window;
    }
    static QList<frmList *> listWindows()
    {
        QList<frmList *> windows;
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            windows << qobject_cast<frmList *>(w);
        return windows;
    }
    static void closeLists()
    {
        for (frmList *window : listWindows()) {
            // The changed flag is cleared first, so each window is deleted as an unchanged list.
            window->controller().mbDataChanged = false;
            delete window;
        }
    }
    // Clicks Merge Lists; the path of the list it opened.
    QString mergeLists()
    {
        // Counts the list windows before the click. A window more afterwards means the merge made
        // a list, and its tag (the file path) is returned; otherwise the result is empty, which
        // the tests assert against.
        const qsizetype before = listWindows().size();
        frame.commands().click(QStringLiteral("id_ToolsMergeLists"));
        return listWindows().size() > before ? Forms::tag(listWindows().last()) : QString();
    }
};

// A shop's customers and its sign-ups, one customer signed up again in other
// capitals: whether two lists are open or more, and so the chooser asks
// which, Merge Lists gives the same list, row for row, keeping the
// customer's row and taking the sign-up's Source into it.
TEST_F(ListResults, MergeListsGivesTheSameListByEitherRoad)
{
    const QString customers = home.file("AddressLists/Customers.mdb");
    const QString signups = home.file("AddressLists/Signups.mdb");
    makeList(customers, {"EAddress", "FirstName", "Orders"},
             {{"Ann@Shop.example", "Ann", "3"}, {"bob@x.com", "Bob", "1"}});
    makeList(signups, {"EAddress", "FirstName", "Source"},
             {{"ann@shop.example", "ANN", "web"}, {"cy@x.com", "Cy", "fair"}});
    const QStringList merged{"Ann@Shop.example|Ann|web|3", "bob@x.com|Bob|<null>|1", "cy@x.com|Cy|fair|<null>"};
    const QString account =
        "In the new list: 2 rows of Customers and 1 row of Signups.\n"
        "1 row of Signups holds an address of Customers and was not added: the row of Customers is kept, with the "
        "columns only Signups has filled from it.";

    // Two lists open: the earlier loaded is the first.
    openFile("Customers", customers);
    openFile("Signups", signups);
    // No chooser handler is set yet: with exactly two lists the merge runs without asking which
    // lists to use.
    const QString atOnce = mergeLists();
    ASSERT_FALSE(atOnce.isEmpty());
    // Clears both windows so the second round holds only the three lists it opens.
    closeLists();

    // Three open, Customers last: the user picks it in the first box, "Merge",
    // and Signups in the second, "and", with the keys, and presses Enter.
    openFile("Signups", signups);
    openList("Members", {{"dee@x.com"}});
    openFile("Customers", customers);
    QStringList preselected;
    // The handler must be in place before the click shows the chooser. Loaded order is Signups,
    // Members, Customers, and the boxes open on Signups and Members. Two Downs move the first box
    // Signups→Members→Customers; Tab, then one Up moves the second box Members→Signups.
    prompts.shown([&](QWidget *chooser) {
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        auto *merge = chooser->findChild<QComboBox *>("cboListOperation1");
        auto *with = chooser->findChild<QComboBox *>("cboListOperation0");
        preselected << merge->currentText() << with->currentText();
        ASSERT_EQ(QApplication::focusWidget(), merge);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), with);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(merge->currentText(), "Customers");
        EXPECT_EQ(with->currentText(), "Signups");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const QString chosen = mergeLists();
    EXPECT_EQ(preselected, (QStringList{"Signups", "Members"})) << "the first two loaded, in the order read";
    ASSERT_FALSE(chosen.isEmpty());

    // Both roads must give the same list. Ann's customer row keeps its casing and Orders 3 and
    // takes Source "web" from the sign-up. Bob has no Source and Cy has no Orders, which readRows
    // shows as <null>.
    EXPECT_EQ(readColumns(chosen), readColumns(atOnce));
    EXPECT_EQ(readRows(chosen), readRows(atOnce));
    EXPECT_EQ(readRows(atOnce), merged);
    // One summary per merge. In both rounds the inputs are listed Customers then Signups, although
    // the second round loaded Signups first.
    ASSERT_EQ(spy.frames.size(), 2);
    for (const QList<Frame> &frames : spy.frames) {
        EXPECT_EQ(frames[1].caption, "Input - Customers");
        EXPECT_EQ(frames[2].caption, "Input - Signups");
    }
    EXPECT_EQ(spy.accounts, (QStringList{account, account}));
}

TEST_F(ListResults, FindDuplicatesOfTwoListsShowsTheCommonAddressesWithTheirSummary)
{
    openList(QStringLiteral("Members"), {{"ann@x.org"}, {"bob@x.org"}, {"cy@x.org"}});
    openList(QStringLiteral("Customers"), {{"bob@x.org"}, {"cy@x.org"}, {"dee@x.org"}});
    // Called on the operations directly, not through a tool click. Only bob and cy are in both
    // lists, so the output counts 2 and each input counts 3.
    operations.findDuplicates();
    ASSERT_EQ(captions(), QStringList({"Members", "Customers", "Untitled Mailing List 1"}));
    EXPECT_EQ(addresses(Forms::tag(Forms::named(QStringLiteral("frmList")).last())),
              QStringList({"bob@x.org", "cy@x.org"}));
    ASSERT_EQ(spy.titles, QStringList{"Find Duplicates Summary"});
    EXPECT_EQ(spy.frames[0], QList<Frame>({{true, "Output - Untitled Mailing List 1", 2},
                                           {true, "Input - Members", 3},
                                           {true, "Input - Customers", 3}}));
}

TEST_F(ListResults, SelectFromListShowsTheSelectedRowsWithTheirSummary)
{
    openList(QStringLiteral("Members"), {{"ann@x.org", "Ann"}, {"bob@x.org", "Bob"}, {"amy@x.org", "Amy"}});
    // The criterion the host hands the filter: FirstName starting with A matches ann and amy, so
    // the output keeps 2 of the 3 rows in their input order.
    host.criterion = QStringLiteral(R"(WHERE (([AddressList].[FirstName] Like "A*")))");
    frame.commands().click(QStringLiteral("id_ToolsFilter"));
    ASSERT_EQ(captions(), QStringList({"Members", "Untitled Mailing List 1"}));
    EXPECT_EQ(addresses(Forms::tag(Forms::named(QStringLiteral("frmList")).last())),
              QStringList({"ann@x.org", "amy@x.org"}));
    ASSERT_EQ(spy.titles, QStringList{"Record Selection Summary"});
    EXPECT_EQ(spy.frames[0][0], (Frame{true, "Output - Untitled Mailing List 1", 2}));
    EXPECT_EQ(spy.frames[0][1], (Frame{true, "Input - Members", 3}));
}

TEST_F(ListResults, ASelectionThatFindsNothingShowsTheNoRecordsSummary)
{
    openList(QStringLiteral("Members"), {{"ann@x.org", "Ann"}});
    // Nothing matches Zed: no new window opens, but the summary still shows, with an output frame
    // of 0 records.
    host.criterion = QStringLiteral(R"(WHERE (([AddressList].[FirstName] = "Zed")))");
    frame.commands().click(QStringLiteral("id_ToolsFilter"));
    EXPECT_EQ(captions(), QStringList{"Members"});
    ASSERT_EQ(spy.titles, QStringList{"Record Selection Summary"});
    EXPECT_EQ(spy.frames[0][0], (Frame{true, "Output - no records", 0}));
}

} // namespace
