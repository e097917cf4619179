#include "editor/ctlquillpad.h"

#include "quillpadtestutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace {

using EditingCommands = QuillpadTest;

// The size the page draws the text in, in CSS pixels (points * 4 / 3).
QString pixelsOf(DHTMLEdit *editor, const QString &text)
{
    return styleOf(editor, text, "font-size");
}

// Each character command on a selection that is half formatted: mixed
// first, then latched once applied, then plain once applied again.
TEST_F(EditingCommands, CharacterCommandsToggleOverAMixedSelection)
{
    struct Case
    {
        int command;
        const char *tag;
        QString format;
    };
    const Case cases[] = {
        {DECMD_BOLD, "b", "bold"}, {DECMD_ITALIC, "i", "italic"}, {DECMD_UNDERLINE, "u", "underline"}};
    for (const Case &c : cases) {
        load(QStringLiteral("<p>plain <%1>marked</%1> tail</p>").arg(c.tag));
        caretIn(editor(), "marked");
        EXPECT_EQ(editor()->QueryStatus(c.command), DECMDF_LATCHED) << c.tag;
        caretIn(editor(), "plain");
        EXPECT_EQ(editor()->QueryStatus(c.command), DECMDF_ENABLED) << c.tag;
        selectText(editor(), "plain marked");
        EXPECT_EQ(editor()->QueryStatus(c.command), DECMDF_NINCHED) << c.tag;
        editor()->ExecCommand(c.command);
        EXPECT_EQ(editor()->QueryStatus(c.command), DECMDF_LATCHED) << c.tag;
        EXPECT_TRUE(hasFormat(editor(), "plain", c.format)) << c.tag;
        EXPECT_FALSE(hasFormat(editor(), "tail", c.format)) << c.tag;
        editor()->ExecCommand(c.command);
        EXPECT_FALSE(hasFormat(editor(), "marked", c.format)) << c.tag;
        EXPECT_FALSE(hasFormat(editor(), "plain", c.format)) << c.tag;
    }
}

TEST_F(EditingCommands, JustifyCommandsSetTheBlocksAlignment)
{
    const std::pair<int, QStringList> cases[] = {{DECMD_JUSTIFYCENTER, {"center", "-webkit-center"}},
                                                 {DECMD_JUSTIFYRIGHT, {"right", "-webkit-right"}},
                                                 {DECMD_JUSTIFYLEFT, {"left", "start", "-webkit-left"}}};
    for (const auto &[command, alignments] : cases) {
        load("<p>one</p><p align=center>two</p><p align=right>three</p>");
        selectFromTo(editor(), "one", "three");
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_NINCHED) << command;
        editor()->ExecCommand(command);
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_LATCHED) << command;
        for (const QString text : {"one", "two", "three"})
            EXPECT_TRUE(alignments.contains(styleOf(editor(), text, "text-align")))
                << text.toStdString() << " " << styleOf(editor(), text, "text-align").toStdString();
    }
}

TEST_F(EditingCommands, ListCommandsMakeAndUndoLists)
{
    const std::pair<int, QString> cases[] = {{DECMD_ORDERLIST, "OL"}, {DECMD_UNORDERLIST, "UL"}};
    const QString listOf = "(() => { const item = Array.from(document.querySelectorAll('li'))"
                           ".find(li => li.textContent === '%1'); return item ? item.parentElement : null; })()";
    for (const auto &[command, list] : cases) {
        load(command == DECMD_ORDERLIST ? "<ol><li>one</li></ol><p>two</p>" : "<ul><li>one</li></ul><p>two</p>");
        editor()->ExecCommand(DECMD_SELECTALL);
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_NINCHED);
        editor()->ExecCommand(command);
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_LATCHED);
        EXPECT_EQ(pageValue(editor(), listOf.arg("one") + ".nodeName").toString(), list);
        EXPECT_TRUE(pageValue(editor(), listOf.arg("one") + " === " + listOf.arg("two")).toBool());
        editor()->ExecCommand(command);
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_ENABLED);
        EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('li').length").toInt(), 0);
    }
}

TEST_F(EditingCommands, IndentAndOutdent)
{
    const QString left = "(() => { const r = document.createRange(); r.selectNodeContents(document.body);"
                         "return Math.round(r.getClientRects()[0].left); })()";
    load("<p>text</p>");
    const int start = pageValue(editor(), left).toInt();
    caretIn(editor(), "text");
    EXPECT_EQ(editor()->QueryStatus(DECMD_OUTDENT), DECMDF_DISABLED);
    editor()->ExecCommand(DECMD_INDENT);
    EXPECT_GT(pageValue(editor(), left).toInt(), start);
    EXPECT_EQ(editor()->QueryStatus(DECMD_OUTDENT), DECMDF_ENABLED);
    editor()->ExecCommand(DECMD_OUTDENT);
    EXPECT_EQ(pageValue(editor(), left).toInt(), start);
    EXPECT_EQ(editor()->QueryStatus(DECMD_OUTDENT), DECMDF_DISABLED);
    // Outdenting a list item takes it out of the list.
    load("<ul><li>item</li></ul>");
    caretIn(editor(), "item");
    editor()->ExecCommand(DECMD_OUTDENT);
    EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('li').length").toInt(), 0);
    EXPECT_EQ(pad->GetPlainText(), "item");
}

TEST_F(EditingCommands, FontSizesMapToHtmlSizes)
{
    load("<p><font size=2>small</font> <font size=7>huge</font></p>");
    caretIn(editor(), "huge");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETFONTSIZE).toInt(), 7);
    EXPECT_EQ(pixelsOf(editor(), "huge"), "48px"); // 36 points
    selectText(editor(), "small huge");
    EXPECT_FALSE(editor()->ExecCommand(DECMD_GETFONTSIZE).isValid());
    editor()->ExecCommand(DECMD_SETFONTSIZE, OLECMDEXECOPT_DODEFAULT, 6);
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETFONTSIZE).toInt(), 6);
    EXPECT_EQ(pixelsOf(editor(), "small"), "32px"); // 24 points
    EXPECT_EQ(pixelsOf(editor(), "huge"), "32px");
    load("<p>default</p>");
    caretIn(editor(), "default");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETFONTSIZE).toInt(), 3);
}

