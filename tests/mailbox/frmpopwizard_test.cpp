#include "mailbox/frmpopwizard.h"

#include "mailboxfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class WizardViewTest : public MailboxTest
{
  protected:
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }

    std::unique_ptr<POPWizard> wizard = POPWizard::create(3, {});
    std::unique_ptr<frmPOPWizard> window = std::make_unique<frmPOPWizard>(*wizard);
};

// Typing and clicking reach the controller, and its state shows in the window.
TEST_F(WizardViewTest, ControlsDriveTheController)
{
    window->show();
    EXPECT_EQ(window->windowTitle(), "POP Mail Importer");
    EXPECT_EQ(child<QLabel>("lblCaption")->text(), "POP Email Account -- Login Information");
    EXPECT_FALSE(child<QPushButton>("cmdAdd")->isEnabled());
    QTest::keyClicks(child<QLineEdit>("txtUserName"), "tester");
    QTest::keyClicks(child<QLineEdit>("txtPOPHostName"), "127.0.0.1");
    EXPECT_EQ(wizard->account.userName, "tester");
    EXPECT_TRUE(child<QPushButton>("cmdAdd")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
    child<QCheckBox>("chkDeleteMailFromServer")->click();
    child<QPushButton>("cmdWizard3")->click(); // Next
    EXPECT_EQ(wizard->miCurrentPage, 2);
    EXPECT_TRUE(wizard->mbDeleteFromServer);
    EXPECT_EQ(child<QLabel>("lblCaption")->text(), "How Do You Want to Retrieve Your e-Mail?");
    wizard->optFilterMethod = 2;
    child<QPushButton>("cmdWizard3")->click();
    EXPECT_EQ(wizard->miCurrentPage, 6);
    EXPECT_EQ(child<QListWidget>("lstStatus")->item(0)->text(), "Mail Processing Has Not Started");
    EXPECT_TRUE(child<QPushButton>("cmdBuild")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdWizard4")->isEnabled());
}

TEST_F(WizardViewTest, F1OpensThePagesHelpTopic)
{
    window->show();
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, PromptKind::Help);
    EXPECT_EQ(prompts.asked()[0].text, "57"); // mode 3, account page
}

TEST_F(WizardViewTest, EscapeIsExitWithItsQuestion)
{
    window->show();
    prompts.button(vbNo);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(wizard->closed);
    EXPECT_EQ(prompts.asked().size(), 1);
}

} // namespace
