#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/listcommands.h"

#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"

#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

using Frame = ListActionSummary::Frame;

// List operations started from the main window's tools, on small lists.
class ListResults : public ComposedListTest
{
  protected:
    ListResults()
    {
        registerListCommands(frame.commands(), opener, operations, [](int) {});
    }

    frmList *openList(const QString &caption, const QList<QStringList> &rows)
    {
        frmList *window = opener.openListWindow(makeTempList(rows), QStringLiteral("AddressList"), caption, false);
        frame.mdiArea()->setActiveSubWindow(window);
        return window;
    }
};

TEST_F(ListResults, FindDuplicatesOfTwoListsShowsTheCommonAddressesWithTheirSummary)
{
    openList(QStringLiteral("Members"), {{"ann@x.org"}, {"bob@x.org"}, {"cy@x.org"}});
    openList(QStringLiteral("Customers"), {{"bob@x.org"}, {"cy@x.org"}, {"dee@x.org"}});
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
    host.criterion = QStringLiteral(R"(WHERE (([AddressList].[FirstName] = "Zed")))");
    frame.commands().click(QStringLiteral("id_ToolsFilter"));
    EXPECT_EQ(captions(), QStringList{"Members"});
    ASSERT_EQ(spy.titles, QStringList{"Record Selection Summary"});
    EXPECT_EQ(spy.frames[0][0], (Frame{true, "Output - no records", 0}));
}

} // namespace
