#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/listgridrules.h"
#include "listwin/listgridview.h"
#include "listwin/listsavechooser.h"
#include "shell/editcommands.h"
#include "shell/toolset.h"

#include "common/mainwindowservices.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/db/database.h"
#include "platform/db/tabledef.h"
#include "platform/ui/forms.h"
#include "support/mailboxforms.h"
#include "support/typeahead.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QLabel>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <variant>
#include <vector>

namespace {

class ListWindow : public ListWinTest
{
  protected:
    ~ListWindow() override
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            delete w;
    }

    frmList *open(const QString &path, bool changed, const QString &caption = QStringLiteral("Untitled Mailing List 1"))
    {
        auto *window = new frmList([this](QWidget *, bool) {
            ++chooserCalls;
            return choice;
        });
        Forms::setTag(window, path);
        window->controller().open(path, QStringLiteral("AddressList"), caption, changed);
        window->show();
        window->activate();
        return window;
    }

    // The save chooser of the windows answers with `answer` and counts its calls.
    void chooser(ListSaveChoice answer) { choice = answer; }

    QString label(frmList *w, const char *name) { return w->findChild<QLabel *>(QLatin1String(name))->text(); }

    ListSaveChoice choice; // Cancel until a test sets another
    int chooserCalls = 0;
};

// What a close does: the window's answer, whether it asked the chooser, and
// what a running shut-down learns.
TEST_F(ListWindow, CloseRulesForTemporaryListsFollowTheChoosersAnswer)
{
    struct Case
    {
        const char *name;
        bool changed;
        ListSaveChoice choice;
        bool closes;
        int chooserCalls;
    } cases[] = {
        {"unchanged", false, {}, true, 0},
        {"don't save", true, {SaveAnswer::DontSave, false}, true, 1},
        {"ok", true, {SaveAnswer::Ok, false}, true, 1},
        {"cancel", true, {SaveAnswer::Cancel, false}, false, 1},
        {"saved and stored", true, {SaveAnswer::Save, true}, true, 1},
        {"save that stored nothing", true, {SaveAnswer::Save, false}, false, 1},
    };
    for (const Case &c : cases) {
        chooserCalls = 0;
        chooser(c.choice);
        state.shutDownCancelled = false;
        QPointer<frmList> w = open(makeTempList({{"a@x.org"}}), c.changed);
        EXPECT_EQ(w->close(), c.closes) << c.name;
        EXPECT_EQ(chooserCalls, c.chooserCalls) << c.name;
        EXPECT_EQ(state.shutDownCancelled, !c.closes) << c.name;
        delete w.data();
    }
}

TEST_F(ListWindow, AStoredListIsNeverOfferedForSaving)
{
    chooser({SaveAnswer::Cancel, false});
    frmList *w = open(makeStoredList(QStringLiteral("Friends"), {{"a@x.org"}}), false, QStringLiteral("Friends"));
    w->controller().mbDataChanged = true;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(chooserCalls, 0);
}

TEST_F(ListWindow, DuplicatesOnCloseKeepTheFirstCopyOnYesAndTheWindowOnNo)
{
    const QList<QStringList> rows{{"d@x.org", "first"}, {"o@x.org", "other"}, {"D@x.org", "second"}};
    prompts.button(vbNo);
    QPointer<frmList> w = open(makeUnkeyedList(rows), false);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(state.shutDownCancelled);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, QStringLiteral("Duplicate entries found."));
    EXPECT_TRUE(prompts.asked().first().text.endsWith(QStringLiteral(":\r\n     d@x.org,      D@x.org, ")));
    EXPECT_EQ(values(w->controller().tag(), QStringLiteral("FirstName")), (QStringList{"first", "other", "second"}));

    prompts.button(vbYes);
    const QString path = w->controller().tag();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"first", "other"}));
}

// The close finds a mailbox that rows write in other forms (brackets, case
// beyond A-Z), as the list operations and the returned-mail removal do.
TEST_F(ListWindow, DuplicatesOnCloseAreOneMailboxInAnyOfItsForms)
{
    const QList<QStringList> rows{{"<Ann@X.org>", "first"},
                                  {"o@x.org", "other"},
                                  {"ann@x.org", "second"},
                                  {QStringLiteral("J\u00D6RG@x.org"), "third"},
                                  {QStringLiteral("j\u00F6rg@x.org"), "fourth"}};
    prompts.button(vbYes);
    QPointer<frmList> w = open(makeUnkeyedList(rows), false);
    const QString path = w->controller().tag();
    EXPECT_TRUE(w->close());
    ASSERT_EQ(prompts.asked().size(), 1);
    for (const QString &address : {QStringLiteral("<Ann@X.org>"), QStringLiteral("ann@x.org"),
                                   QStringLiteral("J\u00D6RG@x.org"), QStringLiteral("j\u00F6rg@x.org")})
        EXPECT_TRUE(prompts.asked().first().text.contains(QStringLiteral("     ") + address + QStringLiteral(", ")))
            << address.toStdString();
    EXPECT_FALSE(prompts.asked().first().text.contains(QStringLiteral("o@x.org")));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"first", "other", "third"}));
}