TEST_F(EditingCommands, ForeColourTakesAColourNumber)
{
    load("<p>paint</p>");
    selectText(editor(), "paint");
    editor()->ExecCommand(DECMD_SETFORECOLOR, OLECMDEXECOPT_DODEFAULT, 255);
    EXPECT_EQ(styleOf(editor(), "paint", "color"), "rgb(255, 0, 0)");
}

TEST_F(EditingCommands, BlockFormatsByName)
{
    load("<p>one</p><h2>two</h2>");
    const QStringList names = editor()->ExecCommand(DECMD_GETBLOCKFMTNAMES).toStringList();
    EXPECT_TRUE(names.contains("Normal"));
    EXPECT_TRUE(names.contains("Heading 1"));
    caretIn(editor(), "two");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETBLOCKFMT).toString(), "Heading 2");
    editor()->ExecCommand(DECMD_SELECTALL);
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETBLOCKFMT).toString(), QString());
    editor()->ExecCommand(DECMD_SETBLOCKFMT, OLECMDEXECOPT_DODEFAULT, "Heading 1");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETBLOCKFMT).toString(), "Heading 1");
    EXPECT_EQ(pad->HTML_Content().count("<h1"), 2);
    editor()->ExecCommand(DECMD_SETBLOCKFMT, OLECMDEXECOPT_DODEFAULT, "Normal");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETBLOCKFMT).toString(), "Normal");
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETFONTSIZE).toInt(), 3);
}

// The shape of the document's first table: its rows' cell counts.
QVariantList tableShape(DHTMLEdit *editor)
{
    return pageValue(editor, "Array.from(document.querySelector('table').rows).map(r => r.cells.length)").toList();
}

TEST_F(EditingCommands, TableCommands)
{
    load("<p>before</p>");
    caretIn(editor(), "before");
    for (int command : {DECMD_INSERTROW, DECMD_INSERTCOL, DECMD_DELETEROWS, DECMD_DELETECOLS, DECMD_MERGECELLS})
        EXPECT_EQ(editor()->QueryStatus(command), DECMDF_DISABLED) << command;
    DEInsertTableParam param{2, 3, "border = \"1\" width = 50% cellspacing = \"4\" ", ""};
    editor()->ExecCommand(DECMD_INSERTTABLE, OLECMDEXECOPT_PROMPTUSER, QVariant::fromValue(param));
    EXPECT_EQ(tableShape(editor()), (QVariantList{3, 3}));
    EXPECT_EQ(pageValue(editor(), "document.querySelector('table').getAttribute('border')").toString(), "1");
    EXPECT_EQ(pageValue(editor(), "document.querySelector('table').getAttribute('cellspacing')").toString(), "4");
    EXPECT_EQ(pageValue(editor(), "document.querySelector('table').getAttribute('width')").toString(), "50%");
    // The caret waits in the new table's first cell.
    EXPECT_TRUE(pageValue(editor(), "document.querySelector('td').contains(getSelection().anchorNode)").toBool());
    EXPECT_EQ(editor()->QueryStatus(DECMD_INSERTROW), DECMDF_ENABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_MERGECELLS), DECMDF_DISABLED);
    editor()->ExecCommand(DECMD_INSERTROW);
    editor()->ExecCommand(DECMD_INSERTCOL);
    EXPECT_EQ(tableShape(editor()), (QVariantList{4, 4, 4}));
    editor()->ExecCommand(DECMD_DELETECOLS);
    caretInCell(editor(), 1, 1);
    editor()->ExecCommand(DECMD_DELETEROWS);
    EXPECT_EQ(tableShape(editor()), (QVariantList{3, 3}));
    editor()->runScript("const row = document.querySelector('table').rows[0]; const range = document.createRange();"
                        "range.setStart(row.cells[0], 0); range.setEnd(row.cells[1], row.cells[1].childNodes.length);"
                        "getSelection().removeAllRanges(); getSelection().addRange(range);");
    EXPECT_EQ(editor()->QueryStatus(DECMD_MERGECELLS), DECMDF_ENABLED);
    editor()->ExecCommand(DECMD_MERGECELLS);
    EXPECT_EQ(tableShape(editor()), (QVariantList{2, 3}));
    EXPECT_EQ(pageValue(editor(), "document.querySelector('td').colSpan").toInt(), 2);
}

TEST_F(EditingCommands, ClipboardUndoAndUnsupportedCommandsReportTheirStatus)
{
    load("<p>word</p>");
    caretIn(editor(), "word");
    EXPECT_EQ(editor()->QueryStatus(DECMD_CUT), DECMDF_DISABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_COPY), DECMDF_DISABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_UNDO), DECMDF_DISABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_SELECTALL), DECMDF_ENABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_BRING_TO_FRONT), DECMDF_DISABLED);
    EXPECT_EQ(editor()->QueryStatus(DECMD_SEND_TO_BACK), DECMDF_DISABLED);
    selectText(editor(), "word");
    EXPECT_EQ(editor()->QueryStatus(DECMD_CUT), DECMDF_ENABLED);
    editor()->ExecCommand(DECMD_DELETE);
    EXPECT_EQ(pad->GetPlainText().trimmed(), ""); // an emptied paragraph keeps its line
    EXPECT_EQ(editor()->QueryStatus(DECMD_UNDO), DECMDF_ENABLED);
    editor()->ExecCommand(DECMD_UNDO);
    EXPECT_EQ(pad->GetPlainText(), "word");
    EXPECT_EQ(editor()->QueryStatus(DECMD_REDO), DECMDF_ENABLED);
    editor()->ExecCommand(DECMD_REDO);
    EXPECT_EQ(pad->GetPlainText().trimmed(), "");
}

