/*
 * Drives the ctlQuillpad control through its public members and its child widgets, and checks what
 * each gives back. The TEST_F cases take pad, editor(), home and load() from the QuillpadTest
 * fixture; the two plain TEST cases build their own control and wait for its first document
 * themselves. The control keeps a plain-text copy, a WYSIWYG page and an HTML source copy, and the
 * tests check which pane shows for each type, view and edit-view value, and that the view toggle
 * (button 31) copies between the page and the source while changing the edit view does not. Find,
 * selection, clipboard, file and key handling are checked on whichever box is visible, and
 * ScriptedPrompts answers any dialog the control opens.
 */
#include "editor/ctlquillpad.h"

#include "platform/vberror.h"

#include "quillpadtestutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace {

using QuillpadInterface = QuillpadTest;

TEST(QuillpadStartUp, IgnoresTheHtmlMembersUntilTheFirstDocumentHasLoaded)
{
    // Built here rather than by the fixture, so no document has loaded yet when the HTML members
    // are first used.
    ctlQuillpad pad;
    pad.setHTML_Content("<p>lost</p>");
    // Until that first load, the write above is dropped and both HTML readers give an empty text.
    EXPECT_EQ(pad.HTML_Content(), QString());
    EXPECT_EQ(pad.HTML_Selected(), QString());
    waitForFirstDocument(pad);
    EXPECT_FALSE(pad.GetPlainText().contains("lost"));
    pad.setHTML_Content("<p>kept</p>");
    settle();
    EXPECT_TRUE(pad.HTML_Content().contains("kept"));
    // A fresh control starts at message type 0, which shows the plain-text pane.
    EXPECT_EQ(pad.CurrentVisibleView(), v_Text);
    EXPECT_EQ(pad.MessageType(), 0);
}

// The document comes back as written, with nothing of the editor in it.
TEST_F(QuillpadInterface, GivesBackTheDocumentAsWritten)
{
    // The style block, the comment and the old font tag must all survive the round trip unchanged.
    load("<html><head><style>p.x { color: red }</style></head><body><!-- note -->"
         "<p class=\"x\">Hello <font size=\"6\">big</font></p></body></html>");
    const QString html = pad->HTML_Content();
    EXPECT_EQ(html, "<html><head><style>p.x { color: red }</style></head><body><!-- note -->"
                    "<p class=\"x\">Hello <font size=\"6\">big</font></p></body></html>");
    EXPECT_EQ(pad->GetPlainText(), "Hello big");
    // What comes back loads again to the same document.
    load(html);
    EXPECT_EQ(pad->HTML_Content(), html);
}

TEST_F(QuillpadInterface, HtmlRoundTripsKeepEmptyParagraphsAndIndents)
{
    // The empty middle paragraph must not be dropped, and the blockquote's left margin counts as
    // an indent, so outdent is enabled with the caret in "c".
    load("<p>a</p><p></p><p>b</p><blockquote style=\"margin: 0 0 0 40px\"><p>c</p></blockquote>");
    const QString once = pad->HTML_Content();
    EXPECT_TRUE(once.contains("<p>a</p><p></p><p>b</p>")) << once.toStdString();
    const QString text = pad->GetPlainText();
    load(once);
    EXPECT_EQ(pad->GetPlainText(), text);
    EXPECT_EQ(pad->HTML_Content(), once);
    caretIn(editor(), "c");
    EXPECT_EQ(editor()->QueryStatus(DECMD_OUTDENT), DECMDF_ENABLED);
}

TEST_F(QuillpadInterface, ViewFollowsTypeViewAndEditView)
{
    struct Case
    {
        short type, view, edit;
        enVisibleView visible;
        const char *pane;
    };
    // Read from the rows: type 0 always shows text; type 1 picks the page or the source by the
    // edit view; type 2 shows text for view 0 and otherwise follows the edit view, e.g. {2, 0, 1}
    // still gives v_Text.
    const Case cases[] = {
        {0, 0, 0, v_Text, "picText"},         {0, 1, 1, v_Text, "picText"}, {1, 0, 0, v_HTML, "picHTMLEdit"},
        {1, 1, 1, v_Source, "picSourceEdit"}, {2, 0, 1, v_Text, "picText"}, {2, 1, 0, v_HTML, "picHTMLEdit"},
        {2, 1, 1, v_Source, "picSourceEdit"},
    };
    for (const Case &c : cases) {
        pad->setMessageType(c.type);
        pad->setMessageView(c.view);
        pad->setHTMLEditView(c.edit);
        EXPECT_EQ(pad->CurrentVisibleView(), c.visible) << c.type << c.view << c.edit;
        EXPECT_TRUE(pad->findChild<QWidget *>(c.pane)->isVisible()) << c.pane;
        // The view list and its label show only for type 2, where both a text and an HTML part
        // exist.
        const bool both = c.type == 2;
        EXPECT_EQ(pad->findChild<QComboBox *>("ddView")->isVisible(), both);
        EXPECT_EQ(pad->findChild<QLabel *>("lblDesc_1")->isVisible(), both);
        EXPECT_EQ(pad->findChild<QComboBox *>("ddMessageType")->currentIndex(), c.type);
    }
}