TEST_F(ListWindow, SaveMeOnAnEmptyListDoesNothingAndAStoredSaveClosesTheWindow)
{
    chooser({SaveAnswer::Save, true});
    QPointer<frmList> w = open(makeTempList(), true);
    w->saveMe(QStringLiteral("Save Email List"));
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(prompts.asked().isEmpty());

    w->grid().model()->setData(w->grid().model()->index(0, 0), QStringLiteral("n@x.org"));
    w->saveMe(QStringLiteral("Save Email List"));
    EXPECT_EQ(chooserCalls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(GridKeys, MoveTheCurrentCellAsTheListGridDoes)
{
    // 5 records (row 5 is the new-row line), 3 columns, top shown row 2.
    struct Case
    {
        const char *name;
        int key;
        int shift;
        GridCell from;
        std::optional<GridCell> to;
    } cases[] = {
        {"tab inside a row", GridKey::Tab, 0, {1, 0}, GridCell{1, 1}},
        {"tab on the last column", GridKey::Tab, 0, {1, 2}, GridCell{2, 0}},
        {"enter goes down", GridKey::Enter, 0, {1, 1}, GridCell{2, 1}},
        {"enter on the last column goes down", GridKey::Enter, 0, {1, 2}, GridCell{2, 2}},
        {"enter on the new row leads below it", GridKey::Enter, 0, {5, 1}, GridCell{6, 1}},
        {"tab at the end of the new row leads below it", GridKey::Tab, 0, {5, 2}, GridCell{6, 0}},
        {"shift+tab inside a row", GridKey::Tab, 1, {3, 1}, GridCell{3, 0}},
        {"shift+tab to the row above", GridKey::Tab, 1, {3, 0}, GridCell{2, 2}},
        {"shift+tab on the top shown row", GridKey::Tab, 1, {2, 0}, std::nullopt},
        {"ctrl+end", GridKey::End, 2, {1, 1}, GridCell{5, 0}},
        {"ctrl+home", GridKey::Home, 2, {4, 2}, GridCell{0, 0}},
        {"end alone", GridKey::End, 0, {1, 1}, std::nullopt},
        {"other key", 65, 0, {1, 1}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridKeyMove(c.key, c.shift, c.from, 5, 3, 2), c.to) << c.name;
}

// Texts as spreadsheets and other programs put cells on the clipboard.
TEST(PastedCells, ReadCellsAsASpreadsheetCopiesThem)
{
    using Rows = QList<QStringList>;
    struct Case
    {
        const char *name;
        QString text;
        Rows rows;
        QList<int> unclosedQuotes;
        bool block;
    } cases[] = {
        {"one value", "Annie", {{"Annie"}}, {}, false},
        {"one cell with its CR LF", "Annie\r\n", {{"Annie"}}, {}, false},
        {"one cell with LF", "Annie\n", {{"Annie"}}, {}, false},
        {"one cell with CR", "Annie\r", {{"Annie"}}, {}, false},
        {"a cell and a blank one", "Annie\t", {{"Annie", ""}}, {}, false},
        {"nothing", "", {{""}}, {}, false},
        {"two cells", "a\tb", {{"a", "b"}}, {}, true},
        {"rows by CR LF, LF and CR", "a\tb\r\nc\td\ne\rf\r\n", {{"a", "b"}, {"c", "d"}, {"e"}, {"f"}}, {}, true},
        {"an empty row between", "a\r\n\r\nb", {{"a"}, {""}, {"b"}}, {}, true},
        {"a quoted cell with a tab", "x@y.org\t\"Lee\tSmith\"\tEnd", {{"x@y.org", "Lee\tSmith", "End"}}, {}, true},
        {"a quoted cell with CR LF",
         "\"Eve\r\nMarie\"\tLee\r\nz@y.org\r\n",
         {{"Eve\r\nMarie", "Lee"}, {"z@y.org"}},
         {},
         true},
        {"a quoted cell with LF alone", "\"Eve\nMarie\"\r\n", {{"Eve\nMarie"}}, {}, false},
        {"doubled quotes", "\"Ann \"\"Nan\"\" Lee\"\t\"\"\"\"\"\"", {{"Ann \"Nan\" Lee", "\"\""}}, {}, true},
        {"an empty quoted cell", "\"\"\ta", {{"", "a"}}, {}, true},
        {"a quote inside a cell", "5\" nails\tb", {{"5\" nails", "b"}}, {}, true},
        {"a cell going on after its quote", "\"Bo\" <b@x.org>\tc", {{"\"Bo\" <b@x.org>", "c"}}, {}, true},
        {"an unclosed quote",
         "a@x.org\t\"Eve\tLee\r\nb@x.org\tBo\r\n",
         {{"a@x.org", "\"Eve", "Lee"}, {"b@x.org", "Bo"}},
         {0},
         true},
        {"an unclosed quote alone", "\"Eve", {{"\"Eve"}}, {0}, false},
        {"quotes closed only in a later cell", "\"a\t\"b\r\n\"c\r\nd", {{"\"a", "\"b"}, {"\"c"}, {"d"}}, {0, 1}, true},
    };
    for (const Case &c : cases) {
        const PastedCells cells = pastedCells(c.text);
        EXPECT_EQ(cells.rows, c.rows) << c.name;
        EXPECT_EQ(cells.unclosedQuotes, c.unclosedQuotes) << c.name;
        EXPECT_EQ(cells.isBlock(), c.block) << c.name;
    }
}

TEST_F(ListWindow, DeleteAsksThenDeletesTheSelectedRowsAndKeepsThePosition)
{
    const QString path = makeTempList({{"a@x.org"}, {"b@x.org"}, {"c@x.org"}, {"d@x.org"}, {"e@x.org"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.selectRow(1);
    grid.selectionModel()->select(grid.model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->setCurrentIndex(grid.model()->index(3, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(w->selectedRowCount(), 2);

    prompts.button(vbNo);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(addresses(path).size(), 5);
    EXPECT_EQ(w->selectedRowCount(), 2);
    EXPECT_TRUE(prompts.asked().last().text.startsWith(QStringLiteral("You are about to delete 2 record(s)")));

    prompts.button(vbYes);
    w->Call_KeyDown(GridKey::Delete, 0);
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "c@x.org", "d@x.org"}));
    EXPECT_EQ(w->selectedRowCount(), 0);
    // The old position 3 is past the shorter list: the last row is current.
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(label(w, "lblRecCount"), QStringLiteral("3"));
    EXPECT_EQ(label(w, "lblCurRecord"), QStringLiteral("3"));
}

TEST_F(ListWindow, KeysAndTypingInTheGridWriteRowsAndMoveOn)
{
    const QString path = makeTempList({{"a@x.org", "Al"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(label(w, "lblCurRecord"), QStringLiteral("New"));
    QTest::keyClick(&grid, Qt::Key_N); // typing opens the cell's editor
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("@x.org"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor closes once the key is through
    // Enter went down, out of the new row: the row is written and the next
    // new-row line is current.
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "n@x.org"}));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 0));
    EXPECT_TRUE(w->controller().mbDataChanged);
    EXPECT_EQ(label(w, "lblRecCount"), QStringLiteral("2"));

    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 0));
}

// Keys as the user types them, text or a key with its modifiers, each to
// the widget with the focus when it comes, nothing running between them.
using Key = std::variant<const char *, QKeyCombination>;
void typeAtTheFocus(const std::vector<Key> &keys)
{
    for (const Key &key : keys) {
        if (const auto *text = std::get_if<const char *>(&key))
            for (const char *ch = *text; *ch; ++ch)
                QTest::keyClick(QApplication::focusWidget(), *ch);
        else
            QTest::keyClick(QApplication::focusWidget(), std::get<QKeyCombination>(key).key(),
                            std::get<QKeyCombination>(key).keyboardModifiers());
    }
}

// Keys typed at speed reach the program together: each goes to the widget
// with the focus when it comes, nothing running between them. They act as
// typed slowly would: Enter has written its cell and moved on before the
// next key, so an arrow after it starts from the cell below and typing goes
// into that cell, not into the one just left.
TEST_F(ListWindow, KeysTypedStraightAfterEnterActInTheOrderTyped)
{
    struct Case
    {
        const char *name;
        QList<QStringList> rows;
        GridCell start;
        std::vector<Key> keys;
        QStringList addresses;
        QStringList firstNames;
        QStringList lastNames;
    } cases[] = {
        {"a new list's first address, then up and right to its first name",
         {},
         {0, 0},
         {"ann@x.org", Qt::Key_Return, Qt::Key_Up, Qt::Key_Right, "Ann", Qt::Key_Return},
         {"ann@x.org"},
         {"Ann"},
         {""}},
        {"a new row below stored rows, then up and right",
         {{"a@x.org", "Al"}},
         {1, 0},
         {"ann@x.org", Qt::Key_Return, Qt::Key_Up, Qt::Key_Right, "Ann", Qt::Key_Return},
         {"a@x.org", "ann@x.org"},
         {"Al", "Ann"},
         {"", ""}},
        {"a new row, Enter from its last name, and the next row",
         {},
         {0, 0},
         {"dan@x.test", Qt::Key_Tab, "Dan", Qt::Key_Tab, "Doe", Qt::Key_Return, "eve@x.test", Qt::Key_Tab, "Eve",
          Qt::Key_Tab, "Egg", Qt::Key_Return},
         {"dan@x.test", "eve@x.test"},
         {"Dan", "Eve"},
         {"Doe", "Egg"}},
        {"a stored cell, then typing into the one below",
         {{"a@x.org", "Al"}, {"b@x.org", "Bo"}, {"c@x.org", "Cy"}},
         {0, 1},
         {"Amy", Qt::Key_Return, "Ben", Qt::Key_Return},
         {"a@x.org", "b@x.org", "c@x.org"},
         {"Amy", "Ben", "Cy"},
         {"", "", ""}},
        {"a stored cell, then up and right",
         {{"a@x.org", "Al"}, {"b@x.org", "Bo"}, {"c@x.org", "Cy"}},
         {1, 1},
         {"Bea", Qt::Key_Return, Qt::Key_Up, Qt::Key_Right, "Cole", Qt::Key_Return},
         {"a@x.org", "b@x.org", "c@x.org"},
         {"Al", "Bea", "Cy"},
         {"", "Cole", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeTempList(c.rows);
        frmList *w = open(path, false);
        ListGridView &grid = w->grid();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(c.start.row, c.start.column));
        typeAtTheFocus(c.keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(addresses(path), c.addresses);
        EXPECT_EQ(values(path, QStringLiteral("FirstName")), c.firstNames);
        EXPECT_EQ(values(path, QStringLiteral("LastName")), c.lastNames);
        EXPECT_TRUE(prompts.asked().isEmpty());
        delete w;
    }
}

TEST_F(ListWindow, TheColumnMenuFollowsTheColumnSelectionAndSorts)
{
    const QString path = makeStoredList(QStringLiteral("Sorted"), {{"b@x.org", "Zed"}, {"a@x.org", "Amy"}});
    frmList *w = open(path, false, QStringLiteral("Sorted"));
    auto enabled = [w] {
        w->prepareColumnMenu();
        QStringList on;
        for (QAction *a : w->columnMenu()->actions())
            if (!a->isSeparator() && a->isEnabled())
                on << a->text();
        return on;
    };
    EXPECT_EQ(enabled(), (QStringList{"Add a Column"}));
    QTest::mouseClick(w->grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w->grid().columnViewportPosition(1) + 5, 5));
    EXPECT_EQ(enabled(), (QStringList{"Ascending", "Descending", "Add a Column", "Remove a Column"}));
    w->columnMenu()->actions().at(1)->trigger(); // Descending on FirstName
    EXPECT_EQ(w->grid().model()->index(0, 1).data().toString(), QStringLiteral("Zed"));
    w->grid().selectColumn(0);
    w->grid().selectionModel()->select(w->grid().model()->index(0, 2),
                                       QItemSelectionModel::Select | QItemSelectionModel::Columns);
    EXPECT_EQ(enabled(), (QStringList{"Add a Column", "Remove a Column"}));
}

// The column menu by keys alone: Ctrl+Space selects the current cell's
// column, Shift+F10 (as the Menu key) opens the menu, and its Descending sorts.
TEST_F(ListWindow, ColumnMenuOpensAndSortsByKeysAlone)
{
    const QString path = makeStoredList(QStringLiteral("Sorted"), {{"a@x.org", "Amy"}, {"b@x.org", "Zed"}});
    frmList *w = open(path, false, QStringLiteral("Sorted"));
    ListGridView &grid = w->grid();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Right);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(0, 1));
    QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedColumnIndexes(), QList<int>{1});
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 1)) << "the current cell stays";
    EXPECT_FALSE(grid.isEditing());

    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto &[key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        QTest::keyClick(&grid, key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == w->columnMenu(); }));
        QTest::keyClick(w->columnMenu(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
    }
    QTest::keyClick(&grid, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == w->columnMenu(); }));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) // Ascending, Descending
        QTest::keyClick(w->columnMenu(), key);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("Zed"));
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Amy"));
}

