#include "mailbox/frmpopwizard.h"

#include "common/programfolders.h"
#include "common/stores/pop3accountstore.h"
#include "mailbox/pop3password.h"
#include "mailboxfixture.h"
#include "platform/timescale.h"
#include "support/mailboxforms.h"
#include "support/mailingfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

class WizardViewTest : public MailboxTest
{
  protected:
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }

    QStringList summaries; // each summary's title and what became of the addresses found
    std::unique_ptr<POPWizard> wizard =
        POPWizard::create(3, {.listSummary = [this](const QString &, const QString &title, const QString &rowsAccount) {
                              summaries << title + "\n" + rowsAccount;
                          }});
    std::unique_ptr<frmPOPWizard> window = std::make_unique<frmPOPWizard>(*wizard);

    // Types the account and chooses all mail, as a user's hand does, up to
    // the page where the run is started.
    void logInAndTakeAllMail()
    {
        QTest::keyClicks(child<QLineEdit>("txtUserName"), "tester");
        QTest::keyClicks(child<QLineEdit>("txtPassword"), "s3cret");
        QTest::keyClicks(child<QLineEdit>("txtPOPHostName"), "127.0.0.1");
        QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton);
        auto *allMail = child<QRadioButton>("optFilterMethod2");
        QTest::mouseClick(allMail, Qt::LeftButton, {}, QPoint(8, allMail->height() / 2)); // on its round mark
        QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton);
    }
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

// A header that trickles in, a byte now and then, holds the run; a real click
// on Stop, or on the close box, ends the wait at once, and the window is free
// again with nothing found.
TEST_F(WizardViewTest, StopEndsAReplyThatTrickles)
{
    setTimeScale(1.0); // the reply's own time limit is minutes away
    wizard->popPort = server.port();
    window->show();
    logInAndTakeAllMail();
    ASSERT_EQ(wizard->miCurrentPage, 6);

    auto *stop = child<QPushButton>("cmdCancel");
    const QList<std::pair<const char *, std::function<void()>>> hands = {
        {"Stop", [stop] { QTest::mouseClick(stop, Qt::LeftButton); }},
        {"close box", [this] { window->close(); }},
    };
    for (const auto &[name, press] : hands) {
        SCOPED_TRACE(name);
        const QByteArray mail = fixtureMail("subscribe.eml");
        scriptLogin({mail});
        server.replyTrickling("+OK\r\nFrom: a@b.example.test\r\n", QString(2000, 'x'), 10);
        const int topsBefore = server.received().count("TOP 1 0");
        // Pressed once the header is on its way, from inside the run's wait.
        QTimer hand;
        hand.setInterval(5);
        QObject::connect(&hand, &QTimer::timeout, [&, press] {
            if (stop->isEnabled() && server.received().count("TOP 1 0") > topsBefore) {
                hand.stop();
                press();
            }
        });
        hand.start();
        QTest::mouseClick(child<QPushButton>("cmdBuild"), Qt::LeftButton);
        EXPECT_EQ(wizard->lstStatus.last(), "Message Processing Has Been Stopped");
        EXPECT_FALSE(wizard->lstStatus.contains("The connection has timed out."));
        EXPECT_TRUE(wizard->mstrNewListPath.isEmpty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_TRUE(child<QPushButton>("cmdBuild")->isEnabled());
        EXPECT_TRUE(child<QPushButton>("cmdWizard1")->isEnabled()); // Exit
        EXPECT_TRUE(server.waitForClientClose());
    }
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// The program folder's files that hold a text as it was typed.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList holding;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (readFileBytes(file).contains(text))
            holding << file;
    }
    return holding;
}