TEST_F(EditingCommands, FontAndHyperlinkAskThroughTheSeam)
{
    load("<p>styled link</p>");
    ScriptedPrompts prompts;
    PromptAnswer font;
    font.font = QFont("Serif", 18);
    font.font.setItalic(true);
    prompts.answer(font).text("https://example.com/").cancel();
    selectText(editor(), "styled");
    pad->Toolbar1_ButtonClick(8);
    EXPECT_EQ(pixelsOf(editor(), "styled"), "24px"); // 18 points
    EXPECT_TRUE(hasFormat(editor(), "styled", "italic"));
    EXPECT_FALSE(hasFormat(editor(), "link", "italic"));
    selectText(editor(), "link");
    pad->Toolbar1_ButtonClick(26);
    const QString linkOf = "(() => { const a = document.querySelector('a'); return a ? a.getAttribute('href') + "
                           "' ' + a.textContent : ''; })()";
    EXPECT_EQ(pageValue(editor(), linkOf).toString(), "https://example.com/ link");
    EXPECT_TRUE(pad->HTML_Content().contains("<a href=\"https://example.com/\""));
    selectText(editor(), "styled");
    pad->Toolbar1_ButtonClick(26); // cancelled: nothing changes
    EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('a').length").toInt(), 1);
    EXPECT_EQ(prompts.pending(), 0);
}

// The links of the page, each as its address and its text (in JSON, so a
// failure shows them).
std::string linksOf(DHTMLEdit *editor)
{
    return pageValue(editor, "JSON.stringify(Array.from(document.querySelectorAll('a')).map(a => "
                             "[a.getAttribute('href'), a.textContent]))")
        .toString()
        .toStdString();
}

std::string json(const QVariantList &list)
{
    return QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact).toStdString();
}

// The hyperlink button on a link, with the caret inside it or part of it
// selected, gives that link the new address and keeps its text whole; a
// selection reaching into it makes one link with it; on a caret outside any
// link the address comes in as the new link's text.
TEST_F(EditingCommands, TheHyperlinkButtonEditsTheLinkItStandsIn)
{
    struct Case
    {
        const char *what;
        std::function<void(DHTMLEdit *)> place;
        QString shown; // the address the dialog starts with
        QVariantList links;
        QString text; // the paragraph's text afterwards
    };
    const QString typed = "https://new.example/?a=1&b=\"2\"";
    const QString old = "https://old.example/";
    const Case cases[] = {
        {"caret inside",
         [](DHTMLEdit *e) { caretIn(e, "here"); },
         old,
         {QVariantList{typed, "Link here please"}},
         "Go to Link here please now."},
        {"part selected",
         [](DHTMLEdit *e) { selectText(e, "nk he"); },
         old,
         {QVariantList{typed, "Link here please"}},
         "Go to Link here please now."},
        // A selection across the link's edge joins it: one link over both.
        {"across its start",
         [](DHTMLEdit *e) { selectText(e, "o Li"); },
         old,
         {QVariantList{typed, "o Link here please"}},
         "Go to Link here please now."},
        {"across its end",
         [](DHTMLEdit *e) { selectText(e, "ase no"); },
         old,
         {QVariantList{typed, "Link here please no"}},
         "Go to Link here please now."},
        {"caret outside",
         [](DHTMLEdit *e) { caretIn(e, "now"); },
         "http://",
         {QVariantList{old, "Link here please"}, QVariantList{typed, typed}},
         "Go to Link here please n" + typed + "ow."},
    };
    for (const Case &k : cases) {
        pad->setMessageType(1);
        load("<p>Go to <a title=\"Shop\" href=\"" + old + "\">Link <b>here</b> please</a> now.</p>");
        k.place(editor());
        ScriptedPrompts prompts;
        prompts.text(typed);
        QWidget *button = pad->findChild<QToolBar *>("Toolbar1")->widgetForAction(pad->toolbarButton(26));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(prompts.asked().size(), 1) << k.what;
        EXPECT_EQ(prompts.asked().first().defaultText, k.shown) << k.what;
        EXPECT_EQ(linksOf(editor()), json(k.links)) << k.what;
        EXPECT_EQ(pageValue(editor(), "document.querySelector('a').title").toString().toStdString(), "Shop");
        EXPECT_EQ(pageValue(editor(), "document.querySelector('p').textContent").toString().toStdString(),
                  k.text.toStdString())
            << k.what;
    }
}

class QuillpadToolbar : public QuillpadTest
{
  protected:
    // The HTML pane in its active window, its caret clicked to the end of
    // "word" and typed on there: "A1".
    void typeOnAtTheEndOfAWord();
};

TEST_F(QuillpadToolbar, ButtonsFollowTheCaret)
{
    pad->setMessageType(1);
    load("<p>plain <b>bold</b></p><ol><li>item</li></ol>");
    caretIn(editor(), "bold");
    EXPECT_TRUE(pad->toolbarButton(11)->isChecked());
    EXPECT_TRUE(pad->toolbarButton(15)->isChecked());
    caretIn(editor(), "plain");
    EXPECT_FALSE(pad->toolbarButton(11)->isChecked());
    EXPECT_FALSE(pad->toolbarButton(23)->isEnabled());
    caretIn(editor(), "item");
    EXPECT_TRUE(pad->toolbarButton(19)->isChecked());
    EXPECT_FALSE(pad->toolbarButton(20)->isChecked());
    EXPECT_TRUE(pad->toolbarButton(23)->isEnabled());
}