// A value that begins with U+FEFF (kept from an imported file) is shown with
// a visible mark, a value of it alone too, and an edit by keys keeps it: the
// stored bytes are the mark's, the old text's and what was typed.
TEST_F(ListWindow, AValueStartingWithU_FEFFIsShownAndKeptWholeByAnEdit)
{
    const QString path =
        makeTempList({{"a@x.org", QStringLiteral("\uFEFFK\u00F6ln")}, {"b@x.org", QStringLiteral("\uFEFF")}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    const QAbstractItemModel &model = *grid.model();
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("[U+FEFF]K\u00F6ln"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("[U+FEFF]"));
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("\uFEFFK\u00F6ln"));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor closes once the key is through
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT hex(FirstName) FROM AddressList WHERE EAddress = 'a@x.org'")),
              QStringLiteral("EFBBBF4BC3B66C6E21"));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")),
              (QStringList{QStringLiteral("\uFEFFK\u00F6ln!"), QStringLiteral("\uFEFF")}));
}

// In a cell's open editor those keys are the editor's (the window system
// gives it its own menu): the column menu stays shut and the edit open.
TEST_F(ListWindow, MenuKeysInAnOpenCellLeaveTheColumnMenuShut)
{
    frmList *w = open(makeTempList({{"a@x.org", "Al"}}), false);
    ListGridView &grid = w->grid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Menu);
    EXPECT_FALSE(w->columnMenu()->isVisible());
    EXPECT_TRUE(grid.isEditing());
}

} // namespace

namespace {

TEST_F(ListWindow, ColumnsAreAddedAndRemovedOnStoredListsOnly)
{
    auto action = [](frmList *w, const char *name) {
        return w->columnMenu()->findChild<QAction *>(QLatin1String(name));
    };
    frmList *temp = open(makeTempList({{"a@x.org"}}), false);
    prompts.button(vbOK);
    action(temp, "mnuAddColumn")->trigger();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("You must save your list before you can add a column."));

    const QString path = makeStoredList(QStringLiteral("Columns"), {{"a@x.org", "Al"}});
    frmList *w = open(path, false, QStringLiteral("Columns"));
    prompts.text(QStringLiteral("City"));
    action(w, "mnuAddColumn")->trigger();
    ASSERT_TRUE(w->controller().model().fieldNames().contains(QStringLiteral("City")));
    const int city = int(w->controller().model().fieldNames().indexOf(QStringLiteral("City")));
    w->grid().model()->setData(w->grid().model()->index(0, city), QStringLiteral("Oslo"));
    EXPECT_EQ(values(path, QStringLiteral("City")), QStringList{"Oslo"});

    w->grid().selectColumn(city);
    prompts.button(vbYes);
    action(w, "mnuRemoveColumn")->trigger();
    EXPECT_FALSE(w->controller().model().fieldNames().contains(QStringLiteral("City")));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), QStringList{"Al"});
}

TEST_F(ListWindow, RemoveAColumnDropsTheColumnsCtrlClickedAndNoneBetweenThem)
{
    const QString path = makeStoredList(QStringLiteral("Greek"), {{"a@x.org"}});
    {
        Database db = Database::open(path);
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            db.addColumn(QStringLiteral("AddressList"), ColumnDef(QString::fromLatin1(name)));
        db.execute(QStringLiteral("UPDATE AddressList SET Alpha = 'a', Beta = 'b', Gamma = 'g'"));
    }
    frmList *w = open(path, false, QStringLiteral("Greek"));
    ListGridView &grid = w->grid();
    QHeaderView *header = grid.horizontalHeader();
    for (const char *name : {"Alpha", "Gamma"}) {
        const int column = int(w->controller().model().fieldNames().indexOf(QLatin1String(name)));
        grid.scrollTo(grid.model()->index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    prompts.button(vbYes);
    w->prepareColumnMenu();
    w->columnMenu()->findChild<QAction *>(QStringLiteral("mnuRemoveColumn"))->trigger();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("You have selected 2 column(s) to remove from your list: "
                                                        "Alpha, Gamma.\r\nThis action is irreversible.\r\nDo you "
                                                        "want to continue?"));
    EXPECT_TRUE(w->controller().model().fieldNames().contains(QStringLiteral("Beta")));
    EXPECT_FALSE(w->controller().model().fieldNames().contains(QStringLiteral("Alpha")));
    EXPECT_FALSE(w->controller().model().fieldNames().contains(QStringLiteral("Gamma")));
    EXPECT_EQ(values(path, QStringLiteral("Beta")), QStringList{"b"});
}

} // namespace

namespace {

TEST_F(ListWindow, DraggingOverTheRowSelectorsSelectsRowsForTheDeleteRecordCommand)
{
    const QString path = makeTempList({{"a@x.org"}, {"b@x.org"}, {"c@x.org"}, {"d@x.org"}});
    frmList *w = open(path, false);
    QWidget *selectors = w->grid().verticalHeader()->viewport();
    auto rowPoint = [&](int row) {
        return QPoint(selectors->width() / 2, w->grid().verticalHeader()->sectionViewportPosition(row) + 3);
    };
    QTest::mousePress(selectors, Qt::LeftButton, {}, rowPoint(0));
    QMouseEvent drag(QEvent::MouseMove, rowPoint(2), selectors->mapToGlobal(rowPoint(2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(selectors, &drag);
    QTest::mouseRelease(selectors, Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(w->selectedRowCount(), 3);

    prompts.button(vbYes);
    runDeleteRecord(w, false);
    EXPECT_EQ(addresses(path), QStringList{"d@x.org"});
    prompts.button(vbOK);
    runDeleteRecord(w, false);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Please select a row or rows for deletion."));
}

} // namespace

namespace {

// A refused address stays in its cell's editor; Escape drops it, and the
// new row with it, and the address typed then is stored.
TEST_F(ListWindow, EscapeAbandonsANewRowWhoseAddressWasRefused)
{
    const QString path = makeTempList({{"a@x.org", "Al"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    prompts.button(vbOK);
    typeIntoCell(grid, QStringLiteral("a@x.org"), Qt::Key_Tab); // refused: the list holds it
    ASSERT_EQ(prompts.messages().size(), 1);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 0));

    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        EXPECT_TRUE(grid.model()->index(1, column).data().toString().isEmpty()) << column;
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 0));
    typeIntoCell(grid, QStringLiteral("n@x.org"));
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "n@x.org"}));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Al", ""}));
    EXPECT_EQ(prompts.messages().size(), 1);
}

// Answers the refusal of an address once it shows, as the user does who
// has read it: Return after a pause. `waited` says whether it waited for it.
void answerTheRefusal(ScriptedPrompts &prompts, bool &waited)
{
    prompts.shown([&waited](QWidget *refusal) {
        EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        waited = refusal->isVisible();
        if (waited) {
            typeAfterAPause(refusal->windowHandle(), QStringLiteral("\r"));
            EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        }
    });
}

// An address the list holds, written by Tab or Return into a new row or a
// stored one: once "already in the list" is answered, the caret is in
// that row's address cell, the refused address in it and selected, as a
// grid keeps a value it refuses. The row typed again from its start goes
// in as typed, each value in its column.
TEST_F(ListWindow, ARefusedAddressTypedAgainFromItsStartIsStoredAsTyped)
{
    struct Case
    {
        const char *what;
        int row;
        Qt::Key closing;
        std::vector<Key> again;
        QStringList addresses;
        QStringList firstNames;
        QStringList lastNames;
    } cases[] = {
        {"a new row, Tab",
         2,
         Qt::Key_Tab,
         {"fix@x.test", Qt::Key_Tab, "Fix", Qt::Key_Tab, "Up", Qt::Key_Return},
         {"a@x.org", "b@x.org", "fix@x.test"},
         {"Al", "Bo", "Fix"},
         {"", "", "Up"}},
        {"a new row, Return",
         2,
         Qt::Key_Return,
         {"fix@x.test", Qt::Key_Tab, "Fix", Qt::Key_Tab, "Up", Qt::Key_Return},
         {"a@x.org", "b@x.org", "fix@x.test"},
         {"Al", "Bo", "Fix"},
         {"", "", "Up"}},
        {"a stored row, Tab",
         1,
         Qt::Key_Tab,
         {"fix@x.test", Qt::Key_Tab, "Fix", Qt::Key_Return},
         {"a@x.org", "fix@x.test"},
         {"Al", "Fix"},
         {"", ""}},
        {"a stored row, Return",
         1,
         Qt::Key_Return,
         {"fix@x.test", Qt::Key_Tab, "Fix", Qt::Key_Return},
         {"a@x.org", "fix@x.test"},
         {"Al", "Fix"},
         {"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = makeTempList({{"a@x.org", "Al"}, {"b@x.org", "Bo"}});
        frmList *w = open(path, false);
        ListGridView &grid = w->grid();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        grid.setCurrentIndex(grid.model()->index(c.row, 0));
        const qsizetype asked = prompts.messages().size();
        bool waited = false;
        answerTheRefusal(prompts, waited);
        typeIntoCell(grid, QStringLiteral("a@x.org"), c.closing);
        EXPECT_TRUE(waited);
        ASSERT_EQ(prompts.messages().size(), asked + 1);
        EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("This email address already exists")));

        w->activateWindow(); // as the window manager makes it once the box goes
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(grid.currentIndex(), grid.model()->index(c.row, 0));
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), QStringLiteral("a@x.org"));
        EXPECT_EQ(editor->selectedText(), QStringLiteral("a@x.org"));