TEST_F(QuillpadInterface, IgnoresValuesOutOfRange)
{
    pad->setMessageType(1);
    // Type accepts 0 to 2, and the view and edit view accept 0 and 1; each out-of-range call
    // leaves the last valid value, so type stays 1 and the pane stays v_HTML.
    pad->setMessageType(3);
    pad->setMessageType(-1);
    pad->setMessageView(2);
    pad->setMessageView(-1);
    pad->setHTMLEditView(2);
    pad->setHTMLEditView(-1);
    EXPECT_EQ(pad->MessageType(), 1);
    EXPECT_EQ(pad->MessageView(), 0);
    EXPECT_EQ(pad->HTMLEditView(), 0);
    EXPECT_EQ(pad->CurrentVisibleView(), v_HTML);
}

TEST_F(QuillpadInterface, ChoosingTheTypeInItsListShowsThePane)
{
    // Picking an entry in the list goes through the same path as setMessageType, pane change
    // included.
    pad->findChild<QComboBox *>("ddMessageType")->setCurrentIndex(1);
    EXPECT_EQ(pad->MessageType(), 1);
    EXPECT_EQ(pad->CurrentVisibleView(), v_HTML);
}

TEST_F(QuillpadInterface, EditViewPropertyKeepsTheTwoHtmlCopiesApart)
{
    pad->setMessageType(1);
    load("<p>wysiwyg copy</p>");
    pad->setSourceText_Text("<p>source copy</p>");
    // Switching the edit view shows the other copy without copying between them, so each keeps its
    // own text.
    pad->setHTMLEditView(1);
    EXPECT_EQ(pad->SourceText_Text(), "<p>source copy</p>");
    pad->setHTMLEditView(0);
    EXPECT_EQ(pad->GetPlainText(), "wysiwyg copy");
}

TEST_F(QuillpadInterface, ViewToggleBringsTheCopiesIntoStep)
{
    pad->setMessageType(1);
    pad->setPlainText_Text("the text part");
    load("<p>first</p>");
    pad->Toolbar1_ButtonClick(31);
    EXPECT_EQ(pad->CurrentVisibleView(), v_Source);
    // Toggling into source writes the page's HTML into the source copy.
    EXPECT_EQ(pad->SourceText_Text(), pad->HTML_Content());
    // Hand-written source stays as written until toggled back.
    const QString written = "<html><body><p>hand <i>written</i></p><!-- note --></body></html>";
    pad->setSourceText_Text(written);
    pad->setHTMLEditView(0);
    // A round trip through the edit view alone must not overwrite hand-written source.
    pad->setHTMLEditView(1);
    EXPECT_EQ(pad->SourceText_Text(), written);
    // Toggling back loads the source into the page; the plain-text copy is touched by neither
    // direction.
    pad->Toolbar1_ButtonClick(31);
    settle();
    EXPECT_EQ(pad->CurrentVisibleView(), v_HTML);
    EXPECT_EQ(pad->GetPlainText(), "hand written");
    EXPECT_EQ(pad->SourceText_Text(), written);
    EXPECT_EQ(pad->PlainText_Text(), "the text part");
}

// A merge tag typed in the source pane is text to the design view, and
// comes back to the source in its escaped form.
TEST_F(QuillpadInterface, AMergeTagTypedInTheSourceStaysAMergeTag)
{
    pad->setMessageType(1);
    // The real toolbar widget is clicked, so the press goes through the action rather than a
    // direct Toolbar1_ButtonClick call.
    QWidget *toggle = pad->findChild<QToolBar *>("Toolbar1")->widgetForAction(pad->toolbarButton(31));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(pad->CurrentVisibleView(), v_Source);
    QuillTextBox *source = pad->findChild<QuillTextBox *>("rtfSource");
    // Select all first, so the typed text replaces whatever the source held.
    source->selectAll();
    QTest::keyClicks(source, "<p>Dear <<FirstName>>, hello.</p>");
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    ASSERT_EQ(pad->CurrentVisibleView(), v_HTML);
    EXPECT_EQ(pad->GetPlainText(), "Dear <<FirstName>>, hello.");
    // The page holds the angle brackets as escaped text, not as a tag named FirstName.
    EXPECT_EQ(pageValue(editor(), "document.body.innerHTML").toString(), "<p>Dear &lt;&lt;FirstName&gt;&gt;, hello.</p>");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(pad->SourceText_Text(),
              "<html><head></head><body><p>Dear &lt;&lt;FirstName&gt;&gt;, hello.</p></body></html>");
}

