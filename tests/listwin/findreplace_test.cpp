/*
 * These tests drive FindReplaceController and its frmFindReplace dialog against temporary lists
 * opened in frmList windows. They check which rows Find reaches, what Replace and Replace All
 * store, and what the user is told. The fixture writes one FirstName value per row, opens the list
 * with a grid column selected, and builds the controller from that window. Before each step that
 * asks a question, the answers are queued on prompts. Its recorded messages and unused answers are
 * checked afterwards.
 */
#include "listwinfixture.h"

#include "listwin/frmfindreplace.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"

#include "common/generalprocedures.h"
#include "platform/db/database.h"
#include "platform/ui/forms.h"
#include "support/courlaneprocess.h"
#include "support/mailboxforms.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// open writes each row as its address and then its name, so column 0 holds the address and column
// 1 the name.
constexpr int kFirstName = 1;

// In the dialog as the user has it: the texts typed or pasted into its
// boxes, Replace All clicked, its question answered Yes.
struct DialogReplacement
{
    QString find;
    QString replacement;
    bool summary = false; // rows are left, and the box that says so is answered
};

// Selecting all before typing or pasting lets a box's new text replace what an earlier replacement
// left in it. The replacement goes through the clipboard and Ctrl+V, and the assertion proves the
// paste arrived whole before cmdFindCancel2, Replace All, is clicked.
void replaceAllInTheDialog(frmFindReplace *dialog, const DialogReplacement &r)
{
    auto *find = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindReplace0"));
    auto *replace = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindReplace1"));
    find->selectAll();
    QTest::keyClicks(find, r.find);
    replace->setFocus();
    replace->selectAll();
    QGuiApplication::clipboard()->setText(r.replacement);
    QTest::keyClick(replace, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(replace->text(), r.replacement);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFindCancel2")), Qt::LeftButton);
}

class FindReplace : public ListWinTest
{
  protected:
    // Each open makes a new frmList, and case loops open several, so every one still open is
    // deleted here.
    ~FindReplace() override
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            delete w;
    }
    // A list whose FirstName column holds the values, one row each.
    FindReplaceController &open(const QStringList &names)
    {
        QList<QStringList> rows;
        for (int i = 0; i < names.size(); ++i)
            rows << QStringList{QStringLiteral("r%1@x.org").arg(i), names.at(i)};
        path = makeTempList(rows);
        // A name given as "<null>" is first stored as that text and then set to Null by SQL. This
        // lets one case hold both an empty string and a Null.
        if (names.contains(QStringLiteral("<null>"))) {
            Database db = Database::open(path);
            db.execute(QStringLiteral("UPDATE AddressList SET FirstName = NULL WHERE FirstName = '<null>'"));
        }
        return openList(path, kFirstName);
    }
    // The list at `list` in a window, the column chosen in its grid.
    FindReplaceController &openList(const QString &list, int column)
    {
        // path is set again so that names() and addresses() read this list. The controller is
        // built after the column is selected, because a controller built later sees a later
        // selection, as the first test shows.
        path = list;
        window = new frmList(cancelledSave);
        Forms::setTag(window, path);
        window->controller().open(path, QStringLiteral("AddressList"), QStringLiteral("L"), false);
        window->show();
        window->grid().selectColumn(column);
        controller = std::make_unique<FindReplaceController>(*window);
        return *controller;
    }
    // The replacements in turn in the dialog, their question answered Yes
    // and the summary where rows are left OK.
    void replaceAllInTheDialog(FindReplaceController &c, const QList<DialogReplacement> &replacements)
    {
        // Each replacement queues Yes for its confirmation, plus OK when a summary is expected.
        // Afterwards no answer may be left, which proves every expected question was asked.
        frmFindReplace dialog(c);
        dialog.show();
        for (const DialogReplacement &r : replacements) {
            prompts.button(vbYes);
            if (r.summary)
                prompts.button(vbOK);
            ::replaceAllInTheDialog(&dialog, r);
        }
        EXPECT_EQ(prompts.pending(), 0);
    }
    int currentRow() const { return window->grid().currentIndex().row(); }
    QStringList names() const { return values(path, QStringLiteral("FirstName")); }

    QString path;
    frmList *window = nullptr;
    std::unique_ptr<FindReplaceController> controller;
};