// What was typed on the account page stays through a Back from the next
// page, by the button or its Alt key: a new account's user name, password
// and host, and the password typed for this run beside a stored account that
// does not remember it (also once its changes were saved on leaving). So
// does the choice made on the page Back leaves. The login the run then makes
// sends the password typed, which no file of the program folder holds.
TEST_F(WizardViewTest, BackKeepsWhatWasTypedAndTheLoginUsesIt)
{
    Pop3AccountStore().add({"Home", "tester", EncodePOPPassword("").value(), "127.0.0.1"});
    Pop3AccountStore().add({"Work", "tester", EncodePOPPassword("").value(), "pop.old.example"});
    struct Case
    {
        const char *name;
        QString account;      // the drop-down's item, chosen with the arrow keys
        const char *userName; // typed when not empty
        const char *host;     // typed over the box when not empty
        bool byAltKey;        // Back by Alt+B, else a click on the button
        bool saveAsked;       // leaving the page asks to save the account
    };
    const QList<Case> cases = {
        {"new account", "<New Account>", "tester", "127.0.0.1", false, false},
        {"stored account, its host changed and saved", "Work", "", "127.0.0.1", true, true},
        {"stored account, only the password typed", "Home", "", "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        wizard = POPWizard::create(3, {});
        window = std::make_unique<frmPOPWizard>(*wizard);
        ScriptedServer pop;
        const QByteArray letter = fixtureMail("subscribe.eml");
        scriptLogin(pop, {letter});
        pop.reply(uidlReply({"u-1"})).reply(topReply(letter));
        wizard->popPort = pop.port();
        const qsizetype askedBefore = prompts.asked().size();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        const auto typeInto = [this](const char *box, const char *text) {
            QTest::mouseClick(child<QLineEdit>(box), Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), text);
        };

        auto *accounts = child<QComboBox>("ddAccountName");
        accounts->setFocus(Qt::TabFocusReason);
        while (accounts->currentText() != c.account && accounts->currentIndex() < accounts->count() - 1)
            press(Qt::Key_Down, Qt::NoModifier);
        ASSERT_EQ(wizard->account.selectedText(), c.account);
        if (*c.userName)
            typeInto("txtUserName", c.userName);
        typeInto("txtPassword", "s3cret");
        if (*c.host)
            typeInto("txtPOPHostName", c.host);
        press(Qt::Key_D); // Delete Mail From Server
        if (c.saveAsked)
            prompts.button(vbYes);
        press(Qt::Key_N); // Next
        ASSERT_EQ(wizard->miCurrentPage, 2);
        press(Qt::Key_L); // Get ALL mail
        if (c.byAltKey)
            press(Qt::Key_B);
        else
            QTest::mouseClick(child<QPushButton>("cmdWizard2"), Qt::LeftButton);
        ASSERT_EQ(wizard->miCurrentPage, 1);

        EXPECT_EQ(accounts->currentText(), c.account);
        EXPECT_EQ(child<QLineEdit>("txtUserName")->text(), "tester");
        EXPECT_EQ(child<QLineEdit>("txtPassword")->text(), "s3cret");
        EXPECT_EQ(child<QLineEdit>("txtPOPHostName")->text(), "127.0.0.1");
        EXPECT_TRUE(child<QCheckBox>("chkDeleteMailFromServer")->isChecked());
        EXPECT_FALSE(child<QCheckBox>("chkRememberPassword")->isChecked());

        press(Qt::Key_N);
        ASSERT_EQ(wizard->miCurrentPage, 2);
        EXPECT_TRUE(child<QRadioButton>("optFilterMethod2")->isChecked());
        EXPECT_EQ(prompts.asked().size() - askedBefore, c.saveAsked ? 1 : 0); // saved once, nothing left to ask
        press(Qt::Key_N);
        ASSERT_EQ(wizard->miCurrentPage, 6);
        press(Qt::Key_S); // Start
        EXPECT_EQ(wizard->lstStatus.last(), "Message Processing Has Completed")
            << wizard->lstStatus.join("\n").toStdString();
        EXPECT_EQ(pop.received().mid(0, 2), (QStringList{"USER tester", "PASS s3cret"}));
        EXPECT_FALSE(wizard->lstStatus.join("\n").contains("s3cret"));
        EXPECT_EQ(filesHolding(home.path(), "s3cret"), QStringList{});
        if (c.saveAsked) {
            EXPECT_EQ(Pop3AccountStore().find("Work")->ServerName, "127.0.0.1");
            EXPECT_EQ(Pop3AccountStore().find("Work")->Password, EncodePOPPassword("").value());
        }
    }
}

