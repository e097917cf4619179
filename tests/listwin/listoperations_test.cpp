/*
 * Tests the list commands against real list windows inside an MDI main frame: merge, clean, find
 * duplicates and export, along with the summary box and the two-list dialog. The fixture opens
 * lists from temporary files through ListWindowOpener, and ListOperations runs each command over
 * the open windows. A SummarySpy on the prompts records each summary's title and frames in place
 * of showing the box. Scripted answers (buttons, dialog choices, file names, cancel) must be
 * queued before a command runs, because the command takes them in the order it asks.
 */
#include "listwinfixture.h"

#include "listwin/frmaskbox.h"
#include "listwin/frmlist.h"
#include "listwin/frmlistoperations.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/mdimain.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Frame = ListActionSummary::Frame;

// Each test gets a fresh main frame, opener, command object and spy; list windows live in Forms
// and are removed by the destructor.
class ListOperationsTest : public ListWinTest
{
  protected:
    // Clears the changed flag on every open list window before deleting it, so no window is
    // deleted while it still counts as changed.
    ~ListOperationsTest() override
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList"))) {
            if (auto *list = qobject_cast<frmList *>(w))
                list->controller().mbDataChanged = false;
            delete w;
        }
    }
    // Writes the rows to a temporary list file and opens it under the AddressList table with the
    // given caption.
    frmList *openList(const QString &caption, const QList<QStringList> &rows)
    {
        return opener.openListWindow(makeTempList(rows), QStringLiteral("AddressList"), caption, false);
    }
    // Gives the titles in the order Forms returns the windows; the tests expect that order to be
    // the order of opening, so a command's result comes last.
    QStringList captions() const
    {
        QStringList out;
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            out << w->windowTitle();
        return out;
    }
    // Needs at least one open list window; after a command this is the window it opened.
    frmList *lastList() const { return qobject_cast<frmList *>(Forms::named(QStringLiteral("frmList")).last()); }

    // Members are built in declaration order, and each one takes the one above it, so this order
    // must be kept.
    mdiMain frame{HostParts::noConsoleToShow};
    ListWindowOpener opener{frame, cancelledSave};
    ListOperations ops{opener};
    // Takes the command object's own summary, so the spy sees exactly what each command fills in.
    SummarySpy spy{prompts, ops.summary()};
};

// The frames depend on the title and the list texts. Merge gives an output frame and two inputs.
// Clean relabels the two inputs, and "no records" as the output gives a count of 0. The contact
// import names its second frame by the list alone and leaves the third empty. The mailbox import
// uses one frame. Counts come from the open windows, so Club gives 2 and Club 2 gives 1.
TEST_F(ListOperationsTest, SummaryFramesFollowTheTitleAndTheTexts)
{
    openList(QStringLiteral("Club"), {{"a@x.org"}, {"b@x.org"}});
    openList(QStringLiteral("Club 2"), {{"c@x.org"}});
    struct Case
    {
        const char *title;
        const char *primary, *secondary, *tertiary, *label2;
        QList<Frame> frames;
    } cases[] = {
        {"Merge Lists Summary",
         "Club 2",
         "Club",
         "Club 2",
         "Number of e-mail addresses:",
         {{true, "Output - Club 2", 1}, {true, "Input - Club", 2}, {true, "Input - Club 2", 1}}},
        {"Clean List Summary",
         "no records",
         "Club",
         "Club 2",
         "Number of e-mail addresses:",
         {{true, "Output - no records", 0},
          {true, "List from which addresses were removed - Club", 2},
          {true, "List containing addresses to remove - Club 2", 1}}},
        {"Contact Database Import Summary",
         "Club",
         "Club 2",
         "",
         "Number of invalid addresses:",
         {{true, "Output - Club", 2}, {true, "Club 2", 1}, {}}},
        {"Mailbox Import Summary", "Club", "", "", "Number of e-mail addresses:", {{true, "Output - Club", 2}, {}, {}}},
    };
    // One summary serves every case; each case sets all five texts, so nothing carries over from
    // the case before it.
    ListActionSummary summary;
    for (const Case &c : cases) {
        summary.ActionTitle = QString::fromUtf8(c.title);
        summary.PrimaryList = QString::fromUtf8(c.primary);
        summary.SecondaryList = QString::fromUtf8(c.secondary);
        summary.TertiaryList = QString::fromUtf8(c.tertiary);
        summary.lblList2Caption = QString::fromUtf8(c.label2);
        EXPECT_EQ(summary.frames(), c.frames) << c.title;
    }
    // The count takes the window of exactly that caption, not one whose
    // caption merely holds it.
    EXPECT_EQ(ListActionSummary::CountListRecords(QStringLiteral("Club 2")), 1);
    // No window is titled exactly "Clu", so the count is 0 even though two captions begin with it.
    EXPECT_EQ(ListActionSummary::CountListRecords(QStringLiteral("Clu")), 0);
}