        typeAtTheFocus(c.again);
        QCoreApplication::processEvents();
        EXPECT_EQ(addresses(path), c.addresses);
        EXPECT_EQ(values(path, QStringLiteral("FirstName")), c.firstNames);
        EXPECT_EQ(values(path, QStringLiteral("LastName")), c.lastNames);
        EXPECT_EQ(prompts.messages().size(), asked + 1);
        delete w;
    }
}

// An address the list holds, Tab, and the rest of the row typed on at
// once: the keys typed before the refusal showed go nowhere, neither into
// the box nor into another column. Once the refusal is answered, the
// address cell's editor takes the keys, where the user sees it, and what
// is typed replaces the refused address.
TEST_F(ListWindow, KeysTypedAheadOfARefusedAddressGoIntoNoColumn)
{
    const QString path = makeTempList({{"a@x.org", "Al"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    bool waited = false;
    answerTheRefusal(prompts, waited);
    QTest::keyClick(&grid, Qt::Key_A); // typing opens the editor
    QWidget *addressEditor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(addressEditor, nullptr);
    QTest::keyClicks(addressEditor, QStringLiteral("@x.org"));
    typeAhead(w->windowHandle(), QStringLiteral("Dave\tMoss\r"));
    QTest::keyClick(addressEditor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited) << "the refusal was answered by keys typed before it showed";
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("This email address already exists")));
    for (int column = 1; column < grid.model()->columnCount(); ++column)
        EXPECT_TRUE(grid.model()->index(1, column).data().toString().isEmpty()) << column;
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 0));
    EXPECT_EQ(editor->text(), QStringLiteral("a@x.org"));
    EXPECT_EQ(addresses(path), QStringList{"a@x.org"});

    // The window active again, as the window manager makes it once the box
    // goes: what the user types now goes into the open editor.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    for (const char c : {'D', 'a', 'v', 'e'})
        QTest::keyClick(w->windowHandle(), c);
    EXPECT_EQ(editor->text(), QStringLiteral("Dave"));
}

// Addresses typed or pasted into the new row's address cell, each another
// form of a few mailboxes (blanks, a no-break space, angle brackets, a
// mailto: link, a semicolon or comma after it, "SMTP:" before it, typed
// quotes, letter case of any script, a decomposed letter, the domain's two
// forms): the first form of each is stored cleaned, every other is refused
// as a mailbox the list holds.
TEST_F(ListWindow, ATypedOrPastedAddressIsStoredCleanedAndEveryOtherFormOfItsMailboxRefused)
{
    for (const bool typing : {true, false}) {
        SCOPED_TRACE(typing ? "typed" : "pasted");
        const QString path = makeTempList();
        frmList *w = open(path, false);
        ListGridView &grid = w->grid();
        const qsizetype before = prompts.messages().size();
        int refused = 0;
        for (const MailboxForm &form : mailboxForms()) {
            SCOPED_TRACE(form.written.toStdString());
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&grid, Qt::Key_F2);
            auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
            ASSERT_NE(editor, nullptr);
            // A tab after the address is a blank cell copied after it.
            const QString cell = form.written.section(QLatin1Char('\t'), 0, 0);
            if (typing) {
                // Key by key, as a keyboard of any script types them.
                for (const QChar c : cell)
                    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
            } else {
                // As a spreadsheet copies a cell that starts with a quote.
                QGuiApplication::clipboard()->setText(
                    cell.startsWith(u'"') ? u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"'
                                          : form.written);
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            }
            ASSERT_EQ(editor->text(), cell);
            if (form.stored.isEmpty())
                prompts.button(vbOK);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (form.stored.isEmpty()) {
                ++refused;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // drops the row
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(prompts.messages().size() - before, refused);
        }
        EXPECT_EQ(addresses(path), storedMailboxes());
        for (const QString &message : prompts.messages())
            EXPECT_TRUE(message.startsWith(QStringLiteral("This email address already exists")))
                << message.toStdString();
        w->close();
    }
}

// A cell typed that is no one mailbox (words or specials inside the angle
// brackets, brackets in brackets, a stray bracket, two mailboxes) is kept as
// typed, as any text that is no valid address: never stored with its words
// joined, its brackets taken off or cut to one of its mailboxes, which the
// sender would mail.
TEST_F(ListWindow, ATypedCellThatIsNoOneMailboxIsKeptAsTyped)
{
    const QString path = makeTempList();
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    for (const QString &written : writtenRefusedForms()) {
        SCOPED_TRACE(written.toStdString());
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, written);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(addresses(path).join(u'\n').toStdString(), writtenRefusedForms().join(u'\n').toStdString());
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'\n').toStdString();
}

// A pasted line as the paste's box names it.
QString pastedLine(int line, const QStringList &cells)
{
    return QStringLiteral("     line %1: ").arg(line) + cells.join(QStringLiteral("  |  "));
}

// Rows copied from a spreadsheet (a tab between cells, CR LF after each row)
// and pasted by Ctrl+V on the new row: each row is a row of the list, with
// each mailbox once, stored cleaned; one box names the rows that repeat a
// mailbox (of the list, or of the block above them), the values that are no
// address or hold two (one of them a typo), and the cells beyond the last
// column, which are not pasted.
TEST_F(ListWindow, ABlockPastedOnTheNewRowFillsARowALineWithEachMailboxOnce)
{
    const QString path = makeTempList({{"kim@example.com", "Kim"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    QStringList lines = writtenMailboxForms();
    const QStringList beyondTheLast = {"extra@example.com", "Ed", "E", "k1", "k2", "d", "s", "t", "ninth"};
    lines << "KIM@example.com\tKim again"
          << "no address here\tNo"
          << "<eve@club.test> <finn@club.test>\tEve"
          << "gil@club.test; bo@club\tGil" << beyondTheLast.join(QLatin1Char('\t'));
    QStringList repeats;
    for (const int place : repeatedMailboxForms())
        repeats << pastedLine(place, lines.at(place - 1).split(QLatin1Char('\t')));
    const int kim = int(lines.size()) - 4;
    repeats << pastedLine(kim, {"KIM@example.com", "Kim again"});

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    prompts.button(vbOK);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(addresses(path), QStringList{"kim@example.com"} + storedMailboxes() + QStringList{"extra@example.com"});
    EXPECT_EQ(values(path, QStringLiteral("Title")).last(), QStringLiteral("t"));
    const QStringList told = {QStringLiteral("These rows repeat an address your list holds, and were not pasted:"),
                              repeats.join(QStringLiteral("\r\n")),
                              QStringLiteral("These rows hold no valid email address, and were not pasted:"),
                              pastedLine(kim + 1, {"no address here", "No"}),
                              QStringLiteral("These rows hold two addresses in one cell, and were not pasted:"),
                              pastedLine(kim + 2, {"<eve@club.test> <finn@club.test>", "Eve"}) +
                                  QStringLiteral("\r\n") + pastedLine(kim + 3, {"gil@club.test; bo@club", "Gil"}),
                              QStringLiteral("These cells lie beyond the last column, and were not pasted:"),
                              pastedLine(kim + 4, {"ninth"})};
    EXPECT_EQ(prompts.messages(), QStringList{told.join(QStringLiteral("\r\n"))});
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRecCount"))->text(),
              QString::number(1 + storedMailboxes().size() + 1));
}

// A block pasted into an open cell fills the cells from there as pasted
// into the grid, over what the cell's editor wrote as it closed; one value
// goes into the cell as typed.
TEST_F(ListWindow, ABlockPastedIntoAnOpenCellFillsTheCellsFromThere)
{
    const QString path = makeTempList({{"r0@x.org", "Al"}, {"r1@x.org", "Bo"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("xx"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Ann\tLee\nBob\tRay"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(values(path, QStringLiteral("LastName")), (QStringList{"Lee", "Ray"}));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// Rows copied from a spreadsheet with quoted cells (a line break, a tab, a
// quote inside) and one whose quote is never closed, pasted by Ctrl+V on
// the new row: each quoted cell is stored whole in its column and shown
// whole on its line; the row with the unclosed quote is named and left out,
// and the rows after it keep their columns.
TEST_F(ListWindow, QuotedSpreadsheetCellsArePastedWholeAndAnUnclosedQuoteIsNamed)
{
    const QString path = makeTempList({{"kim@example.com", "Kim"}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    auto *data = new QMimeData;
    data->setText(QStringLiteral("eve@x.org\t\"Eve\nMarie\"\tLee\r\n"
                                 "bo@x.org\t\"Bo\tRay\r\n"
                                 "cy@x.org\t\"Cy \"\"The Fox\"\"\"\t\"Lane\tEnd\"\r\n"));
    data->setHtml(QStringLiteral("<table><tr><td>eve@x.org</td><td>Eve<br>Marie</td><td>Lee</td></tr></table>"));
    QGuiApplication::clipboard()->setMimeData(data);
    prompts.button(vbOK);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(addresses(path), (QStringList{"kim@example.com", "eve@x.org", "cy@x.org"}));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Kim", "Eve\nMarie", "Cy \"The Fox\""}));
    EXPECT_EQ(values(path, QStringLiteral("LastName")), (QStringList{"", "Lee", "Lane\tEnd"}));
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("These rows hold a cell whose opening quote is never closed, and were not "
                                         "pasted:\r\n") +
                          pastedLine(2, {"bo@x.org", "\"Bo", "Ray"})});
    const QModelIndex eve = grid.model()->index(1, 1);
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegateForIndex(eve));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->displayText(eve.data(), QLocale()), QStringLiteral("Eve \u21B5 Marie"));
}

TEST_F(ListWindow, EscapeAfterTabAbandonsTheNewRowWhole)
{
    const QString path = makeStoredList(QStringLiteral("Friends"), {{"a@x.org", "Al"}});
    QPointer<frmList> w = open(path, false, QStringLiteral("Friends"));
    ListGridView &grid = w->grid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    typeIntoCell(grid, QStringLiteral("n@x.org"), Qt::Key_Tab);
    QWidget *editor = grid.indexWidget(grid.currentIndex()); // Tab opened the first name
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Nina"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(addresses(path), QStringList{"a@x.org"}) << "the row is still being typed";
    editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.model()->index(1, 0).data().toString().isEmpty());
    EXPECT_TRUE(grid.model()->index(1, 1).data().toString().isEmpty());

    EXPECT_TRUE(w->close());
    delete w.data();
    EXPECT_EQ(addresses(path), QStringList{"a@x.org"});
    frmList *reopened = open(path, false, QStringLiteral("Friends"));
    EXPECT_EQ(reopened->grid().model()->rowCount(), 2) << "one row and the new-row line";
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// The statements a connection runs that start with a text, counted while
// this lives.
class StatementCount
{
  public:
    StatementCount(sqlite3 *db, const char *start)
        : m_db(db)
        , m_start(start)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCount::traced, this);
    }
    ~StatementCount() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count = 0;

  private:
    static int traced(unsigned, void *self, void *statement, void *)
    {
        auto *counter = static_cast<StatementCount *>(self);
        if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).startsWith(counter->m_start))
            ++counter->count;
        return 0;
    }
    sqlite3 *m_db;
    QByteArray m_start;
};