// A server that takes no password without TLS refuses USER (dovecot) or
// PASS: the status box shows its own answer under the wizard's words, and
// Start can be pressed again.
TEST_F(WizardViewTest, ARefusedLoginShowsTheServersOwnAnswerInTheStatusBox)
{
    const QString noTls = "-ERR [AUTH] Plaintext authentication disallowed on non-secure (SSL/TLS) connections.";
    struct Case
    {
        QStringList replies;
        QString words;
    };
    const QList<Case> cases = {
        {{"+OK POP3 ready", noTls}, "UserName Failed"},
        {{"+OK POP3 ready", "+OK", noTls}, "Password or Username failed, check both."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        window.reset();
        wizard = POPWizard::create(3, {});
        window = std::make_unique<frmPOPWizard>(*wizard);
        ScriptedServer pop;
        for (const QString &reply : c.replies)
            pop.reply(reply);
        wizard->popPort = pop.port();
        window->show();
        logInAndTakeAllMail();
        ASSERT_EQ(wizard->miCurrentPage, 6);
        QTest::mouseClick(child<QPushButton>("cmdBuild"), Qt::LeftButton);
        QStringList shown;
        const auto *status = child<QListWidget>("lstStatus");
        for (int i = 0; i < status->count(); ++i)
            shown << status->item(i)->text();
        const qsizetype at = shown.indexOf(c.words);
        ASSERT_GE(at, 0) << shown.join("\n").toStdString();
        EXPECT_EQ(shown.value(at + 1), "The server answered: " + noTls);
        EXPECT_TRUE(child<QPushButton>("cmdBuild")->isEnabled());
    }
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(WizardViewTest, F1OpensThePagesHelpTopic)
{
    window->show();
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, PromptKind::Help);
    EXPECT_EQ(prompts.asked()[0].text, "57"); // mode 3, account page
}

// A phrase the page shows ticked is searched for: a new phrase comes ticked
// and ticks its new category, and Next takes it; unticking the category by
// hand unticks the phrase, and Next then asks for a phrase; ticking the
// category again brings the phrase's tick back.
TEST_F(WizardViewTest, ThePhrasePageSearchesForWhatItShowsTicked)
{
    window->show();
    QTest::keyClicks(child<QLineEdit>("txtUserName"), "tester");
    QTest::keyClicks(child<QLineEdit>("txtPOPHostName"), "127.0.0.1");
    QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton); // filter by phrases
    ASSERT_EQ(wizard->miCurrentPage, 3);

    auto *tree = child<QTreeWidget>("tvSubjectLines");
    prompts.text("Requests");
    QTest::mouseClick(child<QPushButton>("cmdAddCatagory"), Qt::LeftButton);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *category = tree->topLevelItem(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(category).center());
    prompts.text("subscribe");
    QTest::mouseClick(child<QPushButton>("cmdSubjectAdd"), Qt::LeftButton);
    category = tree->topLevelItem(0);
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(category->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(category->checkState(0), Qt::Checked);

    QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton);
    EXPECT_EQ(wizard->miCurrentPage, 6); // the mailbox import makes a list
    EXPECT_EQ(wizard->mstrSearchPhrases, QStringList{"subscribe"});
    EXPECT_TRUE(prompts.messages().isEmpty());

    QTest::mouseClick(child<QPushButton>("cmdWizard2"), Qt::LeftButton); // Back
    ASSERT_EQ(wizard->miCurrentPage, 3);
    category = tree->topLevelItem(0);
    category->setCheckState(0, Qt::Unchecked); // as a click on its box does
    EXPECT_EQ(category->child(0)->checkState(0), Qt::Unchecked);
    prompts.button(vbOK);
    QTest::mouseClick(child<QPushButton>("cmdWizard3"), Qt::LeftButton);
    EXPECT_EQ(wizard->miCurrentPage, 3);
    EXPECT_EQ(prompts.messages(), QStringList{"You need to select at least one search phrase for you search."});

    // The phrase kept its own tick: ticking the category again shows it.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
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

// A letter of a sender, as the server keeps it.
QByteArray letterFrom(const char *sender, int number)
{
    return QByteArray("From: ") + sender + "\r\nTo: news@shop.example.test\r\nSubject: Minutes " +
           QByteArray::number(number) + "\r\nMessage-ID: <" + QByteArray::number(number) +
           "@example.test>\r\n\r\nThanks.\r\n";
}

// The POP import takes every sender once: the summary counts the senders
// found again, whatever their letter case, beside those in the list.
TEST_F(WizardViewTest, ThePopImportsSummaryCountsTheSendersFoundAgain)
{
    wizard->popPort = server.port();
    window->show();
    const QList<QByteArray> mail{letterFrom("Ann Berg <ann.berg@example.com>", 1),
                                 letterFrom("Ann Berg <ANN.BERG@Example.com>", 2),
                                 letterFrom("Bo Lind <bo@example.org>", 3), letterFrom("ann.berg@example.com", 4)};
    scriptLogin(mail);
    for (const QByteArray &letter : mail)
        server.reply(topReply(letter));
    logInAndTakeAllMail();
    QTest::mouseClick(child<QPushButton>("cmdBuild"), Qt::LeftButton);
    ASSERT_EQ(listRows(wizard->mstrNewListPath).size(), 2) << wizard->lstStatus.join("\n").toStdString();
    prompts.button(vbOK);                                                // Continue in the confirmation
    QTest::mouseClick(child<QPushButton>("cmdWizard4"), Qt::LeftButton); // Finish
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.first().toStdString(), "POP Import Summary\n"
                                               "4 addresses were found: 2 are in the list.\n"
                                               "2 addresses found repeated one already in the list and were left out.");
}