// The box reads its texts and counts from the summary. The mailbox import has one frame, so only
// frmList0 shows, with the count of the single open list.
TEST_F(ListOperationsTest, TheSummaryBoxShowsItsFramesAndHidesUnusedOnes)
{
    openList(QStringLiteral("Club"), {{"a@x.org"}});
    ListActionSummary summary;
    summary.ActionTitle = QStringLiteral("Mailbox Import Summary");
    summary.PrimaryList = QStringLiteral("Club");
    frmAskBox box(summary);
    // Without show(), isVisible() is false for every child, whatever the box decides.
    box.show();
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("frmAction"))->text(), QStringLiteral("Mailbox Import Summary"));
    EXPECT_TRUE(box.findChild<QGroupBox *>(QStringLiteral("frmList0"))->isVisible());
    EXPECT_EQ(box.findChild<QGroupBox *>(QStringLiteral("frmList0"))->title(), QStringLiteral("Output - Club"));
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lblValidRecords0"))->text(), QStringLiteral("1"));
    EXPECT_FALSE(box.findChild<QGroupBox *>(QStringLiteral("frmList1"))->isVisible());
    EXPECT_FALSE(box.findChild<QGroupBox *>(QStringLiteral("frmList2"))->isVisible());
}

// A single open list makes each command refuse. The clean command uses a wording of its own, and
// no window is opened.
TEST_F(ListOperationsTest, WithFewerThanTwoListsEachCommandRefusesWithItsMessage)
{
    openList(QStringLiteral("Only"), {{"a@x.org"}});
    struct Case
    {
        void (ListOperations::*command)();
        const char *message;
    } cases[] = {
        {&ListOperations::MergeLists, "You must have at least two lists open to complete this operation"},
        {&ListOperations::cleanList, "You must have at least two lists open for this operation"},
        {&ListOperations::findDuplicates, "You must have at least two lists open to complete this operation"},
    };
    for (const Case &c : cases) {
        // Each refusal is a message box, so an OK is queued per command.
        prompts.button(vbOK);
        (ops.*c.command)();
        EXPECT_EQ(prompts.messages().last(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(captions(), QStringList{"Only"});
}

TEST_F(ListOperationsTest, MergeOfExactlyTwoListsRunsAtOnceAndShowsTheResultWithItsSummary)
{
    openList(QStringLiteral("A"), {{"a@x.org"}, {"b@x.org"}});
    openList(QStringLiteral("B"), {{"b@x.org"}, {"c@x.org"}});
    ops.MergeLists();
    ASSERT_EQ(captions(), (QStringList{"A", "B", "Untitled Mailing List 1"}));
    frmList *result = lastList();
    EXPECT_TRUE(result->controller().mbDataChanged);
    EXPECT_EQ(addresses(result->controller().tag()), (QStringList{"a@x.org", "b@x.org", "c@x.org"}));
    ASSERT_EQ(spy.titles, QStringList{"Merge Lists Summary"});
    EXPECT_EQ(
        spy.frames.first(),
        (QList<Frame>{{true, "Output - Untitled Mailing List 1", 3}, {true, "Input - A", 2}, {true, "Input - B", 2}}));
    // The summary is reset after the box closes, so the next command starts from empty texts.
    EXPECT_TRUE(ops.summary().PrimaryList.isEmpty()); // emptied when the box closed
}

// The summary box of a merge, as it shows: the first list's frame above the
// second's, in the order its account below names them, the result last.
TEST_F(ListOperationsTest, TheMergeSummaryShowsTheFirstListAboveTheSecond)
{
    openList(QStringLiteral("First"), {{"a@x.org"}, {"b@x.org"}});
    openList(QStringLiteral("Second"), {{"b@x.org"}, {"c@x.org"}, {"d@x.org"}});
    QStringList frameCaptions;
    QString account;
    // Runs while the real box is on screen. It collects the visible frames sorted by their top
    // edge, reads the account label, and presses Return to close the box.
    prompts.shown([&](QWidget *box) {
        QList<QGroupBox *> frames;
        for (QGroupBox *frame : box->findChildren<QGroupBox *>())
            if (frame->isVisible())
                frames << frame;
        std::sort(frames.begin(), frames.end(),
                  [](const QGroupBox *a, const QGroupBox *b) { return a->geometry().top() < b->geometry().top(); });
        for (const QGroupBox *frame : frames)
            frameCaptions << frame->title();
        account = box->findChild<QLabel *>(QStringLiteral("lblRowsAccount"))->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // While prompts answers, the actual box is built and shown; afterwards the spy is restored for
    // the rest of the fixture.
    setPromptResponder(&prompts); // the real box, not the spy's record of it
    ops.MergeLists();
    setPromptResponder(&spy);
    EXPECT_EQ(frameCaptions, (QStringList{"Input - First", "Input - Second", "Output - Untitled Mailing List 1"}));
    EXPECT_TRUE(account.startsWith(QStringLiteral("In the new list: 2 rows of First and 2 rows of Second.")))
        << account.toStdString();
}

TEST_F(ListOperationsTest, CleanThroughTheDialogRemovesTheUpperListsAddressesFromTheLowerOne)
{
    openList(QStringLiteral("A"), {{"a@x.org"}, {"b@x.org"}, {"c@x.org"}});
    openList(QStringLiteral("B"), {{"b@x.org"}});
    openList(QStringLiteral("C"), {{"c@x.org"}});
    PromptAnswer choice{vbOK};
    // The dialog's first choice is the list that is cleaned, and the second is the list whose
    // addresses are removed from it.
    choice.value = 0;                  // From: A
    choice.text = QStringLiteral("1"); // Clean (remove these addresses): B
    prompts.answer(choice);
    ops.cleanList();
    ASSERT_EQ(captions().size(), 4);
    EXPECT_EQ(addresses(lastList()->controller().tag()), (QStringList{"a@x.org", "c@x.org"}));
    ASSERT_EQ(spy.frames.size(), 1);
    EXPECT_EQ(spy.frames.first().at(1).caption, QStringLiteral("List from which addresses were removed - A"));
    EXPECT_EQ(spy.frames.first().at(2).caption, QStringLiteral("List containing addresses to remove - B"));
}

// With three lists open the command waits on the dialog; cancelling it sets the result to
// "<Cancel", opens no window and records no summary.
TEST_F(ListOperationsTest, CancelInTheDialogOpensNothingAndShowsNothing)
{
    openList(QStringLiteral("A"), {{"a@x.org"}});
    openList(QStringLiteral("B"), {{"b@x.org"}});
    openList(QStringLiteral("C"), {{"c@x.org"}});
    prompts.cancel();
    ops.findDuplicates();
    EXPECT_EQ(ops.ListOperationResult, QStringLiteral("<Cancel"));
    EXPECT_EQ(captions().size(), 3);
    EXPECT_TRUE(spy.titles.isEmpty());
}

TEST_F(ListOperationsTest, EmptyResultsAreReportedAsEachCommandSays)
{
    openList(QStringLiteral("A"), {{"a@x.org"}});
    openList(QStringLiteral("B"), {{"b@x.org"}});
    // A and B share no address, so the search ends in this message, which takes the queued OK.
    prompts.button(vbOK);
    ops.findDuplicates();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("The search returned no records."));

    PromptAnswer same{vbOK};
    same.value = 0;
    same.text = QStringLiteral("0"); // A cleaned of itself: nothing left
    // Both choices pick A. Cleaning A of its own addresses leaves nothing, so no window opens, yet
    // the summary still shows with a zero output frame.
    prompts.answer(same);
    ops.cleanList();
    EXPECT_EQ(captions().size(), 2);
    ASSERT_EQ(spy.frames.size(), 1);
    EXPECT_EQ(spy.titles.first(), QStringLiteral("Clean List Summary"));
    EXPECT_EQ(spy.frames.first().first(), (Frame{true, "Output - no records", 0}));
}

TEST_F(ListOperationsTest, TheDialogOffersEveryOpenListAndPreselectsTheFirstTwo)
{
    const QList<OpenListEntry> lists{{"A", "/a.mdb"}, {"B", "/b.mdb"}, {"C", "/c.mdb"}};
    frmListOperations dialog(ListOperation::Clean, lists);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Clean List"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lbllistoperation0"))->text(),
              QStringLiteral("Clean (remove these addresses):"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lbllistoperation1"))->text(), QStringLiteral("From:"));
    auto *lower = dialog.findChild<QComboBox *>(QStringLiteral("cboListOperation0"));
    EXPECT_EQ(lower->count(), 3);
    EXPECT_EQ(lower->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("cboListOperation1"))->currentText(), QStringLiteral("B"));
    lower->setCurrentIndex(2);
    EXPECT_EQ(dialog.choice().first, 2); // clean takes the list it cleans, "From:", first
    EXPECT_EQ(dialog.choice().second, 1);
}

// "Merge A and B", "Find duplicates in A and B": A, in the upper box, is the
// first list, whose rows are kept, as the earlier loaded of two lists is.
// Clean takes the list it cleans, "From:", below, first.
TEST_F(ListOperationsTest, TheDialogTakesTheFirstListFromTheBoxItIsReadIn)
{
    const QList<OpenListEntry> lists{{"A", "/a.mdb"}, {"B", "/b.mdb"}, {"C", "/c.mdb"}};
    const struct
    {
        ListOperation operation;
        const char *firstBox;
        const char *secondBox;
    } cases[] = {
        {ListOperation::Merge, "cboListOperation1", "cboListOperation0"},
        {ListOperation::FindDuplicates, "cboListOperation1", "cboListOperation0"},
        {ListOperation::Clean, "cboListOperation0", "cboListOperation1"},
    };
    for (const auto &c : cases) {
        frmListOperations dialog(c.operation, lists);
        auto *first = dialog.findChild<QComboBox *>(QString::fromLatin1(c.firstBox));
        auto *second = dialog.findChild<QComboBox *>(QString::fromLatin1(c.secondBox));
        EXPECT_EQ(first->currentText(), QStringLiteral("A")) << c.firstBox;
        EXPECT_EQ(second->currentText(), QStringLiteral("B")) << c.secondBox;
        first->setCurrentIndex(2);
        second->setCurrentIndex(0);
        EXPECT_EQ(dialog.choice().first, 2) << dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.choice().second, 0) << dialog.windowTitle().toStdString();
    }
}

TEST_F(ListOperationsTest, ShowListPresentsAResultOrSaysWhyNot)
{
    // A "<Error" result shows a general message instead of a window. The string is taken by
    // reference and emptied.
    QString error = QStringLiteral("<Error: Unable to open x for input");
    prompts.button(vbOK);
    opener.showList(error);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Problem displaying mail list"));
    EXPECT_TRUE(error.isEmpty());

    // An existing list with no rows gives a message and opens no window.
    QString empty = makeTempList();
    prompts.button(vbOK);
    opener.showList(empty);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("The resulting list is empty"));
    EXPECT_TRUE(captions().isEmpty());

    QString companion = makeTempList({{"Unknown1"}});
    // Drops the four-character ".mdb" from the temporary path and adds "(No Addresses)" before it.
    // The caption then carries that suffix after the untitled name, and the window is marked
    // changed.
    const QString named = companion.left(companion.size() - 4) + QStringLiteral("(No Addresses).mdb");
    QFile::rename(companion, named);
    QString path = named;
    opener.showList(path);
    EXPECT_EQ(captions(), QStringList{"Untitled Mailing List 2 (No Addresses)"});
    EXPECT_TRUE(lastList()->controller().mbDataChanged);
}