TEST_F(FindReplace, TheColumnComesFromTheGridsColumnSelection)
{
    FindReplaceController &c = open({"a"});
    EXPECT_EQ(c.column(), kFirstName);
    window->grid().clearSelection();
    // With no column selected, a newly built controller takes column 0.
    EXPECT_EQ(FindReplaceController(*window).column(), 0);
    window->grid().selectColumn(1);
    window->grid().selectionModel()->select(window->grid().model()->index(0, 3),
                                            QItemSelectionModel::Select | QItemSelectionModel::Columns);
    FindReplaceController several(*window);
    // Two selected columns give -1, and Find then refuses with a message that the queued OK
    // answers.
    EXPECT_EQ(several.column(), -1);
    prompts.button(vbOK);
    several.find();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Please choose a column first."));
}

TEST_F(FindReplace, FindWalksTheMatchingRowsInTurn)
{
    struct Case
    {
        const char *name;
        bool exact;
        const char *text;
        QList<int> rows; // rows found by Find, Find Next, ... until nothing more
    } cases[] = {
        {"contains", false, "ab", {0, 1}},
        {"exact", true, "ab", {1}},
        {"exact, other case", true, "AB", {1}},
        {"pattern in exact mode", true, "x*", {0}},
        {"empty text finds empty and Null values", false, "", {2, 3}},
        {"empty text, exact", true, "", {2, 3}},
    };
    for (const Case &c : cases) {
        // A fresh list per case, rows 0 to 4: "xaby", "ab", "", Null, "zz". Contains "ab" reaches
        // rows 0 and 1, while exact "ab" or "AB" reaches row 1 alone. Exact "x*" reaches row 0,
        // and empty text reaches both the empty row and the Null row.
        FindReplaceController &find = open({"xaby", "ab", "", "<null>", "zz"});
        find.matchExact = c.exact;
        find.setFindText(QString::fromUtf8(c.text));
        QList<int> found;
        prompts.button(vbOK); // for the message that ends the walk
        // At most six steps. A step that adds a message has ended the walk, so its row is not
        // recorded; any other step records the row the grid moved to.
        for (int i = 0; i < 6; ++i) {
            const qsizetype before = prompts.messages().size();
            find.find();
            if (prompts.messages().size() > before)
                break;
            found << currentRow();
        }
        EXPECT_EQ(found, c.rows) << c.name;
        // Only exact mode adds the hint about turning off exact matching to its end message.
        EXPECT_EQ(prompts.messages().last(),
                  c.exact
                      ? QStringLiteral("Search String not found\rPerhaps turn off Matching the exact String would help")
                      : QStringLiteral("Text not found"))
            << c.name;
    }
}

TEST_F(FindReplace, TypingStartsTheSearchAgainFromTheFirstRow)
{
    FindReplaceController &find = open({"ab", "ab"});
    find.setFindText(QStringLiteral("ab"));
    find.find();
    find.find();
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(find.findCaption(), QStringLiteral("Find Next"));
    // Changing the replace text also resets the caption to Find, and the next Find starts again at
    // row 0 instead of moving past row 1.
    find.setReplaceText(QStringLiteral("x"));
    EXPECT_EQ(find.findCaption(), QStringLiteral("Find"));
    find.find();
    EXPECT_EQ(currentRow(), 0);
}

TEST_F(FindReplace, ReplaceChangesWhatWasFoundAndNeverMoreThanThat)
{
    struct Case
    {
        const char *name;
        bool exact;
        const char *find, *replace;
        QStringList before, after;
    } cases[] = {
        {"first occurrence, any case", false, "Smith", "Jones", {"Smithson & SMITH"}, {"Jonesson & SMITH"}},
        {"a pattern that does not occur literally", false, "a*c", "Z", {"abc"}, {"abc"}},
        {"exact replaces the equal value only", true, "ab", "Z", {"xaby", "ab"}, {"xaby", "Z"}},
        {"a quote in either text", false, "O'B", "O\"B", {"Mr O'Brien"}, {"Mr O\"Brien"}},
    };
    for (const Case &c : cases) {
        FindReplaceController &r = open(c.before);
        r.matchExact = c.exact;
        r.setFindText(QString::fromUtf8(c.find));
        r.setReplaceText(QString::fromUtf8(c.replace));
        // Three OK answers are queued, because cases show different numbers of messages. The loop
        // below spends whatever is left, so the next case starts with none pending.
        for (int i = 0; i < 3; ++i)
            prompts.button(vbOK);
        r.replace();
        EXPECT_EQ(names(), c.after) << c.name;
        while (prompts.pending() > 0)
            prompts.answer(PromptRequest{});
    }
}