// What the design view changes in HTML typed in the source view: its
// spelling, never what it holds (the README lists these changes).
TEST_F(QuillpadInterface, TheDesignViewWritesTheSourceInItsOwnSpelling)
{
    pad->setMessageType(1);
    pad->setHTMLEditView(1);
    // Uppercase tags, unquoted attributes, entities, CRLF, unclosed cells, a stray </B> and text
    // after </HTML>; the expected result lowercases and quotes, decodes entities other than &amp;,
    // &lt;, &gt; and &nbsp;, turns CRLF into LF, adds tbody and closing tags, drops the stray tag
    // and moves "after" into the body.
    pad->setSourceText_Text("<P ALIGN=center hidden>&copy; &#8364; &amp; &lt;x&gt;&nbsp;&quot;<BR/>\r\n"
                            "<IMG SRC=a.gif ALT='&quot;a&quot; &lt;&copy;'/></P><TABLE><TR><TD>x<TD>y</TABLE></B>"
                            "</BODY></HTML>after");
    pad->Toolbar1_ButtonClick(31);
    settle();
    pad->Toolbar1_ButtonClick(31);
    EXPECT_EQ(pad->SourceText_Text(),
              "<html><head></head><body><p align=\"center\" hidden=\"\">© € &amp; &lt;x&gt;&nbsp;\"<br>\n"
              "<img src=\"a.gif\" alt=\"&quot;a&quot; <©\"></p><table><tbody><tr><td>x</td><td>y</td></tr>"
              "</tbody></table>after</body></html>");
}

TEST_F(QuillpadInterface, SourcePaneLeavesOnlyTheViewToggleUsable)
{
    pad->setMessageType(1);
    pad->setHTMLEditView(1);
    // Every listed formatting and insert button is disabled while the source pane shows; the
    // toggle alone stays usable.
    for (int index : {1, 5, 6, 8, 11, 15, 19, 22, 25, 26, 27, 28, 30})
        EXPECT_FALSE(pad->toolbarButton(index)->isEnabled()) << index;
    EXPECT_TRUE(pad->toolbarButton(31)->isEnabled());
    pad->setHTMLEditView(0);
    EXPECT_TRUE(pad->toolbarButton(1)->isEnabled());
}

TEST_F(QuillpadInterface, FindSearchesTheVisibleTextBox)
{
    pad->setPlainText_Text("one two One three");
    pad->setSourceText_Text("<p>two</p>");
    struct Case
    {
        int start, finish, options, expected;
    };
    // Text is "one two One three": "one" sits at 0 and "One" at 8; -2 leaves a member out. In the
    // fifth row "One" spans 8 to 11, past the finish of 9, so nothing is found.
    const Case cases[] = {
        {-2, -2, -2, 0},           // from the caret at 0, no options: "one" at 0
        {1, -2, -2, 8},            // case ignored by default
        {1, -2, rtfMatchCase, -1}, // "one" with case from 1: none
        {-2, 5, -2, 0},            // start left out, end given
        {1, 9, -2, -1},            // the match must end before the finish
        {-2, -2, rtfWholeWord, 0},
    };
    for (const Case &c : cases) {
        pad->setPlainText_SelStart(0);
        pad->setPlainText_SelLength(0);
        EXPECT_EQ(pad->Find("one", c.start, c.finish, c.options), c.expected) << c.start << " " << c.finish;
    }
    pad->setPlainText_SelStart(0);
    // A found match becomes the selection unless rtfNoHighlight is given, which leaves the length
    // at 0.
    EXPECT_EQ(pad->Find("One", 1, -2, rtfMatchCase), 8);
    EXPECT_EQ(pad->PlainText_SelStart(), 8);
    EXPECT_EQ(pad->PlainText_Selection(), "One");
    pad->setPlainText_SelStart(0);
    EXPECT_EQ(pad->Find("three", 0, -2, rtfNoHighlight), 12);
    EXPECT_EQ(pad->PlainText_SelLength(), 0);
    // Whole-word matching rejects "tw" inside "two".
    EXPECT_EQ(pad->Find("tw", 0, -2, rtfWholeWord), -1);

    pad->setMessageType(1);
    EXPECT_EQ(pad->Find("two"), 0); // WYSIWYG pane: nothing searched
    pad->setHTMLEditView(1);
    // With the source pane visible the search runs over "<p>two</p>", where "two" starts at 3.
    EXPECT_EQ(pad->Find("two", 0), 3);
    pad->setMessageType(0);
    EXPECT_EQ(pad->SourceText_Find("two", 0, 10, QVariant()), 3);
    // Starting at 4, past the only "two", nothing is found.
    EXPECT_EQ(pad->SourceText_Find("two", 4, 10, 0), -1);
}