// Rows copied from a spreadsheet (text and HTML on the clipboard) pasted by
// Ctrl+V on the new-row line of a list: they follow its rows in the grid and
// the file, in their order, and the grid learns of them, and the window
// counts the list, once for the whole paste, not once per row. The paste
// shows its progress, under the hourglass, until it is through.
TEST_F(ListWindow, ABlockPastedOnTheNewRowAddsItsRowsAndCountsTheListOnce)
{
    const QList<QStringList> held = {{"r0@x.org", "Al"}, {"r1@x.org", "Bo"}, {"r2@x.org", "Cy"}};
    const QString path = makeTempList(held);
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    ListTableModel &model = w->controller().model();
    auto *progress = w->findChild<QProgressBar *>(QStringLiteral("prgDelete"));
    ASSERT_NE(progress, nullptr);
    constexpr int Pasted = 2500;
    QStringList pasted;
    QString text;
    QString html = QStringLiteral("<table>");
    for (int n = 0; n < Pasted; ++n) {
        pasted << QStringLiteral("p%1@x.test").arg(n, 4, 10, QLatin1Char('0'));
        text += pasted.last() + QStringLiteral("\tName%1\r\n").arg(n);
        html += QStringLiteral("<tr><td>%1</td><td>Name%2</td></tr>").arg(pasted.last()).arg(n);
    }
    auto *mime = new QMimeData;
    mime->setText(text);
    mime->setHtml(html + QStringLiteral("</table>"));
    QGuiApplication::clipboard()->setMimeData(mime);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);

    QList<int> shown;
    QObject::connect(progress, &QProgressBar::valueChanged, progress, [&](int value) {
        if (progress->isVisible() && QApplication::overrideCursor())
            shown << value;
    });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const StatementCount counts(model.database().handle(), "SELECT COUNT(");
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();

    EXPECT_TRUE(prompts.asked().isEmpty());
    ASSERT_EQ(inserted.size(), 1) << "the grid learns of the rows at once";
    EXPECT_EQ(inserted.first().at(1).toInt(), int(held.size()));
    EXPECT_EQ(inserted.first().at(2).toInt(), int(held.size()) + Pasted - 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(counts.count, 1);
    EXPECT_EQ(label(w, "lblRecCount"), QString::number(held.size() + Pasted));
    EXPECT_EQ(addresses(path), QStringList({"r0@x.org", "r1@x.org", "r2@x.org"}) + pasted);
    ASSERT_EQ(grid.model()->rowCount(), held.size() + Pasted + 1) << "the rows and the new-row line";
    for (int n = 0; n < Pasted; ++n)
        ASSERT_EQ(grid.model()->index(int(held.size()) + n, 0).data().toString(), pasted.at(n)) << n;
    EXPECT_TRUE(model.isNewRowLine(grid.currentIndex().row()));
    EXPECT_EQ(shown, (QList<int>{0, 1000, 2000}));
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListWindow, AnEditInAScrolledGridKeepsTheScrollAndEnterGoesDownTheColumn)
{
    const QString path = makeStoredList(
        QStringLiteral("Wide"), {{"a@x.org", "Al", "Ash"}, {"b@x.org", "Bo", "Birch"}, {"c@x.org", "Cy", "Cole"}});
    {
        Database db = Database::open(path);
        for (const char *name : {"Industry", "Region"})
            db.addColumn(QStringLiteral("AddressList"), ColumnDef(QString::fromLatin1(name)));
    }
    frmList *w = open(path, false, QStringLiteral("Wide"));
    ListGridView &grid = w->grid();
    const int industry = int(w->controller().model().fieldNames().indexOf(QStringLiteral("Industry")));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    for (int i = 0; i < industry; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(1, industry));
    const int scrolled = grid.horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the grid is scrolled right";

    typeIntoCell(grid, QStringLiteral("Retail"));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, industry)) << "Enter goes down the column";
    EXPECT_EQ(grid.horizontalScrollBar()->value(), scrolled);
    typeIntoCell(grid, QStringLiteral("Mining"), Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, industry + 1)) << "Tab goes right";
    EXPECT_EQ(values(path, QStringLiteral("Industry")), (QStringList{"", "Retail", "Mining"}));
    EXPECT_EQ(values(path, QStringLiteral("Region")), (QStringList{"", "", ""}));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Al", "Bo", "Cy"}));
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "b@x.org", "c@x.org"}));
}

TEST_F(ListWindow, AfterYesToTheDuplicatesQuestionTheGridShowsTheRowsLeft)
{
    chooser({SaveAnswer::Cancel, false});
    const QString path = makeUnkeyedList({{"d@x.org", "first"}, {"o@x.org", "other"}, {"D@x.org", "second"}});
    frmList *w = open(path, true);
    prompts.button(vbYes);
    EXPECT_FALSE(w->close()) << "the save question was cancelled";
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"first", "other"}));
    ListGridView &grid = w->grid();
    ASSERT_EQ(grid.model()->rowCount(), 3) << "two rows and the new-row line";
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("other"));
    EXPECT_EQ(w->findChild<QLabel *>("lblRecCount")->text(), QStringLiteral("2"));
}

TEST_F(ListWindow, AnEditToARowGoneFromTheFileSaysSo)
{
    const QString path = makeTempList({{"a@x.org", "Al"}, {"b@x.org", "Bo"}});
    frmList *w = open(path, false);
    {
        Database db = Database::open(path);
        db.execute(QStringLiteral("DELETE FROM AddressList WHERE EAddress = 'b@x.org'"));
    }
    ListGridView &grid = w->grid();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    prompts.button(vbOK);
    typeIntoCell(grid, QStringLiteral("Bob"));
    EXPECT_EQ(prompts.messages(), QStringList{"Record is deleted."});
    EXPECT_FALSE(w->controller().mbDataChanged);
}

// What the status bar is told, with the pointer's shape at that moment.
class StatusRecorder : public MainWindowServices
{
  public:
    StatusRecorder() { setMainWindowServices(this); }
    ~StatusRecorder() override { setMainWindowServices(nullptr); }
    void setStatusText(int panel, const QString &text) override
    {
        if (panel != 1)
            return;
        texts << text;
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    }
    QStringList texts;
    QList<bool> busy;
};