// Replace clicked again and again, with a replacement that still holds the
// search text: each click changes the row found and moves on past it, so
// every matching row changes once and none twice, and the end is told.
TEST_F(FindReplace, EachReplaceMovesOnPastTheRowItChanged)
{
    struct Case
    {
        const char *name;
        bool exact;
        const char *find, *replace;
        QStringList before, after;
        QList<int> rowsReached; // where the clicks that told nothing left the window
    } cases[] = {
        {"contains", false, "Pct", "PctPct", {"Pct", "Ann", "xPct", "pct"}, {"PctPct", "Ann", "xPctPct", "PctPct"},
         {2, 3}},
        {"exact", true, "Pct", "PctPct", {"Pct", "Ann", "Pct"}, {"PctPct", "Ann", "PctPct"}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FindReplaceController &r = open(c.before);
        frmFindReplace dialog(r);
        dialog.show();
        dialog.findChild<QCheckBox *>(QStringLiteral("chbxMatchExactString"))->setChecked(c.exact);
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace0")), QString::fromUtf8(c.find));
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace1")),
                         QString::fromUtf8(c.replace));
        auto *replace = dialog.findChild<QPushButton *>(QStringLiteral("cmdFindCancel1"));
        QList<int> rows;
        // One OK is queued per click for any "Text not found" the click shows.
        for (int click = 0; click < 4; ++click)
            prompts.button(vbOK);
        const qsizetype toldBefore = prompts.messages().size();
        // A click that adds no message leaves the grid on a row, and that row is recorded. In the
        // contains case, two silent clicks stop at rows 2 and 3 and two clicks tell "Text not
        // found". Rows 0, 2 and 3 still all end as PctPct, and none is doubled.
        for (int click = 0; click < 4; ++click) {
            const qsizetype told = prompts.messages().size();
            QTest::mouseClick(replace, Qt::LeftButton);
            if (prompts.messages().size() == told)
                rows << currentRow();
        }
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(rows, c.rowsReached);
        const QStringList told = prompts.messages().mid(toldBefore);
        // Every click that recorded no row told exactly "Text not found": four clicks less the
        // rows reached.
        EXPECT_EQ(told, QStringList(4 - c.rowsReached.size(), "Text not found"));
        while (prompts.pending() > 0)
            prompts.answer(PromptRequest{});
    }
}

TEST_F(FindReplace, ReplaceAllChangesEveryEqualValueInOneStatementAfterConfirming)
{
    struct Case
    {
        const char *name;
        const char *find, *replace;
        QStringList before, after;
        const char *question;
    } cases[] = {
        {"empty and Null filled",
         "",
         "none",
         {"", "<null>", "Al"},
         {"none", "none", "Al"},
         "You are about to replace 2 value(s) with the new selected value.  Are you sure?"},
        {"emptied, not Null",
         "Al",
         "",
         {"Al", "al", "Alan"},
         {"", "", "Alan"},
         "You are about to replace 2 value(s) with the new selected value.  Are you sure?"},
    };
    // Empty find text fills both the empty value and the Null and asks about 2 values. Finding
    // "Al" also takes "al" but not "Alan", and empties them to "" rather than Null, which the Null
    // count of 0 confirms.
    for (const Case &c : cases) {
        FindReplaceController &r = open(c.before);
        r.setFindText(QString::fromUtf8(c.find));
        r.setReplaceText(QString::fromUtf8(c.replace));
        prompts.button(vbYes);
        r.replaceAll();
        EXPECT_EQ(prompts.messages().last(), QString::fromUtf8(c.question)) << c.name;
        EXPECT_EQ(names(), c.after) << c.name;
        Database db = Database::open(path);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AddressList WHERE FirstName IS NULL")).toInt(), 0)
            << c.name;
    }
}