// Clicks into the page where a script says (it answers [x, y] in the
// page's own coordinates), as the user puts the caret, and waits until the
// click has reached the page and the page has the keyboard focus (false
// when it never does): a focus left from an earlier click says nothing
// about this one.
bool clickInPage(DHTMLEdit *editor, const QString &where)
{
    const QVariantList at = pageValue(editor, where).toList();
    if (at.size() != 2)
        return false;
    pageValue(editor, "(() => { window.clickArrived = false; document.addEventListener('mouseup',"
                      " () => { window.clickArrived = true; }, {once: true, capture: true}); return true; })()");
    QTest::mouseClick(editor->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    return QTest::qWaitFor(
        [editor] { return pageValue(editor, "window.clickArrived && document.hasFocus()").toBool(); }, 60000);
}

// Whether the page has the keyboard focus; it takes it a moment after its view.
bool pageHasFocus(DHTMLEdit *editor)
{
    return QTest::qWaitFor([editor] { return pageValue(editor, "document.hasFocus()").toBool(); }, 60000);
}

// Types to the window as the user does: the keys go wherever the focus is.
void typeToWindow(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

void QuillpadToolbar::typeOnAtTheEndOfAWord()
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    load("<p>word</p>");
    ASSERT_TRUE(clickInPage(editor(), "(() => { const b = document.querySelector('p').getBoundingClientRect();"
                                      "return [b.right - 2, b.top + b.height / 2]; })()"));
    QTest::keyClick(pad->windowHandle(), Qt::Key_End);
    typeToWindow(pad.get(), "A1");
}

// A list button makes the list around the caret, wherever it stands, and
// the caret stays where it was: the words typed next go into the item.
TEST_F(QuillpadToolbar, ListButtonsMakeTheListAtTheCaretAndLeaveTheCaretThere)
{
    struct Case
    {
        const char *what;
        QString html;
        QString click; // where the user clicks first, the caret's place
        bool typeLine; // "one" and Enter typed first
        int button;
        QString list;
        QString item; // the item's text after typing "new"
    };
    const QString topLeft = "[8, 8]";
    const QString inWord =
        "(() => { const r = document.createRange(); const t = document.querySelector('p').firstChild;"
        "r.setStart(t, 2); r.setEnd(t, 2); const b = r.getBoundingClientRect();"
        "return [b.left, b.top + b.height / 2]; })()";
    const Case cases[] = {
        {"a new message", "", topLeft, false, 19, "OL", "new"},
        {"the empty line Enter makes", "", topLeft, true, 20, "UL", "new"},
        {"a line of text", "<p>word</p>", inWord, false, 19, "OL", "wonewrd"},
    };
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    auto *toolbar = pad->findChild<QToolBar *>("Toolbar1");
    for (const Case &c : cases) {
        load(c.html);
        ASSERT_TRUE(clickInPage(editor(), c.click)) << c.what;
        if (c.typeLine) {
            typeToWindow(pad.get(), "one");
            QTest::keyClick(pad->windowHandle(), Qt::Key_Return);
            const QString twoLines = "document.body.textContent === 'one' && document.body.childNodes.length === 2";
            ASSERT_TRUE(QTest::qWaitFor([&] { return pageValue(editor(), twoLines).toBool(); }, 60000)) << c.what;
        }
        ScriptedPrompts prompts; // no message is expected
        QTest::mouseClick(toolbar->widgetForAction(pad->toolbarButton(c.button)), Qt::LeftButton);
        EXPECT_TRUE(prompts.asked().isEmpty()) << c.what;
        EXPECT_TRUE(pad->toolbarButton(c.button)->isChecked()) << c.what;
        ASSERT_TRUE(pageHasFocus(editor())) << c.what;
        typeToWindow(pad.get(), "new");
        const QString item = "(() => { const li = document.querySelector('li');"
                             "return li ? li.parentElement.nodeName + ' ' + li.textContent : ''; })()";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return pageValue(editor(), item).toString() == c.list + " " + c.item; }, 60000))
            << c.what << ": " << pageValue(editor(), "document.body.innerHTML").toString().toStdString();
        EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('li').length").toInt(), 1) << c.what;
    }
}

// Tab and Shift+Tab walk the cells of a table, each text going into the
// cell the user moved to; Tab in the last cell goes nowhere.
TEST_F(QuillpadToolbar, TabMovesBetweenTheCellsOfATable)
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    load("<p>before</p><table border=1><tr><td>&nbsp;</td><td>&nbsp;</td></tr>"
         "<tr><td>&nbsp;</td><td>&nbsp;</td></tr></table><p>after</p>");
    ASSERT_TRUE(clickInPage(editor(), "(() => { const b = document.querySelector('td').getBoundingClientRect();"
                                      "return [b.left + b.width / 2, b.top + b.height / 2]; })()"));
    typeToWindow(pad.get(), "a");
    for (const char *text : {"b", "c", "d", "e"}) {
        QTest::keyClick(pad->windowHandle(), Qt::Key_Tab);
        typeToWindow(pad.get(), text);
    }
    QTest::keyClick(pad->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
    typeToWindow(pad.get(), "x");
    const QString cells = "Array.from(document.querySelectorAll('td')).map(c => c.textContent.trim()).join('|')";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageValue(editor(), cells).toString() == "a|b|x|de"; }, 60000))
        << pageValue(editor(), "document.body.innerHTML").toString().toStdString();
    EXPECT_FALSE(pad->HTML_Content().contains('\t'));
    EXPECT_EQ(pageValue(editor(), "document.body.innerText.includes('before') && "
                                  "document.body.innerText.includes('after')")
                  .toBool(),
              true);
}

// Tab and Shift+Tab out of the page and back into it leave its caret where
// the user typed last: what is typed next follows it, however soon. (The
// page took a Tab into it as a reason to put the caret at the document's
// start, some moments later.)
TEST_F(QuillpadToolbar, BackByTabOrShiftTabTheCaretIsWhereItWas)
{
    typeOnAtTheEndOfAWord();
    if (HasFatalFailure())
        return;
    const auto leaveAndComeBack = [this](Qt::KeyboardModifiers out, Qt::KeyboardModifiers back) {
        QTest::keyClick(pad->windowHandle(), Qt::Key_Tab, out);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor()->focusProxy()->hasFocus(); }, 60000));
        QTest::keyClick(pad->windowHandle(), Qt::Key_Tab, back);
        ASSERT_TRUE(editor()->focusProxy()->hasFocus());
        ASSERT_TRUE(pageHasFocus(editor()));
    };
    leaveAndComeBack(Qt::NoModifier, Qt::ShiftModifier);
    typeToWindow(pad.get(), "B2");
    leaveAndComeBack(Qt::ShiftModifier, Qt::NoModifier);
    typeToWindow(pad.get(), "C3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pad->GetPlainText().contains("C3"); }, 60000));
    EXPECT_EQ(pad->GetPlainText(), "wordA1B2C3");
}