TEST_F(QuillpadInterface, TextBoxSelectionMembers)
{
    pad->setPlainText_Text("Dear friend");
    pad->setPlainText_SelStart(5);
    // Start 5 and length 6 cover "friend" in "Dear friend".
    pad->setPlainText_SelLength(6);
    EXPECT_EQ(pad->PlainText_Selection(), "friend");
    pad->setPlainText_Selection("reader");
    EXPECT_EQ(pad->PlainText_Text(), "Dear reader");
    pad->setSourceText_Text("<p>x</p>");
    pad->setSourceText_SelStart(3);
    pad->setSourceText_SelLength(1);
    EXPECT_EQ(pad->SourceText_Selection(), "x");
    EXPECT_EQ(pad->SourceText_SelLength(), 1);
    pad->setPlainText_HideSelection(false);
    EXPECT_FALSE(pad->PlainText_HideSelection());
    // Each box keeps its own hide-selection flag: clearing the plain one leaves the source one
    // set.
    EXPECT_TRUE(pad->SourceText_HideSelection());
}

TEST_F(QuillpadInterface, LoadsAndSavesTextFiles)
{
    // The lone 0xE9 byte is not valid UTF-8 yet must still come in as é, and CRLF comes in as LF.
    home.write("in.txt", "line one\r\nline \xE9 two");
    pad->PlainText_LoadFile(home.file("in.txt"));
    EXPECT_EQ(pad->PlainText_Text(), QString::fromUtf8("line one\nline \u00e9 two"));
    pad->PlainText_SaveFile(home.file("out.txt"));
    pad->SourceText_LoadFile(home.file("out.txt"));
    EXPECT_EQ(pad->SourceText_Text(), pad->PlainText_Text());
    pad->SourceText_SaveFile(home.file("src.txt"));
    QFile saved(home.file("src.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), pad->PlainText_Text());
    // A file that cannot be opened raises VbError rather than leaving the text empty.
    EXPECT_THROW(pad->PlainText_LoadFile(home.file("missing.txt")), VbError);
}

TEST_F(QuillpadInterface, TabInsertsAndShiftTabRemovesATabOrLeavesTheText)
{
    QuillTextBox *box = pad->plainTextBox();
    box->setFocus();
    pad->setPlainText_Text("ab");
    pad->setPlainText_SelStart(1);
    // With the caret at 1, Tab puts a tab character between the letters and keeps the focus in the
    // box.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(pad->PlainText_Text(), "a\tb");
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(pad->PlainText_Text(), "ab");
    EXPECT_TRUE(box->hasFocus());
    // No tab now precedes the caret, so the text stays as it is and Shift+Tab moves the focus on
    // instead.
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier); // after "a": the focus goes back
    EXPECT_EQ(pad->PlainText_Text(), "ab");
    EXPECT_FALSE(box->hasFocus());
}

TEST_F(QuillpadInterface, SelectedHtmlTextReadsAndReplaces)
{
    load("<p>Hello <b>world</b></p>");
    // With nothing selected, the selected HTML is empty.
    EXPECT_EQ(pad->HTML_Selected(), QString());
    selectText(editor(), "world");
    EXPECT_EQ(editor()->selectionType(), "Text");
    EXPECT_EQ(pad->HTML_Selected(), "world");
    pad->setHTML_Selected("<i>there</i>");
    // The replacement goes in as text, so its tags show literally in the plain text.
    EXPECT_EQ(pad->GetPlainText(), "Hello <i>there</i>");
}

TEST_F(QuillpadInterface, ASelectedImageIsAControlSelection)
{
    load("<p>a<img src=\"" + writeGif(home, "Templates/dot.gif") + "\">b</p>");
    selectElement(editor(), "img");
    EXPECT_EQ(editor()->selectionType(), "Control");
    // A control selection has no selected HTML text, and writing to it leaves the image selected
    // with bold disabled.
    EXPECT_EQ(pad->HTML_Selected(), QString());
    pad->setHTML_Selected("text");
    EXPECT_EQ(editor()->selectionType(), "Control");
    EXPECT_EQ(editor()->QueryStatus(DECMD_BOLD), DECMDF_DISABLED);
}

TEST_F(QuillpadInterface, ClickingAPictureSelectsIt)
{
    pad->setMessageType(1);
    load("<p>a<img width=40 height=40 src=\"" + writeGif(home, "Templates/dot.gif") + "\">b</p>");
    const QVariantList box =
        pageValue(editor(), "(() => { const r = document.querySelector('img').getBoundingClientRect();"
                            "return [r.left, r.top, r.width, r.height]; })()")
            .toList();
    ASSERT_EQ(box.size(), 4);
    // The centre of the image from its on-page box, in the pane's own coordinates.
    const QPoint centre(int(box[0].toDouble() + box[2].toDouble() / 2), int(box[1].toDouble() + box[3].toDouble() / 2));
    QSignalSpy changed(editor(), &DHTMLEdit::DisplayChanged);
    QTest::mouseClick(editor()->focusProxy(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->selectionType() == "Control"; }, 5000));
    // One image width further right lands beside the picture, which clears the control selection.
    QTest::mouseClick(editor()->focusProxy(), Qt::LeftButton, {}, centre + QPoint(int(box[2].toDouble()), 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->selectionType() == "None"; }, 5000));
    EXPECT_GT(changed.count(), 0);
}