// A "<Cancel" result takes no number and is emptied, so the two empty lists become 1 and 2.
TEST_F(ListOperationsTest, UntitledNumbersComeFromOneSequence)
{
    opener.createEmptyList();
    QString cancelled = QStringLiteral("<Cancel");
    opener.showList(cancelled);
    opener.createEmptyList();
    EXPECT_EQ(captions(), (QStringList{"Untitled Mailing List 1", "Untitled Mailing List 2"}));
    EXPECT_TRUE(cancelled.isEmpty());
}

// B's file is copied under another extension and B's window is pointed at it. The engine's own
// reason is then the one message shown, with OK only and an exclamation. No window or summary
// follows.
TEST_F(ListOperationsTest, FindDuplicatesShowsTheReasonOfAFailure)
{
    openList(QStringLiteral("A"), {{"a@x.org"}});
    frmList *other = openList(QStringLiteral("B"), {{"a@x.org"}});
    // A file the engine does not take for a list.
    const QString path = QString(Forms::tag(other)).replace(QStringLiteral(".mdb"), QStringLiteral(".lst"));
    ASSERT_TRUE(QFile::copy(Forms::tag(other), path));
    Forms::setTag(other, path);
    prompts.button(vbOK);
    ops.findDuplicates();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Unable to open ") + path + QStringLiteral(" for input"));
    EXPECT_EQ(prompts.asked().last().style, vbOKOnly | vbExclamation);
    EXPECT_EQ(captions().size(), 2);
    EXPECT_TRUE(spy.titles.isEmpty());
}