// Tab out of the page and Shift+Tab back at once, or Shift+Tab and Tab, then
// typing: the page acts on the first key some moments later, and the keys
// after it reach the control that key chose (before, the second went to the
// page as well and left it again, for the font-size box, which took the
// typing).
TEST_F(QuillpadToolbar, KeysStraightAfterATabOutOfThePageGoWhereTheTabWent)
{
    typeOnAtTheEndOfAWord();
    if (HasFatalFailure())
        return;
    const auto outAndBackAtOnce = [this](Qt::KeyboardModifiers out, Qt::KeyboardModifiers back, const char *text) {
        QTest::keyClick(pad->windowHandle(), Qt::Key_Tab, out);
        QTest::keyClick(pad->windowHandle(), Qt::Key_Tab, back);
        typeToWindow(pad.get(), text);
    };
    outAndBackAtOnce(Qt::NoModifier, Qt::ShiftModifier, "B2");
    outAndBackAtOnce(Qt::ShiftModifier, Qt::NoModifier, "C3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pad->GetPlainText().contains("C3"); }, 60000))
        << pad->GetPlainText().toStdString();
    // Typed once the page has acted on both: the focus is still in it.
    typeToWindow(pad.get(), "D4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pad->GetPlainText().contains("D4"); }, 60000));
    EXPECT_EQ(pad->GetPlainText(), "wordA1B2C3D4");
    EXPECT_TRUE(editor()->focusProxy()->hasFocus());
}

// A script answering where the page draws the caret just after the first
// character of the first occurrence of text.
QString pointIn(const QString &text)
{
    return "(() => { const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
           "for (let n = w.nextNode(); n; n = w.nextNode()) { const i = n.data.indexOf('" +
           text +
           "'); if (i < 0) continue;"
           "const r = document.createRange(); r.setStart(n, i + 1); r.collapse(true);"
           "const b = r.getBoundingClientRect(); return [b.left, b.top + b.height / 2]; }"
           "return []; })()";
}

// Right-clicks into the page where a script says and chooses an item of the menu that shows.
void chooseFromMenu(DHTMLEdit *editor, const QString &where, const QString &item)
{
    const QVariantList at = pageValue(editor, where).toList();
    ASSERT_EQ(at.size(), 2) << where.toStdString();
    QTest::mouseClick(editor->focusProxy(), Qt::RightButton, {},
                      QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 60000));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == item) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no item " << item.toStdString();
}

// Waits for the page's document to be the one given.
bool documentBecomes(ctlQuillpad *pad, const QString &html)
{
    return QTest::qWaitFor([&] { return pad->HTML_Content() == html; }, 60000);
}

// A paste through the clipboard puts in the fragment its HTML holds, without
// what belongs in a document's head, and never takes away what was there;
// one Ctrl+Z takes the paste back.
TEST_F(QuillpadToolbar, APasteInsertsTheFragmentWithoutTheHeadAndUndoesInOneStep)
{
    struct Case
    {
        const char *what;
        QString html;
        QString text; // the body's text afterwards
    };
    const QString fragment = "<p>new <b>words</b></p>";
    const Case cases[] = {
        {"a sheet's link and a style first",
         "<link rel=\"stylesheet\" href=\"https://example.com/site.css\"><style>p { color: red }</style>" + fragment,
         "onetnew wordswo"},
        {"a whole page",
         "<html><head><meta charset=\"utf-8\"><base href=\"https://example.com/\"><title>Other</title>"
         "<style>p { color: red }</style></head><body>" +
             fragment + "</body></html>",
         "onetnew wordswo"},
        {"head parts after the text",
         fragment + "<style>p { color: red }</style><meta name=\"x\" content=\"y\"><link rel=\"icon\" href=\"i.png\">",
         "onetnew wordswo"},
        {"nothing but head parts", "<link rel=\"stylesheet\" href=\"site.css\"><style>p { color: red }</style>",
         "onetwo"},
    };
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    for (const Case &c : cases) {
        load("<html><head><title>Letter</title></head><body><p>one</p><p>two</p></body></html>");
        const QString before = pad->HTML_Content();
        ASSERT_TRUE(clickInPage(editor(), pointIn("two"))) << c.what;
        auto *data = new QMimeData;
        data->setHtml(c.html);
        data->setText("new words");
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(pad->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        const QString text = "document.body.textContent";
        EXPECT_TRUE(QTest::qWaitFor([&] { return pageValue(editor(), text).toString() == c.text; }, 60000))
            << c.what << ": " << pad->HTML_Content().toStdString();
        EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('base, link, meta, style').length").toInt(), 0)
            << c.what;
        EXPECT_EQ(pageValue(editor(), "document.title").toString(), "Letter") << c.what;
        QTest::keyClick(pad->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(documentBecomes(pad.get(), before)) << c.what << ": " << pad->HTML_Content().toStdString();
    }
}

// A pasted block leaves the caret after it, as typed text does: the next
// paste follows the first.
TEST_F(QuillpadToolbar, APasteLeavesTheCaretAfterWhatItPasted)
{
    const char *blocks[] = {"<p>A1 <b>bold</b></p>", "<div>A1</div>", "<ul><li>A1</li></ul>",
                            "<table><tr><td>A1</td></tr></table>", "<h2>A1</h2>"};
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    for (const QString block : blocks) {
        SCOPED_TRACE(block.toStdString());
        load("<html><body><p>one</p><p>two</p></body></html>");
        ASSERT_TRUE(clickInPage(editor(), pointIn("two")));
        for (const QString &text : {QStringLiteral("A1"), QStringLiteral("B2")}) {
            auto *data = new QMimeData;
            data->setHtml(QString(block).replace("A1", text));
            data->setText(text);
            QGuiApplication::clipboard()->setMimeData(data);
            QTest::keyClick(pad->windowHandle(), Qt::Key_V, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return pageValue(editor(), "document.body.textContent").toString().contains(text); }, 60000));
        }
        const QString body = pageValue(editor(), "document.body.textContent").toString();
        EXPECT_LT(body.indexOf("A1"), body.indexOf("B2")) << pad->HTML_Content().toStdString();
    }
}

