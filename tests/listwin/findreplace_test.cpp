#include "listwinfixture.h"

#include "listwin/frmfindreplace.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"

#include "platform/db/database.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kFirstName = 1;

class FindReplace : public ListWinTest
{
  protected:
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
        if (names.contains(QStringLiteral("<null>"))) {
            Database db = Database::open(path);
            db.execute(QStringLiteral("UPDATE AddressList SET FirstName = NULL WHERE FirstName = '<null>'"));
        }
        window = new frmList(cancelledSave);
        Forms::setTag(window, path);
        window->controller().open(path, QStringLiteral("AddressList"), QStringLiteral("L"), false);
        window->show();
        window->grid().selectColumn(kFirstName);
        controller = std::make_unique<FindReplaceController>(*window);
        return *controller;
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
    EXPECT_EQ(FindReplaceController(*window).column(), 0);
    window->grid().selectColumn(1);
    window->grid().selectionModel()->select(window->grid().model()->index(0, 3),
                                            QItemSelectionModel::Select | QItemSelectionModel::Columns);
    FindReplaceController several(*window);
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
        FindReplaceController &find = open({"xaby", "ab", "", "<null>", "zz"});
        find.matchExact = c.exact;
        find.setFindText(QString::fromUtf8(c.text));
        QList<int> found;
        prompts.button(vbOK); // for the message that ends the walk
        for (int i = 0; i < 6; ++i) {
            const qsizetype before = prompts.messages().size();
            find.find();
            if (prompts.messages().size() > before)
                break;
            found << currentRow();
        }
        EXPECT_EQ(found, c.rows) << c.name;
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
        for (int click = 0; click < 4; ++click)
            prompts.button(vbOK);
        const qsizetype toldBefore = prompts.messages().size();
        for (int click = 0; click < 4; ++click) {
            const qsizetype told = prompts.messages().size();
            QTest::mouseClick(replace, Qt::LeftButton);
            if (prompts.messages().size() == told)
                rows << currentRow();
        }
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(rows, c.rowsReached);
        const QStringList told = prompts.messages().mid(toldBefore);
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
    r.setColumn(0);
    r.setFindText(QStringLiteral("r0@x.org"));
    r.setReplaceText(QStringLiteral("r1@x.org"));
    prompts.button(vbYes).button(vbOK);
    r.replaceAll();
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("The value you have chosen to insert into the\r\nEmail Address field already exists."));
    EXPECT_EQ(addresses(path), (QStringList{"r0@x.org", "r1@x.org"}));

    const qsizetype asked = prompts.asked().size();
    r.setFindText(QString());
    r.setReplaceText(QString());
    r.replaceAll();
    EXPECT_EQ(prompts.asked().size(), asked); // both empty: nothing at all
}

TEST_F(FindReplace, TheDialogsButtonsDriveTheController)
{
    FindReplaceController &c = open({"xaby", "ab"});
    frmFindReplace dialog(c);
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace0"))->setText(QStringLiteral("ab"));
    auto *findButton = dialog.findChild<QPushButton *>(QStringLiteral("cmdFindCancel0"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(findButton->text(), QStringLiteral("&Find Next"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(currentRow(), 1);
    dialog.findChild<QLineEdit *>(QStringLiteral("txtFindReplace1"))->setText(QStringLiteral("Q"));
    EXPECT_EQ(findButton->text(), QStringLiteral("&Find"));
}

} // namespace
