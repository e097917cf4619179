/*
 * Tests the POP confirmation and status dialogs. The fixture's collected helper makes a temporary
 * address database, which ConfirmationContent and ShowPOPConfirmation read for the address count
 * and the grid. Most tests answer the dialogs through scripted prompts. The two responder classes
 * instead show the real confirmation window, inspect it, press Continue, and then the scripted
 * responder is put back.
 */
#include "mailbox/popdialogs.h"

#include "listdb/templistnames.h"
#include "mailboxfixture.h"
#include "platform/db/database.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

class DialogTest : public MailboxTest
{
  protected:
    // Each call takes a fresh name from NextTempListName. The key is NOCASE, so two addresses that
    // differ only in letter case count as the same key.
    QString collected(const QStringList &addresses)
    {
        const QString path = NextTempListName();
        Database db = Database::create(path);
        db.execute("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE PRIMARY KEY)");
        for (const QString &a : addresses)
            db.execute("INSERT INTO AddressList (EAddress) VALUES (?)", {a});
        return path;
    }
};

TEST_F(DialogTest, ConfirmationShowsWhatFinishWillDo)
{
    const QString db = collected({"a@x.test", "b@x.test"});
    // Only lists flagged "True" in any letter case are named: "One" and "Three". Deleting shows
    // the message count, and the database holds two addresses.
    POPConfirmationContent c = ConfirmationContent("Confirm POP Import", "ann", "pop.example", true, 7, "Add to Lists",
                                                   {{"One", "True"}, {"Two", "False"}, {"Three", "true"}}, db, 2);
    EXPECT_EQ(c.lists, (QStringList{"One", "Three"}));
    EXPECT_TRUE(c.showMessageCount);
    EXPECT_EQ(c.messageLabel, "Number of messages to be deleted from your server:");
    EXPECT_EQ(c.messageCount, "7");
    EXPECT_EQ(c.addressesHeading, " Unique e-mail addresses found:  2");
    EXPECT_EQ(c.helpContext, 84);

    // Not deleting hides the count and changes the label. The single empty list pair gives "None
    // Selected", and an empty database gives 0.
    c = ConfirmationContent("t", "ann", "h", false, 7, "Creating a List", {{"", ""}}, collected({}), 3);
    EXPECT_FALSE(c.showMessageCount);
    EXPECT_EQ(c.messageLabel, "Messages will not be deleted from the server.");
    EXPECT_EQ(c.lists, QStringList{"None Selected"});
    EXPECT_EQ(c.addressesHeading, " Unique e-mail addresses found:  0");
}

TEST_F(DialogTest, ConfirmationAnswersAndStatusLines)
{
    const QString db = collected({"a@x.test"});
    // Answers used in order: OK continues the first confirmation, Cancel declines the second, and
    // "Ok" answers ShowStatus.
    prompts.button(vbOK).button(vbCancel).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(ShowPOPConfirmation("t", "u", "h", false, 0, "a", {{"", ""}}, db, 1));
    EXPECT_FALSE(ShowPOPConfirmation("t", "u", "h", false, 0, "a", {{"", ""}}, db, 1));
    // StatusLines drops the header row, the empty row and the row with no list name, leaving only
    // "Customers" with 2. A table of a header and a blank row gives nothing.
    const StatusTable table = {{"List Name", "Added"}, {"", ""}, {"Customers", "2"}, {"", "5"}};
    EXPECT_EQ(ShowStatus(table, "POP Email Action Status Report", "Ok", "", "", false, 2), "Ok");
    EXPECT_EQ(StatusLines(table), (StatusTable{{"Customers", "2"}}));
    EXPECT_TRUE(StatusLines({{"List Name", "Removed"}, {"", ""}}).isEmpty());
}

// Continue changes the lists and deletes the mail from the server: the
// Return that pressed Finish, held on as the confirmation opens, never
// presses it; a Return pressed afresh does.
TEST_F(DialogTest, AReturnHeldFromFinishNeverContinues)
{
    const QString db = collected({"a@x.test"});
    QWidget wizard;
    wizard.show();
    wizard.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    // The time of the Return pressed on the wizard is handed to holdOnKeyAt, so the key held in
    // the confirmation is that same press.
    const ulong pressed = pressAfterAPause(wizard.windowHandle(), Qt::Key_Return);
    bool waited = false;
    prompts.shown([&](QWidget *confirmation) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(confirmation));
        holdOnKeyAt(confirmation->windowHandle(), {.marked = false}, pressed);
        // Once the typed-ahead keys are delivered, the confirmation must still be visible; only
        // the fresh Return typed after it continues, so the call returns true.
        EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        waited = confirmation->isVisible();
        typeAfterAPause(confirmation->windowHandle(), QStringLiteral("\r"));
    });
    EXPECT_TRUE(ShowPOPConfirmation("Confirm Removal of Undeliverables", "ann", "pop.example", true, 1,
                                    "Removing From Lists", {{"", ""}}, db, 1));
    EXPECT_TRUE(waited);
}

