#include "platform/ui/prompt.h"

#include "support/scriptedprompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PromptSeam, ScriptedResponderAnswersInTurnAndRecords)
{
    ScriptedPrompts prompts;
    prompts.button(vbNo).text("typed").cancel().file("/tmp/x.txt");
    EXPECT_EQ(MsgBox("Save?", vbYesNo + vbQuestion, "T"), vbNo);
    EXPECT_EQ(InputBox("Name?"), std::optional<QString>("typed"));
    EXPECT_EQ(InputBox("Again?"), std::nullopt);
    EXPECT_EQ(OpenFileDialog("Open", "Text (*.txt)|*.txt"), QStringLiteral("/tmp/x.txt"));
    Beep();
    ASSERT_EQ(prompts.asked().size(), 5);
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("T"));
    EXPECT_EQ(prompts.messages(), QStringList{"Save?"});
    EXPECT_EQ(prompts.pending(), 0);
}

// A message box quotes names and text from lists and files: one that looks
// like a tag is shown as written, not drawn as HTML.
TEST(PromptSeam, MessageBoxesShowTheirTextAsWritten)
{
    qunsetenv("PLENVOX_PROMPTS");
    setPromptResponder(nullptr);
    const QString text = "The list '<b>Members</b> <img src=x>' cannot be opened.";
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        ASSERT_TRUE(label);
        shown = label->text();
        format = label->textFormat();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox(text, vbOKOnly + vbExclamation, "T"), vbOK);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(PromptSeam, DefaultButtonFollowsStyle)
{
    struct Case { int style; int expected; };
    const Case cases[] = {
        {vbOKOnly, vbOK},
        {vbYesNo, vbYes},
        {vbYesNo + vbDefaultButton2, vbNo},
        {vbYesNoCancel + vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton2 + vbCritical, vbRetry},
        {vbOKCancel + vbDefaultButton3, vbOK}, // no third button: the first
    };
    for (const Case &c : cases) {
        PromptRequest r;
        r.style = c.style;
        EXPECT_EQ(r.defaultButton(), c.expected) << c.style;
    }
}

TEST(PromptSeam, DescribesPromptsOnOneLine)
{
    setProgramTitle("Plenvox");
    PromptRequest r;
    r.text = "first\r\nsecond\nthird";
    EXPECT_EQ(describePrompt(r), QStringLiteral("PROMPT Plenvox: first\\nsecond\\nthird"));
    r.kind = PromptKind::Input;
    r.title = "Ask";
    r.text = "Name";
    EXPECT_EQ(describePrompt(r), QStringLiteral("PROMPT Ask: [input] Name"));
}

TEST(PromptSeam, StderrModeAnswersDefaults)
{
    qputenv("PLENVOX_PROMPTS", "stderr");
    EXPECT_EQ(MsgBox("Delete it?", vbYesNo), vbYes); // no signal: the default, as a script expects
    EXPECT_EQ(MsgBox("Go on?", vbYesNo + vbDefaultButton2), vbNo);
    EXPECT_EQ(InputBox("Name?", {}, "dflt"), std::optional<QString>("dflt"));
    EXPECT_TRUE(OpenFileDialog("Open", "*.txt").isEmpty());
    EXPECT_EQ(ShowModalWindow("frmAsk", "Ask", [] { return PromptAnswer{}; }).button, vbCancel);
    qunsetenv("PLENVOX_PROMPTS");
}

// "*.*" is every file to a Windows dialog; Qt's reads "*" so, in either form
// of filter and whatever blanks the caller wrote around it.
TEST(PromptSeam, ConvertsVbFileFilters)
{
    EXPECT_EQ(qtFileFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
              QStringLiteral("Text Files (*.txt);;All Files (*)"));
    EXPECT_EQ(qtFileFilter("Pictures|*.gif;*.jpg"), QStringLiteral("Pictures (*.gif *.jpg)"));
    EXPECT_EQ(qtFileFilter("Images (*.png)"), QStringLiteral("Images (*.png)"));
    EXPECT_EQ(qtFileFilter("All Files | *.*"), QStringLiteral("All Files (*)"));
    EXPECT_EQ(qtFileFilter("Pages (*.htm *.html);;All Files (*.*)"),
              QStringLiteral("Pages (*.htm *.html);;All Files (*)"));
    EXPECT_EQ(qtFileFilter("*.*"), QStringLiteral("*"));
    EXPECT_EQ(qtFileFilter("Backups (*.*.bak)|*.*.bak"), QStringLiteral("Backups (*.*.bak)"));
}

} // namespace