// The shape of a document's first table: its rows' cell counts.
QString shapeOf(DHTMLEdit *editor)
{
    return pageValue(editor, "Array.from(document.querySelector('table').rows).map(r => r.cells.length).join(' ')")
        .toString();
}

// Each table edit of the context menu is one step of the undo history:
// Ctrl+Z takes it back, and the next one the typing that came before;
// Ctrl+Y takes both again.
TEST_F(QuillpadToolbar, TableEditsOfTheMenuAreUndoneOneByOne)
{
    const std::pair<QString, QString> cases[] = {
        {"Add Row", "2 2 2"}, {"Add Column", "3 3"}, {"Delete Row", "2"}, {"Delete Column", "1 1"}};
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    for (const auto &[item, shape] : cases) {
        load("<p>Prices</p><table border=\"1\"><tr><td>apple</td><td>pear</td></tr>"
             "<tr><td>plum</td><td>fig</td></tr></table>");
        const QString loaded = pad->HTML_Content();
        ASSERT_TRUE(clickInPage(editor(), pointIn("apple"))) << item.toStdString();
        typeToWindow(pad.get(), "xy");
        const QString typed = "document.querySelector('td').textContent === 'axypple'";
        ASSERT_TRUE(QTest::qWaitFor([&] { return pageValue(editor(), typed).toBool(); }, 60000)) << item.toStdString();
        const QString beforeEdit = pad->HTML_Content();
        chooseFromMenu(editor(), pointIn("xypple"), item);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shapeOf(editor()) == shape; }, 60000))
            << item.toStdString() << ": " << shapeOf(editor()).toStdString();
        const QString edited = pad->HTML_Content();
        for (const QString &html : {beforeEdit, loaded}) {
            QTest::keyClick(pad->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(documentBecomes(pad.get(), html)) << item.toStdString() << ": "
                                                          << pad->HTML_Content().toStdString();
        }
        for (const QString &html : {beforeEdit, edited}) {
            QTest::keyClick(pad->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
            EXPECT_TRUE(documentBecomes(pad.get(), html)) << item.toStdString() << ": "
                                                          << pad->HTML_Content().toStdString();
        }
    }
}

// The keys go to the view the source button shows: the source box takes the
// focus, and back in the page its view has it again, with the caret at the
// start of the document's first text, where typing goes in.
TEST_F(QuillpadToolbar, TheSourceButtonGivesTheKeysToTheViewItShows)
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    load("<p>words</p>");
    ASSERT_TRUE(clickInPage(editor(), "[30, 8]"));
    QWidget *sourceButton = pad->findChild<QToolBar *>("Toolbar1")->widgetForAction(pad->toolbarButton(31));
    QTest::mouseClick(sourceButton, Qt::LeftButton);
    ASSERT_EQ(pad->CurrentVisibleView(), v_Source);
    EXPECT_EQ(QApplication::focusWidget(), pad->findChild<QWidget *>("rtfSource"));
    QTest::mouseClick(sourceButton, Qt::LeftButton);
    ASSERT_EQ(pad->CurrentVisibleView(), v_HTML);
    EXPECT_EQ(QApplication::focusWidget(), editor()->focusProxy());
    ASSERT_TRUE(pageHasFocus(editor()));
    const QString caret = "(() => { const s = document.getSelection();"
                          "return s.anchorNode.nodeName + ' ' + s.anchorNode.textContent + ' ' + s.anchorOffset; })()";
    EXPECT_EQ(pageValue(editor(), caret).toString(), "#text words 0");
}

// A trip to the source view and back is one step of the undo history:
// Ctrl+Z takes it back, then what was typed before it; Ctrl+Y does both
// again. Source edited meanwhile comes back whole by one Ctrl+Z.
TEST_F(QuillpadToolbar, TheSourceViewRoundTripIsOneStepOfTheHistory)
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    QWidget *sourceButton = pad->findChild<QToolBar *>("Toolbar1")->widgetForAction(pad->toolbarButton(31));
    const auto text = [this] { return pad->GetPlainText(); };
    const auto key = [this](Qt::Key k) { QTest::keyClick(pad->windowHandle(), k, Qt::ControlModifier); };
    for (const bool editSource : {false, true}) {
        SCOPED_TRACE(editSource ? "source edited" : "source as it was");
        load("<p>words</p>");
        ASSERT_TRUE(clickInPage(editor(), "[30, 8]"));
        QTest::keyClick(pad->windowHandle(), Qt::Key_End);
        typeToWindow(pad.get(), "xy");
        ASSERT_TRUE(QTest::qWaitFor([&] { return text() == "wordsxy"; }, 60000)) << text().toStdString();
        QTest::mouseClick(sourceButton, Qt::LeftButton);
        if (editSource) {
            QTest::keyClick(pad->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            typeToWindow(pad.get(), "<p>new</p>");
        }
        QTest::mouseClick(sourceButton, Qt::LeftButton);
        ASSERT_EQ(pad->CurrentVisibleView(), v_HTML);
        ASSERT_TRUE(pageHasFocus(editor()));
        const QString afterTrip = editSource ? "new" : "wordsxy";
        EXPECT_EQ(text(), afterTrip);
        EXPECT_EQ(editor()->QueryStatus(DECMD_UNDO), DECMDF_ENABLED);

        key(Qt::Key_Z);
        EXPECT_TRUE(QTest::qWaitFor([&] { return text() == "wordsxy"; }, 60000)) << text().toStdString();
        key(Qt::Key_Z);
        EXPECT_TRUE(QTest::qWaitFor([&] { return text() == "words"; }, 60000)) << text().toStdString();
        key(Qt::Key_Y);
        key(Qt::Key_Y);
        EXPECT_TRUE(QTest::qWaitFor([&] { return text() == afterTrip; }, 60000)) << text().toStdString();
    }
}

TEST_F(QuillpadToolbar, BoldRefusesWhereItCannotApply)
{
    pad->setMessageType(1);
    load("<p>a<img src=\"" + writeGif(home, "Templates/dot.gif") + "\">b</p>");
    selectElement(editor(), "img");
    EXPECT_FALSE(pad->toolbarButton(11)->isEnabled());
    const QString before = pad->HTML_Content();
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    pad->Toolbar1_ButtonClick(11);
    EXPECT_EQ(prompts.messages(), QStringList{"Current selection cannot be made bold"});
    EXPECT_EQ(pad->HTML_Content(), before);
}