// Another program holds the list's write lock while the user edits a cell:
// the window shows that it waits, says why the write failed and keeps what
// was typed in the open cell, where Enter writes it once the lock is gone.
TEST_F(ListWindow, AnEditToAListLockedByAnotherProgramWaitsVisiblyAndKeepsTheTypedValue)
{
    const QString path = makeStoredList(QStringLiteral("Locked"), {{"a@x.org", "Al"}, {"b@x.org", "Bo"}});
    frmList *w = open(path, false, QStringLiteral("Locked"));
    ListGridView &grid = w->grid();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    StatusRecorder status;
    Database other = Database::open(path);
    other.beginTrans(); // takes the write lock

    prompts.button(vbOK);
    typeIntoCell(grid, QStringLiteral("Alan"));
    EXPECT_EQ(prompts.messages(), QStringList{"Could not update; currently locked."});
    ASSERT_EQ(status.texts.size(), 2);
    EXPECT_EQ(status.texts.first(), QStringLiteral("Locked: waiting"));
    EXPECT_TRUE(status.busy.first()) << "the busy pointer while it waits";
    EXPECT_TRUE(status.texts.last().isEmpty());
    EXPECT_FALSE(status.busy.last());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 1)) << "the cursor stays on the cell";
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr) << "the cell is still open";
    EXPECT_EQ(editor->text(), QStringLiteral("Alan"));
    EXPECT_FALSE(w->controller().mbDataChanged);

    other.rollback();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Alan", "Bo"}));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1)) << "Enter went down once written";
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(ListWindow, ALongValueIsNeverCutByTheCellEditor)
{
    const QString longText = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
    const QString path = makeTempList({{"a@x.org", "Al", longText}});
    frmList *w = open(path, false);
    ListGridView &grid = w->grid();
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_F2); // opens the editor on the value
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(values(path, QStringLiteral("LastName")), QStringList{longText}) << "committed unchanged";
    EXPECT_FALSE(w->controller().mbDataChanged);

    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_F2);
    editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(values(path, QStringLiteral("LastName")), QStringList{longText + "!"}) << "edited whole";
}

} // namespace

namespace {

// List windows in the main window, as the program opens them.
class ListWindowInTheMainWindow : public ComposedListTest
{
  protected:
    frmList *openStored(const QString &name, const QList<QStringList> &rows)
    {
        return openStored(name, makeTempList(rows));
    }
    // The same with the rows of a list file, which stays as it is.
    frmList *openStored(const QString &name, const QString &listFile)
    {
        frmList *window = opener.openListWindow(storeList(name, listFile), QStringLiteral("AddressList"), name, false);
        frame.show();
        frame.mdiArea()->setActiveSubWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        return window;
    }

    // The user goes to another program's window, `meanwhile` happens, and
    // the user comes back to the main window.
    void awayAndBack(const std::function<void()> &meanwhile)
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        meanwhile();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    static QList<QStringList> rowsOf(int count)
    {
        QList<QStringList> rows;
        for (int i = 0; i < count; ++i)
            rows << QStringList{QStringLiteral("r%1@x.org").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Name")};
        return rows;
    }

    // The menu the user opened, once it shows.
    static QMenu *openMenu()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // A road of the user's to a paste, from the widget with the keys (the
    // grid, or a cell's open editor); some go from an open editor only.
    struct PasteRoad
    {
        const char *name;
        bool fromAnEditorOnly;
        std::function<void(QWidget *focused)> paste;
    };
    std::vector<PasteRoad> pasteRoads()
    {
        QMenu *editMenu = frame.tools().menu(QStringLiteral("id_Edit"));
        QAction *pasteTool = frame.tools().tool(QStringLiteral("id_EditPaste"));
        return {
            {"Ctrl+V", false, [](QWidget *focused) { QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier); }},
            {"Shift+Insert", false,
             [](QWidget *focused) { QTest::keyClick(focused, Qt::Key_Insert, Qt::ShiftModifier); }},
            {"the editor's menu", true,
             [](QWidget *editor) {
                 // The menu runs its own loop: its Paste is clicked once it shows.
                 QTimer::singleShot(0, editor, [] {
                     QMenu *menu = openMenu();
                     ASSERT_NE(menu, nullptr);
                     const QList<QAction *> items = menu->actions();
                     const auto paste = std::find_if(items.cbegin(), items.cend(), [](const QAction *item) {
                         return item->text().startsWith(QStringLiteral("&Paste"));
                     });
                     ASSERT_NE(paste, items.cend());
                     QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*paste).center());
                 });
                 QContextMenuEvent rightClick(QContextMenuEvent::Mouse, editor->rect().center(),
                                              editor->mapToGlobal(editor->rect().center()));
                 QApplication::sendEvent(editor, &rightClick);
             }},
            {"Alt+E P", false,
             [this, editMenu](QWidget *) {
                 QTest::keyClick(frame.windowHandle(), Qt::Key_E, Qt::AltModifier);
                 QMenu *menu = openMenu();
                 ASSERT_EQ(menu, editMenu);
                 QTest::keyClick(menu->windowHandle(), Qt::Key_P);
             }},
            {"Edit > Paste", false,
             [this, editMenu, pasteTool](QWidget *) {
                 QMenuBar *bar = frame.menuBar();
                 QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu->menuAction()).center());
                 QMenu *menu = openMenu();
                 ASSERT_EQ(menu, editMenu);
                 QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pasteTool).center());
             }},
            {"the toolbar", false,
             [this, pasteTool](QWidget *) {
                 QTest::mouseClick(frame.tools().bar(QStringLiteral("TBEdit"))->widgetForAction(pasteTool),
                                   Qt::LeftButton);
             }},
        };
    }
};

} // namespace

// Another program's run marks the rows of an open list sent while the user
// is away from the program, after typing into a cell far down the list
// (which is written as the window loses the keys): back in the program, the
// window shows the marks of every row, and the current cell and the scroll
// place are as the user left them.
TEST_F(ListWindowInTheMainWindow, ComingBackShowsTheSentMarksAnotherProgramWrote)
{
    frmList *w = openStored(QStringLiteral("Customers"), rowsOf(60));
    ListGridView &grid = w->grid();
    const QAbstractItemModel &model = *grid.model();
    const int sent = int(w->controller().model().fieldNames().indexOf(QStringLiteral("Sent")));
    const QModelIndex cell = model.index(50, 1);
    grid.setCurrentIndex(cell);
    grid.scrollTo(cell);
    ASSERT_EQ(model.index(49, sent).data().toString(), QString());
    grid.setFocus();
    QTest::keyClicks(&grid, QStringLiteral("Z"));
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("oe"));
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    awayAndBack(
        [&] { Database::open(Forms::tag(w)).execute(QStringLiteral("UPDATE AddressList SET Sent = 'SentNov5'")); });

    for (const int row : {0, 49, 50, 59})
        EXPECT_EQ(model.index(row, sent).data().toString(), QStringLiteral("SentNov5")) << row;
    EXPECT_EQ(model.index(50, 1).data().toString(), QStringLiteral("Zoe"));
    EXPECT_EQ(grid.currentIndex(), cell);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(values(Forms::tag(w), QStringLiteral("FirstName")).value(50), QStringLiteral("Zoe"));
}

// Another program adds rows to an open list and removes one while the user
// is away from the program in the middle of typing a new row: back in the
// program, the window shows the list as it stands, and the new row's typed
// values wait on its line, the current cell with them, until the user
// leaves the row, which writes it.
TEST_F(ListWindowInTheMainWindow, ComingBackShowsRowsAnotherProgramChangedAndKeepsTheTypedNewRow)
{
    frmList *w = openStored(QStringLiteral("Members"), rowsOf(3));
    ListGridView &grid = w->grid();
    const QAbstractItemModel &model = *grid.model();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    typeIntoCell(grid, QStringLiteral("new@x.org"), Qt::Key_Tab);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex())); // Tab opened the first name
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Ned"));

    awayAndBack([&] {
        Database other = Database::open(Forms::tag(w));
        other.execute(QStringLiteral("DELETE FROM AddressList WHERE EAddress = 'r000@x.org'"));
        other.execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES ('added@x.org'), ('more@x.org')"));
    });

    ASSERT_EQ(model.rowCount(), 5) << "four rows and the new-row line";
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("r001@x.org"));
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("more@x.org"));
    EXPECT_EQ(model.index(4, 0).data().toString(), QStringLiteral("new@x.org")) << "the typed row waits";
    EXPECT_EQ(model.index(4, 1).data().toString(), QStringLiteral("Ned"));
    EXPECT_EQ(grid.currentIndex(), model.index(4, 1));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRecCount"))->text(), QStringLiteral("4"));
    EXPECT_EQ(addresses(Forms::tag(w)), (QStringList{"r001@x.org", "r002@x.org", "added@x.org", "more@x.org"}));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(addresses(Forms::tag(w)),
              (QStringList{"r001@x.org", "r002@x.org", "added@x.org", "more@x.org", "new@x.org"}));
    EXPECT_EQ(values(Forms::tag(w), QStringLiteral("FirstName")).last(), QStringLiteral("Ned"));
}