TEST_F(ListOperationsTest, ExportRefusesTheListsOwnFileAndAsksBeforeReplacingAFile)
{
    frmList *list = openList(QStringLiteral("A"), {{"a@x.org"}});
    // Export works on the active list window, so A is made active.
    frame.mdiArea()->setActiveSubWindow(list);
    const QString own = Forms::tag(list);
    const QString target = home.file("out/export.csv");
    home.write("out/export.csv", "old");
    // Yields an empty array when the target cannot be opened.
    const auto content = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The list's own file as the target is refused with a message, and nothing is written.
    prompts.file(own).button(vbOK);
    ops.exportList();
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("A list cannot be exported onto its own file. Please choose another file."));

    // The name without an extension gets the default one, which makes it the existing export.csv,
    // so the command asks before replacing it; No keeps "old".
    prompts.file(home.file("out/export")).button(vbNo); // the default extension makes it the existing file
    ops.exportList();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("export.csv already exists.\r\nDo you want to replace it?"));
    EXPECT_EQ(content(), QByteArray("old"));

    // Cancelling the file dialog leaves the file alone as well.
    prompts.cancel();
    ops.exportList();
    EXPECT_EQ(content(), QByteArray("old"));

    prompts.file(target).button(vbYes);
    ops.exportList();
    EXPECT_TRUE(content().startsWith("\"EAddress\""));
    // Every queued answer was used. Each save dialog was asked without its own overwrite check, so
    // the only replace question is the one above.
    EXPECT_EQ(prompts.pending(), 0);
    for (const PromptRequest &request : prompts.asked()) {
        if (request.kind == PromptKind::SaveFile) {
            EXPECT_FALSE(request.confirmOverwrite);
        }
    }
}

} // namespace
