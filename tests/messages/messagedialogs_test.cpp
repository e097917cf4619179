/*
 * Drives the greeting and spelling dialogs as a user would, by clicks and keys, and checks what
 * reaches their controllers and the message window. Each test builds its controller first and
 * hands it to the dialog, so the dialog works that controller's state, which the test then reads
 * back. The in helper finds a named child widget and records a failure naming it when it is
 * missing, returning null.
 */
#include "messagefixture.h"

#include "messages/frmmessagegreeting.h"
#include "messages/frmspellcheck.h"
#include "messages/greetingmanager.h"
#include "messages/spellcheck.h"
#include "support/mailingfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using G = GreetingManagerController::GreetingChoice;

// What the user does in the dialogs reaches their controllers.
class DialogTest : public MessageTest
{
  protected:
    template <typename T> T *in(QWidget &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
};

TEST_F(DialogTest, TheGreetingDialogWorksItsControllerAndKeepsTheTemplate)
{
    frmMessageEdit *message = newMessage();
    GreetingManagerController &m = greetingManager();
    m.InitGreetingManagerEditorInfo(message->controller());
    frmMessageGreeting dialog(m);
    ASSERT_TRUE(showInFront(dialog));
    // F1 goes to the scripted prompts, which record the help request rather than show it, so its
    // kind and topic text can be checked.
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Help);
    EXPECT_EQ(prompts.asked().last().text, "107");
    auto *groupGreeting = in<QLineEdit>(dialog, "tbGroupGreeting");
    // The group greeting box stays disabled until the group choice is picked, and picking it
    // disables the salutation box instead.
    EXPECT_FALSE(groupGreeting->isEnabled());
    in<QRadioButton>(dialog, "optGreetingGroup")->click();
    EXPECT_TRUE(groupGreeting->isEnabled());
    EXPECT_FALSE(in<QLineEdit>(dialog, "tbSalutation")->isEnabled());
    QTest::keyClicks(groupGreeting, "Dear Friends");
    in<QCheckBox>(dialog, "chkTitle")->click();
    in<QPushButton>(dialog, "cmdOKGreeting")->click();
    EXPECT_FALSE(dialog.isVisible());
    // After OK, the controller's fields hold the dialog's choice, text and check box values.
    EXPECT_EQ(m.c.greeting, G::Group);
    EXPECT_EQ(m.c.tbGroupGreeting, "Dear Friends");
    EXPECT_TRUE(m.c.chkTitle);
    EXPECT_EQ(message->controller().lblGreetingDisplay(), "Dear Friends");
    // The view's whole document comes back for the save.
    EXPECT_TRUE(m.c.htmlGreeting.contains("{Prefix} {Salutation}")) << m.c.htmlGreeting.toStdString();
    EXPECT_TRUE(m.c.htmlGreeting.contains("<body", Qt::CaseInsensitive)) << m.c.htmlGreeting.toStdString();
}

// The message window's displays show the greeting and the To line as the
// user typed them, merge tags included, markup characters as characters.
TEST_F(DialogTest, TheGreetingDisplayShowsWhatTheUserTyped)
{
    frmMessageEdit *message = newMessage();
    GreetingManagerController &m = greetingManager();
    m.InitGreetingManagerEditorInfo(message->controller());
    frmMessageGreeting dialog(m);
    ASSERT_TRUE(showInFront(dialog));
    in<QRadioButton>(dialog, "optGreetingPersonalized")->click();
    in<QRadioButton>(dialog, "optToPersonalized")->click();
    // Both boxes are emptied first so the typed text replaces any default instead of joining it.
    for (const char *name : {"tbSalutation", "tbPunctuation"}) {
        auto *box = in<QLineEdit>(dialog, name);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    QTest::keyClicks(in<QLineEdit>(dialog, "tbSalutation"), "Hi & <b>");
    QTest::keyClicks(in<QLineEdit>(dialog, "tbPunctuation"), "!");
    // A click toggles, so clicking only the unchecked boxes leaves all three checked whatever
    // their defaults.
    for (const char *name : {"chkTitle", "chkFName", "chkLName"})
        if (!in<QCheckBox>(dialog, name)->isChecked())
            in<QCheckBox>(dialog, name)->click();
    QTest::mouseClick(in<QPushButton>(dialog, "cmdOKGreeting"), Qt::LeftButton);
    ASSERT_FALSE(dialog.isVisible());
    const std::pair<const char *, QString> displays[] = {
        {"lblGreetingDisplay", "Hi & <b>  <<Title>> <<FirstName>> <<LastName>>!"},
        {"lblToAddressDisplay", " <<Title>> <<FirstName>> <<LastName>> <<Eaddress>>"},
    };
    for (const auto &[name, text] : displays) {
        auto *label = in<QLabel>(*message, name);
        EXPECT_EQ(label->text(), text) << name;
        // Read as markup, the tags would vanish and the label be far narrower.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(text)) << name;
    }
}

TEST_F(DialogTest, TheSpellingDialogsButtonsWorkTheSession)
{
    std::unique_ptr<SpellDictionary> dictionary = SpellDictionary::open(home.file("lex/userwords.txt"));
    ASSERT_TRUE(dictionary);
    SpellCheckSession session(*dictionary, "First line.\nHelo ther, heer and heer\nlast", false);
    frmSpellCheck dialog(session);
    dialog.show();
    // The context label shows the line holding the word under check, not the whole text.
    EXPECT_EQ(in<QLabel>(dialog, "lblContext")->text(), "Helo ther, heer and heer");
    auto *changeTo = in<QLineEdit>(dialog, "txtChangeTo");
    EXPECT_FALSE(changeTo->text().isEmpty()); // the first suggestion
    changeTo->setText("Hello");
    in<QPushButton>(dialog, "cmdChange")->click();
    // Change puts the box's text in place of the current word and moves on, here from Helo to the
    // next unknown word.
    in<QPushButton>(dialog, "cmdIgnore")->click(); // ther
    changeTo->setText("here");
    in<QPushButton>(dialog, "cmdChangeAll")->click();
    EXPECT_TRUE(session.finished());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(session.text(), "First line.\nHello ther, here and here\nlast");
    // Three changes in all: one from Change and two from Change All on both copies of heer, while
    // the ignored word counts for none.
    EXPECT_EQ(session.wordsChanged(), 3);
}

} // namespace
