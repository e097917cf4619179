/*
 * Tests the find and replace rules and their dialog against a ctlQuillpad editor. The fixture's
 * show() picks the pane from the message type and HTML edit view: type 0 gives the text pane, and
 * type 1 with view 1 gives the source pane. It then fills the pane with text, caret and selection
 * and calls load() so the rules start from there. Misses and replace-all summaries raise message
 * boxes, so tests queue vbOK answers and check that none are left pending. The last test types
 * into the dialog's boxes and clicks its buttons to show that it runs the same rules.
 */
#include "messages/frmmessagefindreplace.h"
#include "messages/messagefindreplace.h"

#include "editor/ctlquillpad.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An editor showing a text pane with the caret where the dialog opens.
class FindReplace : public HomeTest
{
  protected:
    void show(const QString &text, int caret, enVisibleView view = v_Text, int selected = 0)
    {
        // Type 0 shows the plain text pane. The else branch sets type 1 with HTML edit view 1 to
        // show the source pane.
        if (view == v_Text) {
            pad.setMessageType(0);
            pad.setPlainText_Text(text);
            pad.setPlainText_SelStart(caret);
            pad.setPlainText_SelLength(selected);
        } else {
            pad.setMessageType(1);
            pad.setHTMLEditView(1);
            pad.setSourceText_Text(text);
            pad.setSourceText_SelStart(caret);
            pad.setSourceText_SelLength(selected);
        }
        ASSERT_EQ(pad.CurrentVisibleView(), view);
        // load() comes after the pane is filled, so the rules take this caret and selection as
        // their starting point.
        ASSERT_TRUE(rules.load());
    }

    // Both helpers read whichever pane is visible, so the same checks serve text and source cases.
    QString text() const { return pad.CurrentVisibleView() == v_Text ? pad.PlainText_Text() : pad.SourceText_Text(); }
    QString selection() const
    {
        return pad.CurrentVisibleView() == v_Text ? pad.PlainText_Selection() : pad.SourceText_Selection();
    }

    ctlQuillpad pad;
    // Constructed from pad, which is declared above it and so built first.
    MessageFindReplace rules{pad};
    ScriptedPrompts prompts;
};