// Runs the real confirmation behind the seam: measures its address grid, at
// first and after the dialog is made taller, then presses Continue.
class GridMeasuringResponder : public PromptResponder
{
  public:
    PromptAnswer answer(const PromptRequest &request) override
    {
        // Deferred with a zero timer so the lambda runs inside showWindow's loop, once the dialog
        // is the active modal widget.
        QTimer::singleShot(0, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *grid = dialog->findChild<QTableWidget *>("grdPOP");
            rowHeight = grid->rowHeight(0);
            // Counts whole rows in the viewport; for example, a 300-pixel viewport with 25-pixel
            // rows holds 12.
            rowsInView = grid->viewport()->height() / rowHeight;
            const int before = grid->height();
            // The dialog is grown by ten rows. processEvents lets the layout resize the grid
            // before it is measured again.
            dialog->resize(dialog->width(), dialog->height() + 10 * rowHeight);
            QApplication::processEvents();
            grownBy = grid->height() - before;
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdContinue"), Qt::LeftButton);
        });
        return request.showWindow();
    }
    int rowHeight = 0;
    int rowsInView = 0;
    int grownBy = 0;
};

// Runs the real confirmation behind the seam and reads its grid's cells:
// for each, whether its whole text fits its column, and its tooltip.
class GridCellResponder : public PromptResponder
{
  public:
    PromptAnswer answer(const PromptRequest &request) override
    {
        QTimer::singleShot(0, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *grid = dialog->findChild<QTableWidget *>("grdPOP");
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const QTableWidgetItem *item = grid->item(r, c);
                    // A cell counts as cut when its column is narrower than the text's width in
                    // the grid's font.
                    if (grid->columnWidth(c) < grid->fontMetrics().horizontalAdvance(item->text()))
                        cut << item->text();
                    // Tooltips are gathered row by row, left to right, so the expected list
                    // follows the grid's row order.
                    tooltips << item->toolTip();
                }
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdContinue"), Qt::LeftButton);
        });
        return request.showWindow();
    }
    QStringList cut;
    QStringList tooltips;
};

// The user sees whom they are about to remove: no address, name or subject
// is cut off, and each cell's whole text is its tooltip.
TEST_F(DialogTest, ConfirmationGridShowsWholeTexts)
{
    // The inner scope ends the Database object before the dialog opens the file.
    const QString path = NextTempListName();
    {
        Database db = Database::create(path);
        db.execute("CREATE TABLE AddressList (EAddress TEXT(255) PRIMARY KEY, FirstName TEXT(255), "
                   "LastName TEXT(255), [Date] TEXT(50), MessageSubject LONGTEXT)");
        db.execute("INSERT INTO AddressList VALUES (?,?,?,?,?)",
                   {"b10fail@example-with-a-rather-long-domain.test", "Bartholomew", "Featherstonehaugh",
                    "12/13/2026 10:15:00 AM", "Undelivered Mail Returned to Sender: Spring mailing"});
        db.execute("INSERT INTO AddressList VALUES (?,?,?,?,?)", {"a@x.test", "", "", "", ""});
    }
    GridCellResponder responder;
    // The scripted responder is kept so it can be put back after the call, for the fixture's later
    // prompts.
    PromptResponder *const scripted = promptResponder();
    setPromptResponder(&responder);
    const bool continued = ShowPOPConfirmation("Confirm Removal of Undeliverables", "ann", "pop.example", false, 0,
                                               "Removing From Lists", {{"Customers", "True"}}, path, 1);
    setPromptResponder(scripted);
    EXPECT_TRUE(continued);
    EXPECT_EQ(responder.cut, QStringList());
    EXPECT_EQ(responder.tooltips,
              (QStringList{"a@x.test", "", "", "", "", "b10fail@example-with-a-rather-long-domain.test", "Bartholomew",
                           "Featherstonehaugh", "12/13/2026 10:15:00 AM",
                           "Undelivered Mail Returned to Sender: Spring mailing"}));
}

// The collected addresses are what the user reviews: the grid shows ten of
// them at once, and more as the dialog grows.
TEST_F(DialogTest, ConfirmationGridShowsManyRowsAndGrowsWithTheDialog)
{
    QStringList many;
    // Thirty addresses, reader00 to reader29, each numbered with two digits.
    for (int i = 0; i < 30; ++i)
        many << QString("reader%1@x.test").arg(i, 2, 10, QChar('0'));
    const QString db = collected(many);
    GridMeasuringResponder responder;
    PromptResponder *const scripted = promptResponder();
    setPromptResponder(&responder);
    const bool continued = ShowPOPConfirmation("Confirm Removal of Undeliverables", "ann", "pop.example", true, 30,
                                               "Removing From Lists", {{"Customers", "True"}}, db, 1);
    setPromptResponder(scripted);
    EXPECT_TRUE(continued);
    // At least ten rows are in view. The grid must take at least nine of the ten rows the dialog
    // grew by.
    EXPECT_GE(responder.rowsInView, 10);
    EXPECT_GE(responder.grownBy, 9 * responder.rowHeight);
}

} // namespace