// Ctrl+V in the grid and Edit > Paste alike paste a block over the rows
// from the current cell on and in new rows after the last: a row whose
// address would repeat one of the list is left as it was, and named.
TEST_F(ListWindowInTheMainWindow, CtrlVAndEditPastePasteABlockOverRowsAndAfterThem)
{
    const struct
    {
        const char *name;
        std::function<void(ListGridView &)> paste;
    } ways[] = {
        {"Ctrl+V", [](ListGridView &grid) { QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier); }},
        {"Edit > Paste", [this](ListGridView &) { frame.tools().tool(QStringLiteral("id_EditPaste"))->trigger(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        frmList *w =
            openStored(QString::fromLatin1(way.name).remove(QRegularExpression(QStringLiteral("\\W"))), rowsOf(3));
        ListGridView &grid = w->grid();
        grid.setCurrentIndex(grid.model()->index(1, 0));
        grid.setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("a@x.test\tAnn\r\nR000@x.org\tDup\r\nc@x.test\tCy"));
        prompts.button(vbOK);
        way.paste(grid);
        EXPECT_EQ(addresses(Forms::tag(w)), (QStringList{"r000@x.org", "a@x.test", "r002@x.org", "c@x.test"}));
        EXPECT_EQ(values(Forms::tag(w), QStringLiteral("FirstName")), (QStringList{"Name", "Ann", "Name", "Cy"}));
        EXPECT_EQ(prompts.messages().last(),
                  QStringLiteral("These rows repeat an address your list holds, and were not pasted:\r\n") +
                      pastedLine(2, {"R000@x.org", "Dup"}));
        EXPECT_EQ(grid.model()->rowCount(), 5) << "four rows and the new-row line";
    }
}

namespace {

// The clipboard as a spreadsheet fills it: the cells as text, and as a table.
void copyFromSpreadsheet(const QString &text)
{
    QString table = text.toHtmlEscaped();
    table.replace(QLatin1Char('\t'), QStringLiteral("</td><td>"))
        .replace(QStringLiteral("\r\n"), QStringLiteral("</td></tr><tr><td>"));
    auto *data = new QMimeData;
    data->setText(text);
    data->setHtml(QStringLiteral("<table><tr><td>") + table + QStringLiteral("</td></tr></table>"));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

// A paste into an open cell editor by each of the user's roads reads the
// clipboard as the grid does: a cell copied from a spreadsheet (its line
// end after it) goes into the editor as its value alone, a quoted cell with
// its line break and quotes as the spreadsheet had it; a block closes the
// editor and fills the cells from its cell. The spreadsheet's table beside
// the text changes nothing.
TEST_F(ListWindowInTheMainWindow, APasteIntoAnOpenEditorByEveryRoadReadsTheCellsAsTheGridDoes)
{
    const struct
    {
        const char *name;
        QString copied;
        QStringList firstNames, lastNames;
    } pastes[] = {
        {"one cell", QStringLiteral("Annie\r\n"), {"Annie", "Name"}, {"", ""}},
        {"a quoted cell", QStringLiteral("\"Annie \"\"Nan\"\"\nMay\"\r\n"), {"Annie \"Nan\"\nMay", "Name"}, {"", ""}},
        {"a block", QStringLiteral("Ann\t\"Lee\tSmith\"\r\nBob\tRay\r\n"), {"Ann", "Bob"}, {"Lee\tSmith", "Ray"}},
    };
    int list = 0;
    for (const PasteRoad &road : pasteRoads()) {
        for (const auto &pasted : pastes) {
            SCOPED_TRACE(std::string(road.name) + ", " + pasted.name);
            frame.activateWindow(); // back from the menu the road before opened
            frmList *w = openStored(QStringLiteral("Shop%1").arg(++list), rowsOf(2));
            ListGridView &grid = w->grid();
            grid.setCurrentIndex(grid.model()->index(0, 1));
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_F2);
            QWidget *editor = grid.indexWidget(grid.currentIndex());
            ASSERT_NE(editor, nullptr);
            copyFromSpreadsheet(pasted.copied);
            road.paste(editor);
            if (grid.isEditing())
                QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(values(Forms::tag(w), QStringLiteral("FirstName")), pasted.firstNames);
            EXPECT_EQ(values(Forms::tag(w), QStringLiteral("LastName")), pasted.lastNames);
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        }
    }
}

namespace {

// The address, first and last names of a list file's rows in their stored
// order, each as its text (NULL as empty), as the sqlite3 shell reads them.
QList<QStringList> storedRows(const QString &path)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT EAddress, FirstName, LastName FROM AddressList ORDER BY rowid", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < 3; ++column)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                     sqlite3_column_bytes(statement, column));
        rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// What a spreadsheet holds after `block` is pasted at `row` and `column` of
// the rows shown in `order` (the stored rows' places, top down): the cells
// from there are the block's, and its lines past the last row are new rows
// after the stored ones. In the stored order.
QList<QStringList> pastedAsASpreadsheetDoes(QList<QStringList> stored, const QList<int> &order, int row, int column,
                                            const QList<QStringList> &block)
{
    for (int line = 0; line < block.size(); ++line) {
        const int shown = row + line;
        if (shown >= order.size())
            stored << QStringList{"", "", ""};
        QStringList &target = shown < order.size() ? stored[order.at(shown)] : stored.last();
        for (int cell = 0; cell < block.at(line).size(); ++cell)
            target[column + cell] = block.at(line).at(cell);
    }
    return stored;
}

} // namespace

// A block copied from a spreadsheet, one row or several, pasted by each of
// the user's roads into each state of the grid's cells: the list file holds
// what the spreadsheet would, and nobody is asked anything. A paste that
// closes an open cell writes what the cell holds first, as Return would:
// an address typed on the new row is a row before the block's.
TEST_F(ListWindowInTheMainWindow, ABlockOfOneRowOrManyIsStoredAsCopiedByEveryRoadFromEveryCell)
{
    const QList<QStringList> held = {
        {"a0@x.test", "Al", "Ash"}, {"b1@x.test", "Bo", "Birch"}, {"c2@x.test", "Cy", "Cole"}};
    const QList<int> stored = {0, 1, 2};
    const QList<int> descending = {2, 1, 0};
    // Held, and the row an address typed on the new row writes.
    const QList<QStringList> heldAndZed = held + QList<QStringList>{{"zed@x.test", "", ""}};
    const struct
    {
        const char *name;
        QString copied;
        QList<QStringList> cells;
    } blocks[] = {
        {"one row, CR LF",
         QStringLiteral("eve@x.test\t\u00C9ve \U0001F600\t\u05DC\u05D5\u05D9\r\n"),
         {{"eve@x.test", QStringLiteral("\u00C9ve \U0001F600"), QStringLiteral("\u05DC\u05D5\u05D9")}}},
        {"one row, quoted cells, no line end",
         QStringLiteral("\"eve@x.test\"\t\"Eve \"\"Evie\"\"\tMay\"\t\"Lee\nLo\""),
         {{"eve@x.test", "Eve \"Evie\"\tMay", "Lee\nLo"}}},
        {"one row, LF, an empty cell", QStringLiteral("eve@x.test\t\tLee\n"), {{"eve@x.test", "", "Lee"}}},
        {"two rows, CR LF, quoted cells",
         QStringLiteral("eve@x.test\tEve\t\"Lee\r\nLo\"\r\nfay@x.test\t\"Fay\"\tFox\r\n"),
         {{"eve@x.test", "Eve", "Lee\r\nLo"}, {"fay@x.test", "Fay", "Fox"}}},
    };
    // The keys that put the grid in its state, the widget with the keys
    // then; where the paste lands, in the rows as shown.
    struct State
    {
        const char *name;
        std::function<void(frmList &w)> make;
        bool editing;
        QList<QStringList> before; // the stored rows before the paste, what the state wrote included
        QList<int> order;
        int row;
    };
    auto click = [](ListGridView &grid, int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers,
                          grid.visualRect(grid.model()->index(row, column)).center());
    };
    auto typeOnTheNewRow = [](ListGridView &grid, const std::vector<Key> &then) {
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        typeAtTheFocus({"zed@x.test"});
        typeAtTheFocus(then);
    };
    auto editTheSecondAddress = [click](ListGridView &grid, const std::vector<Key> &then) {
        click(grid, 1, 0);
        typeAtTheFocus({Qt::Key_F2, Qt::Key_End, ".uk"});
        typeAtTheFocus(then);
    };
    const State states[] = {
        {"a selected cell", [click](frmList &w) { click(w.grid(), 1, 0); }, false, held, stored, 1},
        {"a selected block",
         [click](frmList &w) {
             click(w.grid(), 1, 0);
             click(w.grid(), 2, 2, Qt::ShiftModifier);
         },
         false, held, stored, 1},
        {"the new row",
         [](frmList &w) {
             w.grid().setFocus();
             QTest::keyClick(&w.grid(), Qt::Key_End, Qt::ControlModifier);
         },
         false, held, stored, 3},
        // The column menu's own keys are tried elsewhere: its popup would
        // leave the offscreen platform without an active window.
        {"a view sorted by address, descending",
         [click](frmList &w) {
             QTest::mouseClick(w.grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                               QPoint(w.grid().columnViewportPosition(0) + 5, 5));
             w.columnMenu()->findChild<QAction *>(QStringLiteral("mnu_Desscending"))->trigger();
             click(w.grid(), 0, 0);
         },
         false, held, descending, 0},
        {"an address typed on the new row, the cursor at its end", [=](frmList &w) { typeOnTheNewRow(w.grid(), {}); },
         true, heldAndZed, stored, 4},
        {"an address typed on the new row, the cursor at its start",
         [=](frmList &w) { typeOnTheNewRow(w.grid(), {Qt::Key_Home}); }, true, heldAndZed, stored, 4},
        {"an address typed on the new row, the cursor in its middle",
         [=](frmList &w) {
             typeOnTheNewRow(w.grid(), {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right});
         },
         true, heldAndZed, stored, 4},
        {"an address typed on the new row, part of it selected",
         [=](frmList &w) {
             typeOnTheNewRow(w.grid(), {QKeyCombination(Qt::ShiftModifier, Qt::Key_Left),
                                        QKeyCombination(Qt::ShiftModifier, Qt::Key_Left)});
         },
         true, heldAndZed, stored, 4},
        {"a stored address being edited, the cursor at its end",
         [=](frmList &w) { editTheSecondAddress(w.grid(), {}); }, true, held, stored, 1},
        {"a stored address being edited, part of it selected",
         [=](frmList &w) {
             editTheSecondAddress(w.grid(), {Qt::Key_Home, QKeyCombination(Qt::ShiftModifier, Qt::Key_End)});
         },
         true, held, stored, 1},
    };
    const QString heldFile = makeTempList(held);
    int list = 0;
    for (const PasteRoad &road : pasteRoads()) {
        for (const State &state : states) {
            if (road.fromAnEditorOnly && !state.editing)
                continue;
            for (const auto &block : blocks) {
                SCOPED_TRACE(std::string(road.name) + ", " + state.name + ", " + block.name);
                frame.activateWindow(); // back from the menu the road before opened
                frmList *w = openStored(QStringLiteral("Paste%1").arg(++list), heldFile);
                ListGridView &grid = w->grid();
                state.make(*w);
                ASSERT_EQ(grid.isEditing(), state.editing);
                copyFromSpreadsheet(block.copied);
                road.paste(QApplication::focusWidget());
                EXPECT_FALSE(grid.isEditing());
                const QList<QStringList> expected =
                    pastedAsASpreadsheetDoes(state.before, state.order, state.row, 0, block.cells);
                EXPECT_EQ(storedRows(Forms::tag(w)), expected);
                EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRecCount"))->text(),
                          QString::number(expected.size()));
                EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.messages().join(u'\n').toStdString();
                delete w;
            }
        }
    }
}