TEST_F(QuillpadToolbar, FontSizeListAppliesAndFollowsSizes)
{
    pad->setMessageType(1);
    auto *sizes = pad->findChild<QComboBox *>("cmbFontSize");
    auto *formats = pad->findChild<QComboBox *>("cmbParaFormat");
    EXPECT_EQ(sizes->count(), 7);
    EXPECT_EQ(sizes->itemText(6), "36");
    EXPECT_EQ(formats->itemText(0), "Normal");
    load("<p>one <font size=7>two</font> three</p>");
    caretIn(editor(), "two");
    EXPECT_EQ(sizes->currentText(), "36");
    selectText(editor(), "one two");
    EXPECT_EQ(sizes->currentIndex(), -1);
    // Chosen from the dropped list: applied to the selection.
    sizes->showPopup();
    sizes->hidePopup();
    sizes->setCurrentIndex(5);
    EXPECT_EQ(pixelsOf(editor(), "one"), "32px"); // 24 points
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETFONTSIZE).toInt(), 6);
    // Set by the caret alone: nothing applied.
    caretIn(editor(), "three");
    EXPECT_EQ(sizes->currentText(), "12");
    EXPECT_EQ(pixelsOf(editor(), "three"), "16px"); // the default 12 points
    EXPECT_FALSE(pad->HTML_Content().contains("three</font>"));
}

TEST_F(QuillpadToolbar, ADroppedListLeftUnchosenAppliesAtTheNextSizeChange)
{
    pad->setMessageType(1);
    load("<p>one <font size=7>two</font></p>");
    auto *sizes = pad->findChild<QComboBox *>("cmbFontSize");
    selectText(editor(), "one");
    sizes->showPopup();
    sizes->hidePopup();
    selectText(editor(), "two"); // the list moves to "36" and applies it
    EXPECT_EQ(sizes->currentText(), "36");
    selectText(editor(), "one");
    EXPECT_EQ(sizes->currentText(), "12"); // the flag was used up
}

TEST_F(QuillpadToolbar, ParagraphListAppliesTheChosenFormat)
{
    pad->setMessageType(1);
    load("<p>title</p>");
    auto *formats = pad->findChild<QComboBox *>("cmbParaFormat");
    caretIn(editor(), "title");
    EXPECT_EQ(formats->currentText(), "Normal");
    formats->showPopup();
    formats->hidePopup();
    formats->setCurrentIndex(formats->findText("Heading 2"));
    EXPECT_EQ(editor()->ExecCommand(DECMD_GETBLOCKFMT).toString(), "Heading 2");
    EXPECT_TRUE(pad->HTML_Content().contains("<h2"));
}

TEST_F(QuillpadToolbar, ListsAreFilledOnce)
{
    pad->setMessageType(1);
    load("<p><font size=6>big</font></p>");
    caretIn(editor(), "big");
    auto *sizes = pad->findChild<QComboBox *>("cmbFontSize");
    ASSERT_EQ(sizes->currentText(), "24");
    emit editor()->DocumentComplete();
    EXPECT_EQ(sizes->currentText(), "24");
    EXPECT_EQ(sizes->count(), 7);
}

TEST_F(QuillpadToolbar, ContextMenuGreysDisabledItems)
{
    load("<p>text</p>");
    caretIn(editor(), "text");
    QApplication::clipboard()->clear();
    emit editor()->ShowContextMenu();
    std::unique_ptr<QMenu> menu(editor()->createItemMenu(nullptr));
    QStringList enabled, greyed;
    int separators = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            (a->isEnabled() ? enabled : greyed).append(a->text());
    }
    EXPECT_EQ(separators, 6);
    EXPECT_EQ(enabled, QStringList{"Select All"});
    EXPECT_EQ(greyed.size(), 13);
    selectText(editor(), "text");
    emit editor()->ShowContextMenu();
    menu.reset(editor()->createItemMenu(nullptr));
    QStringList nowEnabled;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            nowEnabled.append(a->text());
    EXPECT_EQ(nowEnabled, (QStringList{"Cut", "Copy", "Delete", "Select All"}));
    // Choosing an item runs its action.
    for (QAction *a : menu->actions())
        if (a->text() == "Delete")
            a->trigger();
    EXPECT_EQ(pad->GetPlainText().trimmed(), "");
}

// A right click in the page shows the control's own menu, not the browser's.
TEST_F(QuillpadToolbar, RightClickShowsTheItemMenu)
{
    pad->setMessageType(1);
    load("<p>text</p>");
    QSignalSpy asked(editor(), &DHTMLEdit::ShowContextMenu);
    QTest::mouseClick(editor()->focusProxy(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 60000));
    EXPECT_EQ(asked.count(), 1);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items.append(a->text());
    EXPECT_EQ(items.first(), "Undo");
    EXPECT_EQ(items.last(), "Select All");
    menu->close();
}

TEST_F(QuillpadToolbar, ContextCopyNeedsSelectedTextOrAnElement)
{
    load("<p>words<img src=\"" + writeGif(home, "Templates/dot.gif") + "\"></p>");
    QApplication::clipboard()->setText("before");
    caretIn(editor(), "words");
    emit editor()->ContextMenuAction(15);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    selectElement(editor(), "img");
    ASSERT_EQ(editor()->selectionType(), "Control");
    emit editor()->ContextMenuAction(15);
    EXPECT_NE(QApplication::clipboard()->text(), "before");
}