// Successive Find clicks: the positions found, -1 for the miss, and the
// round starting again from where the caret stood.
TEST_F(FindReplace, FindRunsFromTheCaretToTheEndAndStartsAgain)
{
    struct Case
    {
        const char *label;
        QString text, search;
        int caret, selected;
        bool wholeWord, matchCase;
        QList<int> found;
    };
    // found lists what successive FindNextMatch calls return, with -1 for the miss that shows a
    // message and resets the caption to Find. With "cat cat cat" and the caret at 4, the calls
    // give 4, 8, miss, then 4 again: the match at 0 before the caret is never found. A selection
    // of 3 at 0 is skipped, so the first match is at 4. With whole words on, "concatenate cat"
    // matches only at 12.
    const QList<Case> cases = {
        {"after the caret only", "cat cat cat", "cat", 4, 0, false, false, {4, 8, -1, 4}},
        {"adjoining matches", "abab", "ab", 0, 0, false, false, {0, 2, -1, 0}},
        {"a selection is skipped", "cat cat", "cat", 0, 3, false, false, {4, -1}},
        {"any case", "Cat", "cat", 0, 0, false, false, {0, -1}},
        {"exact case", "Cat cat", "cat", 0, 0, false, true, {4, -1}},
        {"whole words", "concatenate cat", "cat", 0, 0, true, false, {12, -1}},
        {"not found", "dog", "cat", 0, 0, false, false, {-1, -1}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        show(test.text, test.caret, v_Text, test.selected);
        rules.setFindText(test.search);
        rules.wholeWord = test.wholeWord;
        rules.matchCase = test.matchCase;
        for (int expected : test.found) {
            // Only a miss raises a message box, so an answer is queued just before it.
            if (expected == -1)
                prompts.button(vbOK);
            EXPECT_EQ(rules.FindNextMatch(true), expected);
            EXPECT_EQ(rules.findCaption(), expected == -1 ? "Find" : "Find Next");
            if (expected != -1) {
                // Compared without case because "any case" finds "Cat" for "cat".
                EXPECT_EQ(selection().compare(test.search, Qt::CaseInsensitive), 0);
            }
        }
        EXPECT_EQ(prompts.pending(), 0);
    }
}

TEST_F(FindReplace, ReplaceTakesTheSelectedMatchAndSelectsTheNext)
{
    show("one cat two cat three cat", 0);
    rules.setFindText("cat");
    rules.replaceText = "dog";
    // Nothing is selected at first, so this call finds the "cat" at 4, replaces it and selects the
    // next one at 12.
    EXPECT_TRUE(rules.ReplaceSelection(true)); // replaces the first, selects the second
    EXPECT_EQ(text(), "one dog two cat three cat");
    EXPECT_EQ(pad.PlainText_SelStart(), 12);
    EXPECT_EQ(selection(), "cat");
    EXPECT_TRUE(rules.ReplaceSelection(true)); // the selected one
    EXPECT_EQ(text(), "one dog two dog three cat");
}

// In "Find Next" state with overlapping matches, the selected match is the
// one replaced, not an earlier one that overlaps it.
TEST_F(FindReplace, ReplaceTakesTheSelectedOfOverlappingMatches)
{
    show("aaaa", 0);
    rules.setFindText("aa");
    rules.replaceText = "X";
    EXPECT_EQ(rules.FindNextMatch(false), 0);
    // The second search starts after the first match's end, so "aaaa" gives 0, then 2.
    EXPECT_EQ(rules.FindNextMatch(false), 2);
    EXPECT_TRUE(rules.ReplaceSelection(false));
    // Replacing the selection at 2 keeps the first "aa" and gives "aa" plus "X".
    EXPECT_EQ(text(), "aaX");
}

TEST_F(FindReplace, ReplaceAllCountsAndEnds)
{
    struct Case
    {
        const char *label;
        QString text, search, replacement;
        int caret;
        bool matchCase;
        QString after;
        int count;
        enVisibleView view;
    };
    // Replace All works from the caret to the end: "cat cat" with the caret at 1 keeps the first
    // and gives count 1. A replacement that contains the search ("cats") is not searched again.
    const QList<Case> cases = {
        {"three after the caret", "x cat cat cat", "cat", "dog", 1, false, "x dog dog dog", 3, v_Text},
        {"from the very start", "cat cat", "cat", "dog", 0, false, "dog dog", 2, v_Text},
        {"before the caret stays", "cat cat", "cat", "dog", 1, false, "cat dog", 1, v_Text},
        {"replacement holds the search", "cat cat", "cat", "cats", 0, false, "cats cats", 2, v_Text},
        {"same word in other case", "cat Cat", "cat", "CAT", 0, false, "CAT CAT", 2, v_Text},
        {"source pane", "<b>cat</b><i>cat</i>", "cat", "dog", 0, true, "<b>dog</b><i>dog</i>", 2, v_Source},
        {"none", "dog", "cat", "x", 0, false, "dog", 0, v_Text},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        show(test.text, test.caret, test.view);
        // Puts a "cat" in the plain text for the source case, so it can check that only the
        // visible pane changes.
        pad.setPlainText_Text(test.view == v_Source ? QStringLiteral("cat in the plain text") : pad.PlainText_Text());
        rules.setFindText(test.search);
        rules.replaceText = test.replacement;
        rules.matchCase = test.matchCase;
        prompts.button(vbOK);
        EXPECT_EQ(rules.ReplaceAllMatches(), test.count);
        EXPECT_EQ(text(), test.after);
        // The summary names the count, or says the text was not found when none were replaced.
        EXPECT_EQ(prompts.messages().last(), test.count == 0
                                                 ? QStringLiteral("Plenvox was unable to find your search string.")
                                                 : QStringLiteral("Plenvox made %1 replacements.").arg(test.count));
        if (test.view == v_Source) {
            EXPECT_EQ(pad.PlainText_Text(), "cat in the plain text");
        }
    }
}

TEST_F(FindReplace, TheWysiwygPaneIsRefused)
{
    pad.setMessageType(1);
    // Type 1 with HTML edit view 0 shows the WYSIWYG pane, which load() refuses with a message.
    pad.setHTMLEditView(0);
    ASSERT_EQ(pad.CurrentVisibleView(), v_HTML);
    prompts.button(vbOK);
    EXPECT_FALSE(rules.load());
    EXPECT_EQ(prompts.messages(), QStringList{"There was a problem initiating the find dialog."});
}

// The dialog: typing in the search box resets Find, the replacement box not.
TEST_F(FindReplace, TheDialogsButtonsRunTheRules)
{
    show("cat cat", 0);
    frmMessageFindReplace dialog(rules);
    auto *find = dialog.findChild<QLineEdit *>("txtFindReplaceMsg0");
    auto *replace = dialog.findChild<QLineEdit *>("txtFindReplaceMsg1");
    auto *findButton = dialog.findChild<QPushButton *>("cmdFindReplaceMsg0");
    QTest::keyClicks(find, "cat");
    QTest::mouseClick(findButton, Qt::LeftButton);
    // After a Find click the button reads "&Find Next". Typing in the replace box leaves it so,
    // and editing the search box puts it back to "&Find".
    EXPECT_EQ(findButton->text(), "&Find Next");
    QTest::keyClicks(replace, "dog");
    EXPECT_EQ(findButton->text(), "&Find Next");
    QTest::keyClick(find, Qt::Key_Backspace);
    EXPECT_EQ(findButton->text(), "&Find");
    QTest::keyClicks(find, "t");
    // Back in "Find", the search starts after the selection at the start.
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdFindReplaceMsg1"), Qt::LeftButton);
    EXPECT_EQ(text(), "cat dog");
    prompts.button(vbOK);
    // Replace All after the single replace finds the one "cat" left, so the summary counts 1.
    QTest::mouseClick(dialog.findChild<QPushButton *>("cmdFindReplaceMsg2"), Qt::LeftButton);
    EXPECT_EQ(text(), "dog dog");
    EXPECT_EQ(prompts.messages().last(), "Plenvox made 1 replacements.");
}

} // namespace