// One cell copied from a spreadsheet, pasted by each road into an open cell
// editor, goes in where its cursor is, over its selection, without the line
// end; Return writes it.
TEST_F(ListWindowInTheMainWindow, OneCellPastedIntoAnOpenEditorGoesInAtItsCursor)
{
    const struct
    {
        const char *name;
        std::vector<Key> keys; // after F2, which selects the value "Name"
        QString written;
    } cursors[] = {
        {"at its start", {Qt::Key_Home}, QStringLiteral("\u00C9ve\U0001F600Name")},
        {"in its middle", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, QStringLiteral("Na\u00C9ve\U0001F600me")},
        {"at its end", {Qt::Key_End}, QStringLiteral("Name\u00C9ve\U0001F600")},
        {"over a selection",
         {Qt::Key_Home, Qt::Key_Right, QKeyCombination(Qt::ShiftModifier, Qt::Key_Right),
          QKeyCombination(Qt::ShiftModifier, Qt::Key_Right)},
         QStringLiteral("N\u00C9ve\U0001F600e")},
    };
    const QString twoRows = makeTempList(rowsOf(2));
    int list = 0;
    for (const PasteRoad &road : pasteRoads()) {
        for (const auto &cursor : cursors) {
            SCOPED_TRACE(std::string(road.name) + ", " + cursor.name);
            frame.activateWindow(); // back from the menu the road before opened
            frmList *w = openStored(QStringLiteral("Cell%1").arg(++list), twoRows);
            ListGridView &grid = w->grid();
            grid.setCurrentIndex(grid.model()->index(0, 1));
            grid.setFocus();
            typeAtTheFocus({Qt::Key_F2});
            typeAtTheFocus(cursor.keys);
            copyFromSpreadsheet(QStringLiteral("\u00C9ve\U0001F600\r\n"));
            road.paste(QApplication::focusWidget());
            // The offscreen platform leaves the program without an active
            // window once the editor's own menu closes: the editor is left,
            // and written, as when the user goes to another program.
            if (grid.isEditing())
                typeAtTheFocus({Qt::Key_Return});
            EXPECT_EQ(values(Forms::tag(w), QStringLiteral("FirstName")), (QStringList{cursor.written, "Name"}));
            EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.messages().join(u'\n').toStdString();
            delete w;
        }
    }
}

// A paste that closes an open cell whose value the list refuses, by each
// road: the refusal's box says why, as Return's would, and the paste does
// not run; an address refused as it stands waits in its cell, selected.
TEST_F(ListWindowInTheMainWindow, APasteThatClosesACellTheListRefusesSaysWhyAndPastesNothing)
{
    const QList<QStringList> held = {{"a0@x.test", "Al", "Ash"}, {"b1@x.test", "Bo", "Birch"}};
    const QString block = QStringLiteral("eve@x.test\tEve\tLee\r\n");
    auto startEditing = [](ListGridView &grid, int row) {
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(row, 0));
        typeAtTheFocus({Qt::Key_F2, Qt::Key_End, QKeyCombination(Qt::ShiftModifier, Qt::Key_Home), Qt::Key_Backspace});
    };
    const struct
    {
        const char *name;
        int row;
        const char *typed;
        QString told;
        QString waiting; // in the open cell, "" when it closed
        QString shown;   // the cell's value, under its editor if open
    } cases[] = {
        {"on the new row, an address the list holds", 2, "A0@x.test", "This email address already exists", "A0@x.test",
         ""},
        {"over a stored address, another the list holds", 1, "a0@x.test", "This email address already exists",
         "a0@x.test", "b1@x.test"},
        {"a stored address cleared", 1, "", "The EAddress field cannot be left blank.", "", "b1@x.test"},
    };
    const QString heldFile = makeTempList(held);
    int list = 0;
    for (const PasteRoad &road : pasteRoads()) {
        // Once the editor's own menu closes, the offscreen platform leaves
        // the program without an active window, which writes the editor
        // again, as going to another program does; that road is looked at on
        // a desktop.
        if (road.fromAnEditorOnly)
            continue;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            frame.activateWindow(); // back from the menu the road before opened
            frmList *w = openStored(QStringLiteral("Refused%1").arg(++list), heldFile);
            ListGridView &grid = w->grid();
            startEditing(grid, c.row);
            typeAtTheFocus({c.typed});
            ASSERT_TRUE(grid.isEditing());
            copyFromSpreadsheet(block);
            const qsizetype earlier = prompts.messages().size();
            prompts.button(vbOK);
            road.paste(QApplication::focusWidget());
            const QStringList told = prompts.messages().mid(earlier);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().startsWith(c.told)) << told.first().toStdString();
            EXPECT_EQ(storedRows(Forms::tag(w)), held);
            const auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
            EXPECT_EQ(grid.isEditing(), !c.waiting.isEmpty());
            if (!c.waiting.isEmpty()) {
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(editor->text(), c.waiting);
                EXPECT_EQ(editor->selectedText(), c.waiting);
            }
            EXPECT_EQ(grid.model()->index(c.row, 0).data().toString(), c.shown);
            EXPECT_EQ(grid.currentIndex(), grid.model()->index(c.row, 0));
            if (grid.isEditing())
                typeAtTheFocus({Qt::Key_Escape});
            delete w;
        }
    }
}

// The refusal of an address the list holds takes the user away from the
// window while the refused address waits in its open cell; another program
// marks the list's rows sent meanwhile. Back in the window, the marks show,
// and the open cell still holds the address as typed, selected for the
// correction.
TEST_F(ListWindowInTheMainWindow, ComingBackFromARefusalKeepsTheOpenCellAsTyped)
{
    frmList *w = openStored(QStringLiteral("Members"), rowsOf(3));
    ListGridView &grid = w->grid();
    const QAbstractItemModel &model = *grid.model();
    const int sent = int(w->controller().model().fieldNames().indexOf(QStringLiteral("Sent")));
    ASSERT_EQ(model.index(0, sent).data().toString(), QString());
    grid.setCurrentIndex(model.index(2, 0));
    prompts.shown([&](QWidget *refusal) {
        Database::open(Forms::tag(w)).execute(QStringLiteral("UPDATE AddressList SET Sent = 'SentNov5'"));
        QTest::keyClick(refusal, Qt::Key_Return);
    });
    typeIntoCell(grid, QStringLiteral("r000@x.org"));
    ASSERT_EQ(prompts.messages().size(), 1);
    frame.activateWindow(); // as the window manager makes it once the box goes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    EXPECT_EQ(model.index(0, sent).data().toString(), QStringLiteral("SentNov5"));
    EXPECT_EQ(grid.currentIndex(), model.index(2, 0));
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr) << "the refused address waits in its cell";
    EXPECT_EQ(editor->text(), QStringLiteral("r000@x.org"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("r000@x.org"));
    EXPECT_EQ(addresses(Forms::tag(w)), (QStringList{"r000@x.org", "r001@x.org", "r002@x.org"}));
}