TEST_F(QuillpadToolbar, ColourButtons)
{
    pad->setMessageType(1);
    load("<p>ink</p>");
    const QString before = pad->HTML_Content();
    ScriptedPrompts prompts;
    prompts.cancel().cancel();
    pad->Toolbar1_ButtonClick(5);
    pad->Toolbar1_ButtonClick(6);
    EXPECT_EQ(pad->HTML_Content(), before);
    EXPECT_TRUE(prompts.messages().isEmpty());
    PromptAnswer green;
    green.colour = QColor(0, 128, 0);
    selectText(editor(), "ink");
    prompts.answer(green).answer(green);
    pad->Toolbar1_ButtonClick(5);
    EXPECT_EQ(styleOf(editor(), "ink", "color"), "rgb(0, 128, 0)");
    pad->Toolbar1_ButtonClick(6);
    settle();
    EXPECT_TRUE(pad->HTML_Content().contains("<body bgcolor=\"#008000\">"));
}

// The background colour reloads the page with the caret at its start; the
// size list and the alignment buttons then show the text there, after each
// reload, and still follow the caret when it moves.
TEST_F(QuillpadToolbar, AfterTheBackgroundColourTheToolbarFollowsTheCaret)
{
    pad->setMessageType(1);
    load("<p align=\"center\"><font size=\"6\">Big title</font></p>\n<p>plain</p>");
    auto *sizes = pad->findChild<QComboBox *>("cmbFontSize");
    const auto toolbarShows = [&](const QString &size, int pressed) {
        pageValue(editor(), "0"); // the page's state after all it was asked
        settle();
        EXPECT_EQ(sizes->currentText().toStdString(), size.toStdString());
        for (const int button : {15, 16, 17})
            EXPECT_EQ(pad->toolbarButton(button)->isChecked(), button == pressed) << button;
    };
    caretIn(editor(), "plain");
    toolbarShows("12", 15);
    for (const QColor colour : {QColor(Qt::yellow), QColor(Qt::cyan)}) {
        SCOPED_TRACE(colour.name().toStdString());
        ScriptedPrompts prompts;
        PromptAnswer chosen;
        chosen.colour = colour;
        prompts.answer(chosen);
        pad->Toolbar1_ButtonClick(6);
        settle();
        toolbarShows("24", 16);
        caretIn(editor(), "plain");
        toolbarShows("12", 15);
    }
}

TEST_F(QuillpadToolbar, HorizontalRuleGoesBeforeTheSelection)
{
    pad->setMessageType(1);
    load("<p>above below</p>");
    selectText(editor(), "below");
    pad->Toolbar1_ButtonClick(25);
    EXPECT_TRUE(pad->HTML_Content().contains("<hr")) << pad->HTML_Content().toStdString();
    EXPECT_TRUE(pad->GetPlainText().contains("below"));
}

TEST_F(QuillpadToolbar, BrowseModeFlipsTheEditingLook)
{
    pad->setMessageType(1);
    load("<p>text</p>");
    pad->Toolbar1_ButtonClick(30);
    EXPECT_TRUE(editor()->isReadOnly());
    caretIn(editor(), "text");
    EXPECT_EQ(editor()->QueryStatus(DECMD_BOLD), DECMDF_DISABLED);
    pad->Toolbar1_ButtonClick(30);
    EXPECT_FALSE(editor()->isReadOnly());
    EXPECT_TRUE(editor()->ShowDetails() && editor()->ShowBorders());
}

// Keys typed into the browse look: each one that would type, break a line
// or delete beeps, and the status bar is told that the pane is in browse
// mode and how to edit, while the document stays as it was; keys that only
// move the caret or copy say nothing. The Browse button shows pressed
// meanwhile. Back in the editing look the keys type again, and the status
// bar's words go.
TEST_F(QuillpadToolbar, TypingInBrowseModeBeepsAndSaysHowToEdit)
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    load("<p>word</p>");
    QSignalSpy status(pad.get(), &ctlQuillpad::statusText);
    QWidget *browse = pad->findChild<QToolBar *>("Toolbar1")->widgetForAction(pad->toolbarButton(30));
    QTest::mouseClick(browse, Qt::LeftButton);
    ASSERT_TRUE(editor()->isReadOnly());
    EXPECT_TRUE(pad->toolbarButton(30)->isChecked());
    ASSERT_TRUE(clickInPage(editor(), "(() => { const b = document.querySelector('p').getBoundingClientRect();"
                                      "return [b.left + 10, b.top + b.height / 2]; })()"));

    ScriptedPrompts prompts;
    const auto beeps = [&prompts] {
        return std::count_if(prompts.asked().cbegin(), prompts.asked().cend(),
                             [](const PromptRequest &r) { return r.kind == PromptKind::Beep; });
    };
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool types;
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, true},         {Qt::Key_Right, Qt::NoModifier, false},
        {Qt::Key_Space, Qt::NoModifier, true},     {Qt::Key_End, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, true},    {Qt::Key_C, Qt::ControlModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_Left, Qt::ShiftModifier, false},
        {Qt::Key_Delete, Qt::NoModifier, true},    {Qt::Key_B, Qt::ShiftModifier, true},
    };
    qsizetype expected = 0;
    for (const auto &k : keys) {
        QTest::keyClick(pad->windowHandle(), k.key, k.modifiers);
        if (!k.types)
            continue;
        ++expected;
        // In order: a key before that beeped would make the count pass this.
        ASSERT_TRUE(QTest::qWaitFor([&] { return beeps() >= expected; }, 60000))
            << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(beeps(), expected) << QKeySequence(k.key).toString().toStdString();
    }
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(), ctlQuillpad::BrowseModeStatus);
    EXPECT_EQ(pageValue(editor(), "document.body.innerHTML").toString(), "<p>word</p>");

    QTest::mouseClick(browse, Qt::LeftButton);
    ASSERT_FALSE(editor()->isReadOnly());
    EXPECT_FALSE(pad->toolbarButton(30)->isChecked());
    EXPECT_EQ(status.last().first().toString(), QString());
    ASSERT_TRUE(clickInPage(editor(), "(() => { const b = document.querySelector('p').getBoundingClientRect();"
                                      "return [b.right - 2, b.top + b.height / 2]; })()"));
    typeToWindow(pad.get(), "Z");
    EXPECT_TRUE(QTest::qWaitFor([this] { return pad->GetPlainText().contains("wordZ"); }, 60000))
        << pad->GetPlainText().toStdString();
    EXPECT_EQ(beeps(), expected);
}

} // namespace