TEST_F(FindReplace, ReplaceAllThatWouldRepeatAnAddressChangesNoRow)
{
    FindReplaceController &r = open({"a", "b"});
    // Column 0 is the address column, so the replacement below would repeat row 1's address.
    r.setColumn(0);
    r.setFindText(QStringLiteral("r0@x.org"));
    r.setReplaceText(QStringLiteral("r1@x.org"));
    // Yes confirms. OK answers the summary, which names the row left as 1, counting from 1 for row
    // 0.
    prompts.button(vbYes).button(vbOK);
    r.replaceAll();
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("1 value(s) were left as they were: \"r1@x.org\" would repeat an address your list "
                             "holds.\r\nRows left: 1"));
    EXPECT_EQ(addresses(path), (QStringList{"r0@x.org", "r1@x.org"}));

    const qsizetype asked = prompts.asked().size();
    // With both texts empty, no confirmation is asked at all, so the count of questions asked
    // stays the same.
    r.setFindText(QString());
    r.setReplaceText(QString());
    r.replaceAll();
    EXPECT_EQ(prompts.asked().size(), asked); // both empty: nothing at all
}

// Each form of a mailbox replaces another row's address by Replace All in
// the dialog, as a user changes an old domain or pastes an address with a
// blank: each mailbox is stored once, cleaned as a typed address is, every
// other form of it left out with the row it was to replace named; the send
// then offers each mailbox to the server once.
TEST_F(FindReplace, ReplaceAllStoresEachMailboxOnceAndTheSendMailsItOnce)
{
    const QList<MailboxForm> &forms = mailboxForms();
    QVector<MailingFixture::ListRow> rows;
    QList<DialogReplacement> replacements;
    QStringList expected;
    for (int i = 0; i < forms.size(); ++i) {
        const QString old = QStringLiteral("old%1@old.example").arg(i, 2, 10, QLatin1Char('0'));
        rows.append({{"EAddress", old}, {"FirstName", QStringLiteral("F%1").arg(i)}});
        replacements << DialogReplacement{old, forms.at(i).written, forms.at(i).stored.isEmpty()};
        expected << (forms.at(i).stored.isEmpty() ? old : forms.at(i).stored);
    }
    const qint32 mailing = StoredMailing::create(rows);
    openList(StoredMailing::listPath(), 0);
    replaceAllInTheDialog(*controller, replacements);

    EXPECT_EQ(addresses(path), expected);
    QStringList summaries;
    // place counts the forms from 1. Each repeated form gets its own summary naming the mailbox it
    // would repeat and its row.
    for (const int place : repeatedMailboxForms())
        summaries << QStringLiteral("1 value(s) were left as they were: \"%1\" would repeat an address your list "
                                    "holds.\r\nRows left: %2")
                         .arg(mailboxAddress(forms.at(place - 1).written))
                         .arg(place);
    EXPECT_EQ(prompts.messages().filter(QStringLiteral("were left")), summaries);
    delete window;

    // A local part that is not ASCII is not offered to a server that did
    // not agree to SMTPUTF8.
    QMap<QString, int> once;
    // once keeps one entry per mailbox key whose local part is all ASCII, and each of those must
    // be offered exactly once.
    for (const QString &address : expected)
        if (const QString local = address.section(QLatin1Char('@'), 0, 0);
            std::all_of(local.cbegin(), local.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            once[mailboxKey(address)] = 1;
    ScriptedServer server;
    // The server greets, accepts as many recipients as once holds, then closes with 221.
    server.greet().accept(int(once.size())).reply(QStringLiteral("221 bye"));
    StoredMailing::useServer(server.port());
    // The sender runs until its log shows the mailing has ended.
    runCourlane(home, courlaneArgument(mailing),
                [] { return StoredMailing::sendLog().contains(QStringLiteral("*** MAILING ENDS HERE ")); });
    const QString log = StoredMailing::sendLog();
    QMap<QString, int> offered; // mailbox key -> RCPT TO commands
    static const QRegularExpression rcpt(QStringLiteral("C: RCPT TO:<(.*)>\r\n"));
    // Each RCPT TO in the log is counted against its mailbox key, so a mailbox offered twice would
    // show a count of 2.
    for (auto m = rcpt.globalMatch(log); m.hasNext();)
        ++offered[mailboxKey(m.next().captured(1))];
    EXPECT_EQ(offered, once) << log.toStdString();
}

// A replacement that would repeat a mailbox, whether the list held it or
// an earlier row of the same Replace All made it, leaves its row as it was
// (a list without a key may hold one address in several rows); Replace on
// one row refuses such an address as a typed one is refused.
TEST_F(FindReplace, AReplacementThatWouldRepeatAMailboxLeavesItsRowAndNamesIt)
{
    const QString list = makeUnkeyedList({{"old@x.test"},
                                          {"ann@x.test"},
                                          {"old@x.test"},
                                          {QStringLiteral("bob@b\u00FCcher.test")},
                                          {"old@x.test"},
                                          {"one@x.test"}});
    openList(list, 0);
    const QList<DialogReplacement> replacements = {
        {"old@x.test", " ANN@X.TEST", true},
        {"old@x.test", QStringLiteral("bob@xn--bcher-kva.test"), true},
        {"old@x.test", "<new@x.test> ", true},
    };
    replaceAllInTheDialog(*controller, replacements);
    const QStringList kept = {"new@x.test", "ann@x.test", "old@x.test", QStringLiteral("bob@b\u00FCcher.test"),
                              "old@x.test", "one@x.test"};
    EXPECT_EQ(addresses(path), kept);
    EXPECT_EQ(prompts.messages().filter(QStringLiteral("Rows left")),
              (QStringList{"3 value(s) were left as they were: \"ANN@X.TEST\" would repeat an address your list "
                           "holds.\r\nRows left: 1, 3, 5",
                           "3 value(s) were left as they were: \"bob@xn--bcher-kva.test\" would repeat an address "
                           "your list holds.\r\nRows left: 1, 3, 5",
                           "2 value(s) were left as they were: \"new@x.test\" would repeat an address your list "
                           "holds.\r\nRows left: 3, 5"}));

    // Replace on the row found.
    FindReplaceController &one = *controller;
    one.matchExact = true;
    one.setFindText(QStringLiteral("one@x.test"));
    one.setReplaceText(QStringLiteral("<ann@x.test>"));
    // The refusal is checked as the second-to-last message, because the replace tells one more
    // after it; each gets an OK.
    prompts.button(vbOK).button(vbOK);
    one.replace();
    EXPECT_TRUE(
        prompts.messages()
            .at(prompts.messages().size() - 2)
            .startsWith(QStringLiteral("This email address already exists in your address\r\nlist: \"ann@x.test\"")));
    EXPECT_EQ(addresses(path), kept);
    one.setReplaceText(QStringLiteral(" <Two@x.test> "));
    prompts.button(vbOK);
    one.replace();
    EXPECT_EQ(addresses(path).last(), QStringLiteral("Two@x.test"));
}

// Return on the focused Replace All presses it as Space does, once pressed
// afresh: a Return pressed in the list window and held on as the dialog
// comes presses nothing.
TEST_F(FindReplace, ReturnOnTheFocusedReplaceAllPressesItWhenPressedAfresh)
{
    FindReplaceController &c = open({"Al", "Bo"});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The time of the Return pressed in the list window is kept. It is handed to the dialog as a
    // key still held, and delivering it must press nothing: no message, and names unchanged.
    const ulong pressed = pressAfterAPause(window->windowHandle(), Qt::Key_Return);
    frmFindReplace dialog(c);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace0")), QStringLiteral("Al"));
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace1")), QStringLiteral("Cy"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdFindCancel2"))->setFocus();

    holdOnKeyAt(dialog.windowHandle(), {.marked = false}, pressed);
    ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(names(), (QStringList{"Al", "Bo"}));

    prompts.button(vbYes);
    // A Return typed afresh presses the focused Replace All. Yes confirms, and "Al" becomes "Cy".
    typeAfterAPause(dialog.windowHandle(), QStringLiteral("\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.messages().isEmpty(); }));
    EXPECT_EQ(prompts.messages(),
              QStringList{"You are about to replace 1 value(s) with the new selected value.  Are you sure?"});
    EXPECT_EQ(names(), (QStringList{"Cy", "Bo"}));
}

TEST_F(FindReplace, TheDialogsButtonsDriveTheController)
{
    FindReplaceController &c = open({"xaby", "ab"});
    frmFindReplace dialog(c);
    dialog.show();
    // Setting the text directly, without typing, still reaches the controller. Two clicks on Find
    // reach "xaby" and then "ab", row 1.
    dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace0"))->setText(QStringLiteral("ab"));
    auto *findButton = dialog.findChild<QPushButton *>(QStringLiteral("cmdFindCancel0"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(findButton->text(), QStringLiteral("&Find Next"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(currentRow(), 1);
    // Editing the replace box turns the button back to &Find.
    dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace1"))->setText(QStringLiteral("Q"));
    EXPECT_EQ(findButton->text(), QStringLiteral("&Find"));
}

} // namespace