TEST_F(QuillpadInterface, ClipboardMembersWorkOnTheWysiwygPane)
{
    load("<p>alpha beta</p>");
    selectText(editor(), "alpha");
    pad->HTML_Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    pad->HTML_Cut();
    EXPECT_EQ(pad->GetPlainText(), QString::fromUtf8("\u00a0beta")); // the page keeps the leading blank visible
    pad->HTML_Paste();
    EXPECT_EQ(pad->GetPlainText(), "alpha beta");
    pad->HTML_SelectAll();
    // Select all covers the whole text, so delete then leaves only white space.
    EXPECT_EQ(pad->HTML_Selected(), "alpha beta");
    pad->HTML_Delete();
    EXPECT_EQ(pad->GetPlainText().trimmed(), "");
}

TEST_F(QuillpadInterface, HtmlFindAsksAndSelectsTheMatch)
{
    load("<p>find the needle here</p>");
    ScriptedPrompts prompts;
    prompts.text("needle");
    // The prompt's answer is searched for and the match selected; the call itself returns an
    // invalid QVariant.
    EXPECT_FALSE(pad->HTML_Find().isValid());
    EXPECT_EQ(pad->HTML_Selected(), "needle");
    // A search with no match shows exactly one message, which is answered with OK.
    prompts.text("absent").button(vbOK);
    pad->HTML_Find();
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(QuillpadInterface, KeepsItsMinimumSize)
{
    // Asking for 10 by 10 still leaves at least 5000/15 = 333 by 3135/15 = 209 pixels, by integer
    // division.
    pad->resize(10, 10);
    EXPECT_GE(pad->width(), 5000 / 15);
    EXPECT_GE(pad->height(), 3135 / 15);
}

} // namespace

namespace {

// What a message window does with the control, end to end.
TEST(QuillpadHost, CreatesLoadsEditsSwitchesAndReadsBack)
{
    TestHome home;
    ctlQuillpad pad;
    pad.show();
    waitForFirstDocument(pad);
    // Type 2 with view 1 and edit view 0 shows the WYSIWYG pane, where the bold button acts on the
    // selection.
    pad.setMessageType(2);
    pad.setMessageView(1);
    pad.setPlainText_Text("Hello reader");
    pad.setHTML_Content("<html><body><p>Hello reader</p></body></html>");
    settle();
    selectText(pad.htmlEditor(), "reader");
    pad.Toolbar1_ButtonClick(11);
    // The toggle copies the edited page, bold included, into the source pane.
    pad.Toolbar1_ButtonClick(31);
    EXPECT_EQ(pad.CurrentVisibleView(), v_Source);
    EXPECT_TRUE(pad.SourceText_Text().contains("<p>Hello <b>reader</b></p>")) << pad.SourceText_Text().toStdString();
    // Going back to the text view leaves the plain-text copy as set, untouched by the HTML edits.
    pad.setMessageView(0);
    EXPECT_EQ(pad.CurrentVisibleView(), v_Text);
    EXPECT_EQ(pad.PlainText_Text(), "Hello reader");
    EXPECT_EQ(pad.GetPlainText(), "Hello reader");
    // After the toggle the page and the source hold the same HTML.
    EXPECT_EQ(pad.HTML_Content(), pad.SourceText_Text());
}

} // namespace