// Senders whose addresses are the forms of a few mailboxes (blanks, a tab,
// a no-break space, angle brackets, letter case of any script, a decomposed
// letter, the domain's two forms): the POP import lists each mailbox once,
// cleaned, and counts the others as repeats.
TEST_F(WizardViewTest, ThePopImportListsEachSenderOnceWhateverFormTheAddressComesIn)
{
    wizard->popPort = server.port();
    window->show();
    QList<QByteArray> mail;
    for (const QString &form : writtenMailboxForms())
        mail << letterFrom(form.toUtf8().constData(), int(mail.size()) + 1);
    scriptLogin(mail);
    for (const QByteArray &letter : mail)
        server.reply(topReply(letter));
    logInAndTakeAllMail();
    QTest::mouseClick(child<QPushButton>("cmdBuild"), Qt::LeftButton);
    QStringList listed;
    for (const QString &row : listRows(wizard->mstrNewListPath))
        listed << row.section(u'|', 0, 0);
    QStringList stored = storedMailboxes();
    listed.sort();
    stored.sort();
    EXPECT_EQ(listed, stored) << wizard->lstStatus.join("\n").toStdString();
    prompts.button(vbOK);                                                // Continue in the confirmation
    QTest::mouseClick(child<QPushButton>("cmdWizard4"), Qt::LeftButton); // Finish
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.first().toStdString(),
              QStringLiteral("POP Import Summary\n%1 addresses were found: %2 are in the list.\n%3 addresses found "
                             "repeated one already in the list and were left out.")
                  .arg(mail.size())
                  .arg(stored.size())
                  .arg(repeatedMailboxForms().size())
                  .toStdString());
}

template <typename T> T *childOf(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// The Subscription Manager, driven by hand over a scripted POP3 server,
// reads each From as a list cell reads the same text: a mailto: link in
// brackets, a semicolon after it, "SMTP:" before it and typed quotes give
// the sender; a From of two mailboxes (one may be a typo) or with a stray
// bracket gives none, and the run's log names the message and why.
TEST_F(WizardViewTest, TheSubscriptionManagerReadsEachFromAsAListCellDoes)
{
    MailingFixture::addList("Readers", "Readers.mdb", {{{"EAddress", "kim@example.com"}}});
    std::unique_ptr<POPWizard> manager = POPWizard::create(2, {});
    manager->popPort = server.port();
    frmPOPWizard view(*manager);
    // On a button's left end, where a round mark has its box.
    const auto click = [&view](const char *name) {
        auto *button = childOf<QAbstractButton>(view, name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    };
    const QList<const char *> senders = {"<mailto:dan@example.com>",
                                         "fay@example.com;",
                                         "SMTP:gus@example.com",
                                         "\"hal@example.com\"",
                                         "Kim <kim@example.com>, Lou <lou@example.com>",
                                         "ann@example.com; bo@example",
                                         "aa>@example.com (Ann)"};
    QList<QByteArray> mail;
    for (const char *sender : senders)
        mail << letterFrom(sender, int(mail.size()) + 1);
    scriptLogin(mail);
    for (const QByteArray &letter : mail)
        server.reply(topReply(letter));

    view.show();
    QTest::keyClicks(childOf<QLineEdit>(view, "txtUserName"), "tester");
    QTest::keyClicks(childOf<QLineEdit>(view, "txtPassword"), "s3cret");
    QTest::keyClicks(childOf<QLineEdit>(view, "txtPOPHostName"), "127.0.0.1");
    click("cmdWizard3");
    click("optFilterMethod2"); // all mail
    click("cmdWizard3");
    ASSERT_EQ(manager->miCurrentPage, 4);
    click("optMethod0"); // update lists
    click("cmdWizard3");
    ASSERT_EQ(manager->miCurrentPage, 5);
    click("optAction0"); // adding
    auto *lists = childOf<QListWidget>(view, "lstApplicableLists");
    const QList<QListWidgetItem *> readers = lists->findItems(QStringLiteral("Readers"), Qt::MatchExactly);
    ASSERT_EQ(readers.size(), 1);
    lists->setFocus();
    lists->setCurrentItem(readers.first());
    QTest::keyClick(lists, Qt::Key_Space);
    ASSERT_EQ(readers.first()->checkState(), Qt::Checked);
    click("cmdWizard3");
    ASSERT_EQ(manager->miCurrentPage, 6);
    click("cmdBuild");

    EXPECT_EQ(listRows(manager->mstrNewListPath).size(), 4) << manager->lstStatus.join("\n").toStdString();
    const QStringList refusals = {
        "Message 5 stays on the server: its From (Kim <kim@example.com>, Lou <lou@example.com>) holds two addresses, "
        "and no sender was taken.",
        "Message 6 stays on the server: its From (ann@example.com; bo@example) holds two addresses, and no sender "
        "was taken.",
        "Message 7 stays on the server: its From (aa>@example.com (Ann)) holds no valid address, and no sender was "
        "taken."};
    QStringList told;
    auto *status = childOf<QListWidget>(view, "lstStatus");
    for (int row = 0; row < status->count(); ++row)
        if (status->item(row)->text().contains(QStringLiteral("no sender was taken")))
            told << status->item(row)->text();
    EXPECT_EQ(told.join(u'\n').toStdString(), refusals.join(u'\n').toStdString());

    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    click("cmdWizard4"); // Finish
    QStringList listed;
    for (const QString &row : listRows(ListFolder() + "Readers.mdb"))
        listed << row.section(u'|', 0, 0);
    EXPECT_EQ(listed, (QStringList{"dan@example.com", "fay@example.com", "gus@example.com", "hal@example.com",
                                   "kim@example.com"}));
}

} // namespace
