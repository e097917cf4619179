#include "mailbox/popwizard.h"

#include "common/programfolders.h"
#include "common/stores/pop3accountstore.h"
#include "mailbox/pop3password.h"
#include "mailboxfixture.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "support/mailboxforms.h"
#include "support/mailingfixture.h"
#include "support/mailservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

QStringList addresses(const QString &path)
{
    QStringList out;
    for (const QString &row : listRows(path))
        out << row.section('|', 0, 0);
    return out;
}

class WizardTest : public MailboxTest
{
  protected:
    WizardTest()
    {
        MailingFixture::addList("Customers", "Customers.mdb",
                                {{{"EAddress", "john.smith@gone.example.test"}},
                                 {{"EAddress", "carl@friends.example.test"}},
                                 {{"EAddress", "mary.jones@closed.example.test"}}});
        MailingFixture::addList("Prospects", "Prospects.mdb", {{{"EAddress", "zoe@far.example.test"}}});
    }

    std::unique_ptr<POPWizard> open(int mode)
    {
        POPWizard::Host host;
        host.showList = [this](QString &path) { shown << path; };
        host.listSummary = [this](const QString &path, const QString &title, const QString &) {
            summaries << title + ":" + path;
        };
        host.refreshListWindows = [this] { ++refreshes; };
        auto w = POPWizard::create(mode, host);
        if (w)
            w->popPort = port;
        return w;
    }

    void fillAccount(POPWizard &w, const QString &password = "s3cret")
    {
        w.account.editUserName("tester");
        w.account.editPassword(password);
        w.account.editHost("127.0.0.1");
    }

    void chooseList(POPWizard &w, const QString &name)
    {
        for (auto &item : w.lstApplicableLists)
            if (item.first == name)
                item.second = true;
    }

    // The returned-mail wizard on its last page: the account filled in, the
    // list chosen, deleting from the server when asked.
    std::unique_ptr<POPWizard> openOnLastPage(const QString &list, bool deleting = false)
    {
        auto w = open(1);
        fillAccount(*w);
        if (deleting)
            w->chkDeleteMailFromServer = true;
        w->Next();
        chooseList(*w, list);
        w->Next();
        return w;
    }

    // Deleting from the server, list Customers chosen.
    std::unique_ptr<POPWizard> openAtStart() { return openOnLastPage("Customers", true); }

    // The subscription manager over all mail on the server (or the mail
    // whose subject holds a ticked phrase of the Search Files), adding its
    // senders to the list or removing them from it, run and confirmed.
    void runSubscriptionManager(const QList<QByteArray> &mail, const QString &list, int action, int filterMethod = 2)
    {
        scriptLogin(mail);
        for (const QByteArray &letter : mail)
            server.reply(topReply(letter));
        port = server.port();
        auto w = open(2);
        fillAccount(*w);
        w->Next();
        w->optFilterMethod = filterMethod;
        w->Next();
        if (w->miCurrentPage == 3)
            w->Next();    // the ticked phrases
        w->optMethod = 0; // update lists
        w->Next();
        chooseList(*w, list);
        w->optAction = action;
        w->Next();
        ASSERT_EQ(w->miCurrentPage, 6);
        w->Start();
        found = addresses(w->mstrNewListPath);
        if (filterMethod == 2) {
            ASSERT_EQ(found.size(), mail.size()) << w->lstStatus.join('\n').toStdString();
        }
        prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
        EXPECT_TRUE(w->Finish());
        statusReport = w->statusReport;
    }

    // The scripted server holds one bounce, and the wizard has run on it.
    std::unique_ptr<POPWizard> runOnOneBounce()
    {
        scriptLogin({Bounce1});
        server.reply(uidlReply({"u-1"})).reply(topReply(Bounce1)).reply(retrReply(Bounce1));
        port = server.port();
        auto w = openAtStart();
        w->Start();
        return w;
    }

    const QByteArray Bounce1 = fixtureMail("bounce-unknown-user.eml");
    const QByteArray Bounce2 = fixtureMail("bounce-delivery-failure.eml");
    const QByteArray Subscribe = fixtureMail("subscribe.eml");
    const QByteArray Ordinary = fixtureMail("ordinary.eml");

    quint16 port = 0;
    QStringList found; // the addresses of the last run's new list
    QStringList shown, summaries;
    int refreshes = 0;
    StatusTable statusReport;
};

TEST_F(WizardTest, UnknownModeOpensNothing)
{
    prompts.button(vbOK);
    EXPECT_EQ(open(4), nullptr);
    EXPECT_EQ(prompts.messages(), QStringList{"Unknown POP Wizard Format"});
}

TEST_F(WizardTest, PagesOfEachMode)
{
    struct Case
    {
        int mode;
        QList<int> pages;
        QString lastCaption;
    };
    const QList<Case> cases = {
        {1, {1, 5, 6}, "Process Your Undeliverable Mail"},
        {2, {1, 2, 3, 4, 5, 6}, "Process Your Response Mail"},
        {3, {1, 2, 3, 6}, "Process Your POP Mail"},
    };
    home.write("Search Files/Requests.dat", "#TRUE#\r\n\"subscribe\",#TRUE#\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto w = open(c.mode);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->lblCaption, "POP Email Account -- Login Information");
        fillAccount(*w);
        QList<int> seen{w->miCurrentPage};
        while (w->miCurrentPage < 6) {
            if (w->miCurrentPage == 5)
                chooseList(*w, "Customers");
            w->Next();
            seen << w->miCurrentPage;
        }
        EXPECT_EQ(seen, c.pages);
        EXPECT_EQ(w->lblCaption, c.lastCaption);
        EXPECT_EQ(w->lstStatus, QStringList{"Mail Processing Has Not Started"});
        EXPECT_EQ(w->lblStatus2, "Press Start To Continue.");
        EXPECT_FALSE(w->buttons.finish);
        EXPECT_EQ(w->mstrSearchPhrases, c.mode == 1 ? QStringList{} : QStringList{"subscribe"});
    }
}

// Back keeps what was chosen on the page it leaves, whether or not the page
// would pass its check: coming back with Next shows it again.
TEST_F(WizardTest, BackKeepsTheChoicesOfThePageItLeaves)
{
    auto w = open(2);
    fillAccount(*w);
    w->Next();
    w->optFilterMethod = 2; // all mail
    w->Back();
    w->Next();
    EXPECT_EQ(w->optFilterMethod, 2);
    w->Next();
    ASSERT_EQ(w->miCurrentPage, 4);
    w->chkSaveCreatedList = false;
    w->Back();
    w->Next();
    EXPECT_FALSE(w->chkSaveCreatedList);
    w->Next();
    ASSERT_EQ(w->miCurrentPage, 5);
    chooseList(*w, "Prospects");
    w->optAction = 1; // removing
    w->Back();
    ASSERT_EQ(w->miCurrentPage, 4);
    w->optMethod = 1; // a new list only: the lists' page is passed by
    w->Back();
    w->Next();
    EXPECT_EQ(w->optMethod, 1);
    w->Next();
    EXPECT_EQ(w->miCurrentPage, 6);
    w->Back();
    ASSERT_EQ(w->miCurrentPage, 4);
    w->optMethod = 0;
    w->Next();
    ASSERT_EQ(w->miCurrentPage, 5);
    EXPECT_EQ(w->optAction, 1);
    EXPECT_EQ(w->lstApplicableLists, (QList<std::pair<QString, bool>>{{"Customers", false}, {"Prospects", true}}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(WizardTest, PageChecksRefuseMissingValues)
{
    auto w = open(1);
    prompts.button(vbOK).button(vbOK).button(vbOK);
    w->Next();
    w->account.editUserName("tester");
    w->Next();
    w->account.editHost("127.0.0.1");
    w->Next();
    EXPECT_EQ(w->miCurrentPage, 5);
    w->Next();
    EXPECT_EQ(w->miCurrentPage, 5);
    ASSERT_EQ(prompts.messages().size(), 3);
    EXPECT_TRUE(prompts.messages()[0].startsWith("You need to give a user name for your POP account."));
    EXPECT_TRUE(prompts.messages()[1].startsWith("You need to give a POP host name for your POP account."));
    EXPECT_EQ(prompts.messages()[2], "You need to select a list or lists to remove the undeliverable addresses from.");
}

// Returned mail against a real server: the bounced addresses leave the chosen
// list, and exactly the picked messages leave the server, after the list
// changed.
TEST_F(WizardTest, ReturnedMailRunAgainstRealServer)
{
    const auto real = startRealPop3({Ordinary, Bounce1, Subscribe, Bounce2});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;
    port = pop.port();

    auto w = openAtStart();
    ASSERT_EQ(w->miCurrentPage, 6);
    w->Start();
    EXPECT_EQ(w->lstStatus.last(), "Message Processing Has Completed") << w->lstStatus.join("\n").toStdString();
    EXPECT_EQ(w->lblStatus2, "Press Finish to Continue");
    EXPECT_TRUE(w->buttons.finish);
    EXPECT_FALSE(w->buttons.start);
    EXPECT_EQ(addresses(w->mstrNewListPath),
              (QStringList{"john.smith@gone.example.test", "mary.jones@closed.example.test"}));

    // The account page changes after the run; the deletion uses the run's login.
    w->account.editPassword("wrong");
    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    EXPECT_EQ(prompts.asked()[0].text, "frmPOPConfirmation");
    EXPECT_EQ(prompts.asked()[0].title, "Confirm Removal of Undeliverables");
    EXPECT_EQ(prompts.asked()[1].text, "frmStatus");
    EXPECT_TRUE(w->closed);
    EXPECT_TRUE(w->hidden);
    EXPECT_EQ(addresses(ListFolder() + "Customers.mdb"), QStringList{"carl@friends.example.test"});
    EXPECT_EQ(addresses(ListFolder() + "Prospects.mdb"), QStringList{"zoe@far.example.test"});
    EXPECT_EQ(shown, QStringList{w->mstrNewListPath});
    EXPECT_EQ(summaries, QStringList{"Undeliverable Addresses Summary:" + w->mstrNewListPath});
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 2; }, 5000)) << pop.messagesLeft();
}

// A delivery report of one failed recipient, as a relay writes it (its text
// gives the answer and the command it answered) or as the hosted suite
// writes its non-delivery report, returning our mailing's header.
QByteArray deliveryReport(const QString &recipient, const QString &status, const QString &answer,
                          const QString &command, bool hosted)
{
    const QString from = hosted ? "Hosted Mail <MicrosoftExchange5a0e9b41c7d24f3e9a61b0c2d8e7f410@corp.example.test>"
                                : "Mail Delivery System <MAILER-DAEMON@relay.example.test>";
    QString text = "I'm sorry to have to inform you that your message could not\r\nbe delivered to one or more "
                   "recipients.\r\n\r\n<" +
                   recipient + ">: host mx.example.test[192.0.2.5] said: " + answer + " (in reply to " + command +
                   " command)\r\n";
    if (hosted)
        text = "Your message to " + recipient +
               " couldn't be delivered.\r\n\r\nDiagnostic information for administrators:\r\n\r\n" + recipient +
               "\r\nRemote server returned '" + answer + "'\r\n";
    return ("Return-Path: <>\r\nFrom: " + from +
            "\r\nTo: news@ourcompany.test\r\nSubject: Undeliverable: Spring newsletter\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\r\n\r\n"
            "--R\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
            text +
            "\r\n--R\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; relay.example.test\r\n\r\n"
            "Final-Recipient: rfc822; " +
            recipient + "\r\nAction: failed\r\nStatus: " + status + "\r\nDiagnostic-Code: smtp; " + answer +
            "\r\n\r\n--R\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: Our News <news@ourcompany.test>\r\n"
            "To: " +
            recipient + "\r\nSubject: Spring newsletter\r\n\r\n--R--\r\n")
        .toUtf8();
}

// A mail system's notice in its own words: a transcript line for the
// recipient, or a Chinese provider's labels for the recipient and the
// remote server's answer.
QByteArray textNotice(const QString &recipient, const QString &answer, bool chineseLabels)
{
    QString text = "Your message could not be delivered to one or more recipients.\r\n\r\n<" + recipient +
                   ">: host mx.example.test[192.0.2.5] said: " + answer + " (in reply to RCPT TO command)";
    if (chineseLabels)
        text = QString::fromUtf8("\u5F88\u9057\u61BE\uFF0C\u60A8\u53D1\u9001\u7684\u90AE\u4EF6\u672A\u80FD\u6210"
                                 "\u529F\u6295\u9012\u3002\r\n\r\n\u6536\u4EF6\u4EBA\u5730\u5740\uFF1A") +
               recipient + "\r\n" + QString::fromUtf8("\u8FDC\u7A0B\u670D\u52A1\u5668\u8FD4\u56DE\uFF1A") + answer;
    return ("Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@relay.example.test>\r\n"
            "To: news@ourcompany.test\r\nSubject: Undelivered Mail Returned to Sender\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
            text +
            "\r\n\r\n------ This is a copy of the message, including all the headers. ------\r\n\r\n"
            "From: Our News <news@ourcompany.test>\r\nTo: " +
            recipient +
            "\r\nSubject: Spring newsletter\r\n\r\n"
            "Dear reader,\r\n")
        .toUtf8();
}

// Against a real server with a list that holds every address: a refusal of
// our sender, in a relay's report (a 5.1.x Status, or 5.0.0 with the 5.1.x
// in the Diagnostic-Code alone, or given to MAIL FROM) and in the hosted
// suite's report, keeps its live subscriber on the list and the notice on
// the server; a closed, suspended, frozen or gone account, with or without
// an enhanced status, in the languages the rules read, removes its dead one.
TEST_F(WizardTest, SenderRefusalsKeepTheSubscriberAndClosedAccountsRemoveIt)
{
    struct Refusal
    {
        const char *status;
        const char *answer;
        const char *command;
        bool hosted;
    };
    const QList<Refusal> refusals = {
        {"5.1.0", "501 5.1.0 Emetteur invalide. Invalid Sender", "MAIL FROM", false},
        {"5.1.0", "550 5.1.0 Sender rejected: domain has no MX record", "RCPT TO", false},
        {"5.1.3", "553 5.1.3 Sender address syntax error", "RCPT TO", false},
        {"5.1.0", "554 5.1.0 Sender address rejected: Access denied", "RCPT TO", false},
        {"5.1.1", "550 5.1.1 Sender address rejected: unverified address", "RCPT TO", false},
        {"5.1.2", "550 5.1.2 Sender domain not found", "RCPT TO", false},
        {"5.1.0", "550 5.1.0 Address rejected.", "MAIL FROM", false},
        {"5.0.0", "550 5.1.0 Address rejected.", "MAIL FROM", false},
        {"5.0.0", "550 5.1.0 Sender rejected: domain has no MX record", "RCPT TO", false},
        {"5.1.0", "550 5.1.0 Sender denied", "", true},
        {"5.0.0", "550 5.1.0 Sender denied", "", true},
    };
    const QStringList closed = {
        "550 User suspended: <%1>",
        "550 User no longer exists",
        "550 Mailbox is frozen",
        "550 Account suspended",
        "550 Account disabled",
        "550 Mailbox closed",
        "550 Benutzer gesperrt",
        "550 Cuenta suspendida",
        QString::fromUtf8("550 \u7528\u6237\u5DF2\u51BB\u7ED3"),
        QString::fromUtf8("550 \u5E10\u6237\u5DF2\u505C\u7528"),
        QString::fromUtf8("550 \u30A2\u30AB\u30A6\u30F3\u30C8\u306F\u505C\u6B62\u3055\u308C\u3066\u3044\u307E\u3059"),
        QString::fromUtf8("550 \u0423\u0447\u0435\u0442\u043D\u0430\u044F \u0437\u0430\u043F\u0438\u0441\u044C "
                          "\u0437\u0430\u0431\u043B\u043E\u043A\u0438\u0440\u043E\u0432\u0430\u043D\u0430"),
    };
    QVector<MailingFixture::ListRow> rows = {{{"EAddress", "keep@example.test"}}};
    QStringList live{"keep@example.test"};
    QList<QByteArray> mails;
    for (qsizetype n = 0; n < refusals.size(); ++n) {
        const QString address = QString("live%1@example.test").arg(n);
        const Refusal &r = refusals[n];
        mails << deliveryReport(address, r.status, r.answer, r.command, r.hosted);
        rows.append({{"EAddress", address}});
        live << address;
    }
    for (qsizetype n = 0; n < closed.size(); ++n) {
        const QString address = QString("closed%1@example.test").arg(n);
        mails << textNotice(address, QString(closed[n]).replace("%1", address), n == 0);
        rows.append({{"EAddress", address}});
    }
    MailingFixture::addList("Subscribers", "Subscribers.mdb", rows);
    const auto real = startRealPop3(mails);
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;
    port = pop.port();

    auto w = openOnLastPage("Subscribers", true);
    w->Start();
    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    QStringList kept = addresses(ListFolder() + "Subscribers.mdb");
    kept.sort();
    live.sort();
    EXPECT_EQ(kept.join(" ").toStdString(), live.join(" ").toStdString());
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == refusals.size(); }, 5000)) << pop.messagesLeft();
    QList<int> refusalNotices;
    for (int n = 1; n <= refusals.size(); ++n)
        refusalNotices << n;
    EXPECT_EQ(pop.addedMessagesLeft(), refusalNotices);
}

// The bounce quotes the original header with Reply-To and In-Reply-To before
// To: only the failed recipient leaves the list.
TEST_F(WizardTest, ReturnedMailRemovesTheFailedRecipientNotTheReplyAddress)
{
    MailingFixture::addList("Readers", "Readers.mdb",
                            {{{"EAddress", "keep@example.com"}}, {{"EAddress", "victim9@example.com"}}});
    const QByteArray bounce = fixtureMail("bounce-reply-to.eml");
    scriptLogin({bounce});
    server.reply(topReply(bounce)).reply(retrReply(bounce));
    port = server.port();
    auto w = openOnLastPage("Readers");
    w->Start();
    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    EXPECT_EQ(addresses(ListFolder() + "Readers.mdb"), QStringList{"keep@example.com"});
}

// The list keeps each mailbox in its own form: the domain in Unicode or in
// its ASCII form, in angle brackets, in another letter case. Each row the
// bounce names leaves, whichever form either side holds; a found address no
// row matched is counted in the status and marked in the found list.
TEST_F(WizardTest, RemovalFindsTheListsOwnFormOfEachMailbox)
{
    MailingFixture::addList("Forms", "Forms.mdb",
                            {{{"EAddress", QStringLiteral("jörg@bücher.example")}},
                             {{"EAddress", "<angle@example.com>"}},
                             {{"EAddress", QStringLiteral("änne@example.com")}},
                             {{"EAddress", QStringLiteral("müller@xn--bcher-kva.example")}},
                             {{"EAddress", "Mixed.Case@Example.COM"}},
                             {{"EAddress", "keep@example.com"}}});
    const QByteArray bounce = QStringLiteral("Return-Path: <>\r\n"
                                             "From: Mail Delivery System <MAILER-DAEMON@relay.example.test>\r\n"
                                             "To: news@ourcompany.test\r\n"
                                             "Subject: Mail delivery failed: returning message to sender\r\n"
                                             "X-Failed-Recipients: jörg@xn--bcher-kva.example, angle@example.com,\r\n"
                                             " ÄNNE@example.com, müller@bücher.example, mixed.case@example.com,\r\n"
                                             " nobody@example.com\r\n"
                                             "\r\n"
                                             "A message could not be delivered.\r\n")
                                  .toUtf8();
    scriptLogin({bounce});
    server.reply(topReply(bounce)).reply(retrReply(bounce));
    port = server.port();
    auto w = openOnLastPage("Forms");
    w->Start();
    ASSERT_EQ(addresses(w->mstrNewListPath).size(), 6) << addresses(w->mstrNewListPath).join(' ').toStdString();
    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    EXPECT_EQ(addresses(ListFolder() + "Forms.mdb"), QStringList{"keep@example.com"});
    EXPECT_EQ(StatusLines(w->statusReport), (StatusTable{{"Forms", "5"}, {"Found on none of these lists", "1"}}));
    Database found = Database::open(w->mstrNewListPath);
    EXPECT_EQ(found
                  .scalar("SELECT group_concat(EAddress) FROM AddressList WHERE Keyword1 = "
                          "'On none of the chosen lists'")
                  .toString(),
              "nobody@example.com");
}

// A list an earlier version filled holds the forms of a few mailboxes as
// they came (blanks, a tab, a no-break space, angle brackets, letter case
// of any script, a decomposed letter, the domain's two forms). The
// subscription manager adds a sender only when the list lacks the mailbox
// in every form.
TEST_F(WizardTest, TheSubscriptionManagerAddsOnlyTheMailboxesAListLacksInEveryForm)
{
    QVector<MailingFixture::ListRow> rows;
    for (const QString &form : writtenMailboxForms())
        rows.append({{"EAddress", form}});
    MailingFixture::addList("Readers", "Readers.mdb", rows);
    QList<QByteArray> mail;
    for (const QString &sender : storedMailboxes() + QStringList{"new@example.com"})
        mail
            << ("From: " + sender + "\r\nTo: news@shop.example.test\r\nSubject: Subscribe\r\n\r\nAdd me.\r\n").toUtf8();
    ASSERT_NO_FATAL_FAILURE(runSubscriptionManager(mail, "Readers", 0)); // add
    QStringList listed = addresses(ListFolder() + "Readers.mdb");
    QStringList expected = writtenMailboxForms() + QStringList{"new@example.com"};
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(StatusLines(statusReport), (StatusTable{{"Readers", "1"}}));
}

namespace {

// A list "Readers" of the senders of these letters (sender, subject), and
// the letters as they reach our mailbox.
QList<QByteArray> readersWhoWrote(const QList<std::pair<QString, QString>> &letters)
{
    QVector<MailingFixture::ListRow> rows;
    QList<QByteArray> mail;
    for (const auto &[sender, subject] : letters) {
        rows.append({{"EAddress", sender}});
        mail << ("From: " + sender + "\r\nTo: news@shop.example.test\r\nSubject: " + subject + "\r\n\r\nThanks.\r\n")
                    .toUtf8();
    }
    MailingFixture::addList("Readers", "Readers.mdb", rows);
    return mail;
}

} // namespace

// Members ask to leave with a phrase beside punctuation, in a mailbox read
// over POP3: each asker leaves the list; a member whose subject only holds a
// longer word that contains a phrase stays.
TEST_F(WizardTest, TheSubscriptionManagerRemovesWhoAskedBesidePunctuation)
{
    home.write("Search Files/Requests.dat", QStringLiteral("#TRUE#\r\n\"unsubscribe\",#TRUE#\r\n\"Bitte abmelden\","
                                                           "#TRUE#\r\n\"отписаться\",#TRUE#\r\n")
                                                .toUtf8());
    const QList<std::pair<QString, QString>> letters = {
        {"ann@readers.example.test", "Unsubscribe!"},
        {"bert@readers.example.test", "Bitte abmelden!"},
        {"cleo@readers.example.test", "(unsubscribe)"},
        {"dmitri@readers.example.test",
         "=?UTF-8?B?" + QString::fromLatin1(QStringLiteral("«Отписаться»").toUtf8().toBase64()) + "?="},
        {"emma@readers.example.test", "unsubscribe."},
        {"fritz@readers.example.test", "Re: unsubscribed yesterday"},
        {"gina@readers.example.test", "Bitte abmeldenx"},
        {"hugo@readers.example.test", "Spring offers"},
    };
    const QList<QByteArray> mail = readersWhoWrote(letters);
    ASSERT_NO_FATAL_FAILURE(runSubscriptionManager(mail, "Readers", 1, 1)); // remove the mail picked by phrase
    EXPECT_EQ(found, (QStringList{"ann@readers.example.test", "bert@readers.example.test", "cleo@readers.example.test",
                                  "dmitri@readers.example.test", "emma@readers.example.test"}));
    EXPECT_EQ(addresses(ListFolder() + "Readers.mdb"),
              (QStringList{"fritz@readers.example.test", "gina@readers.example.test", "hugo@readers.example.test"}));
    EXPECT_EQ(StatusLines(statusReport), (StatusTable{{"Readers", "5"}, {"Found on none of these lists", "0"}}));
}

// Members ask to leave in Chinese, Japanese and Thai, which put no blank
// between words, in the character sets their mail comes in: each asker
// leaves the list; a member whose subject holds a phrase's letters inside
// other words stays.
TEST_F(WizardTest, TheSubscriptionManagerRemovesWhoAskedInAScriptWithoutBlanks)
{
    home.write("Search Files/Requests.dat", QStringLiteral("#TRUE#\r\n\"退订\",#TRUE#\r\n\"配信停止\",#TRUE#\r\n"
                                                           "\"ストップ\",#TRUE#\r\n\"ยกเลิก\",#TRUE#\r\n")
                                                .toUtf8());
    const auto encoded = [](const char *charset, const QString &text) {
        QStringEncoder encoder(charset);
        EXPECT_TRUE(encoder.isValid()) << charset;
        return QStringLiteral("=?%1?B?%2?=").arg(charset, QString::fromLatin1(QByteArray(encoder(text)).toBase64()));
    };
    const QList<std::pair<QString, QString>> letters = {
        {"fang@readers.example.test", encoded("GB2312", "请退订")},
        {"gang@readers.example.test", encoded("UTF-8", "我要退订")},
        {"hui@readers.example.test", encoded("GBK", "退订邮件")},
        {"jing@readers.example.test", "请退订，谢谢"},
        {"kenji@readers.example.test", encoded("ISO-2022-JP", "配信停止をお願いします")},
        {"mai@readers.example.test", encoded("ISO-2022-JP", "メルマガ") + " " + encoded("ISO-2022-JP", "配信停止希望")},
        {"somchai@readers.example.test", encoded("TIS-620", "ขอยกเลิก")},
        {"lin@readers.example.test", encoded("GB2312", "退订单已发货")},
        {"naoki@readers.example.test", encoded("ISO-2022-JP", "ノンストップ便のご案内")},
        {"pim@readers.example.test", encoded("UTF-8", "ขอบคุณครับ")},
    };
    const QList<QByteArray> mail = readersWhoWrote(letters);
    ASSERT_NO_FATAL_FAILURE(runSubscriptionManager(mail, "Readers", 1, 1)); // remove the mail picked by phrase
    EXPECT_EQ(found, (QStringList{"fang@readers.example.test", "gang@readers.example.test", "hui@readers.example.test",
                                  "jing@readers.example.test", "kenji@readers.example.test", "mai@readers.example.test",
                                  "somchai@readers.example.test"}));
    EXPECT_EQ(addresses(ListFolder() + "Readers.mdb"),
              (QStringList{"lin@readers.example.test", "naoki@readers.example.test", "pim@readers.example.test"}));
    EXPECT_EQ(StatusLines(statusReport), (StatusTable{{"Readers", "7"}, {"Found on none of these lists", "0"}}));
}

// Members ask to leave from clients and forwarding services that show
// another address in the display name: the subscription manager removing
// senders removes each asker's own mailbox and never the one shown.
TEST_F(WizardTest, TheSubscriptionManagerRemovesTheAskerNotTheAddressOfTheirName)
{
    QVector<MailingFixture::ListRow> rows;
    QList<QByteArray> mail;
    QStringList shownOnly;
    for (const NamedSender &sender : sendersWithAddressesInTheirNames()) {
        rows.append({{"EAddress", sender.address}});
        rows.append({{"EAddress", sender.shown}});
        shownOnly << sender.shown;
        mail << namedSenderLetter(sender, "Remove me");
    }
    MailingFixture::addList("Members", "Members.mdb", rows);
    ASSERT_NO_FATAL_FAILURE(runSubscriptionManager(mail, "Members", 1)); // remove
    QStringList left = addresses(ListFolder() + "Members.mdb");
    left.sort(Qt::CaseInsensitive);
    shownOnly.sort(Qt::CaseInsensitive);
    EXPECT_EQ(left, shownOnly);
}

// A quoted local part is a mailbox of its own: the bounce's quoted
// addresses reach the found list whole, and each takes the row of its own
// mailbox ("q.dot" is q.dot), never a row that only looks alike.
TEST_F(WizardTest, RemovalKeepsQuotedLocalPartsWhole)
{
    MailingFixture::addList("Quoted", "Quoted.mdb",
                            {{{"EAddress", "\"john doe\"@example.com"}},
                             {{"EAddress", "q.dot@example.com"}},
                             {{"EAddress", "john.doe@example.com"}},
                             {{"EAddress", "johndoe@example.com"}}});
    const QByteArray bounce = "Return-Path: <>\r\n"
                              "From: Mail Delivery System <MAILER-DAEMON@relay.example.test>\r\n"
                              "To: news@ourcompany.test\r\n"
                              "Subject: Mail delivery failed: returning message to sender\r\n"
                              "X-Failed-Recipients: \"John Doe\"@example.com, \"q.dot\"@example.com\r\n"
                              "\r\n"
                              "A message could not be delivered.\r\n";
    scriptLogin({bounce});
    server.reply(topReply(bounce)).reply(retrReply(bounce));
    port = server.port();
    auto w = openOnLastPage("Quoted");
    w->Start();
    EXPECT_EQ(addresses(w->mstrNewListPath), (QStringList{"\"John Doe\"@example.com", "\"q.dot\"@example.com"}));
    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    EXPECT_EQ(addresses(ListFolder() + "Quoted.mdb"), (QStringList{"john.doe@example.com", "johndoe@example.com"}));
    EXPECT_EQ(StatusLines(w->statusReport), (StatusTable{{"Quoted", "2"}, {"Found on none of these lists", "0"}}));
}

// The server falls silent at the second of three messages: the run ends on
// a line of its own that says it did not finish, and what it found before
// can still be applied.
TEST_F(WizardTest, RunThatTimesOutEndsOnItsOwnLineAndKeepsWhatItFound)
{
    scriptLogin({Bounce1, Bounce2, Bounce1});
    server.reply(topReply(Bounce1)).reply(retrReply(Bounce1)).silent();
    port = server.port();
    auto w = openOnLastPage("Customers");
    prompts.button(vbOK);
    w->Start();
    EXPECT_EQ(prompts.messages(), QStringList{"Connection to host '127.0.0.1' was lost."});
    EXPECT_TRUE(w->lstStatus.contains("The connection has timed out."));
    EXPECT_TRUE(w->lstStatus.contains("The server stopped sending message 2 of 3."));
    EXPECT_TRUE(w->lstStatus.contains("Processing Ended Early. 1 Addresses Found."));
    EXPECT_EQ(w->lstStatus.last(), "Message Processing Has Timed Out") << w->lstStatus.join("\n").toStdString();
    for (const QString &line : w->lstStatus)
        EXPECT_FALSE(line.contains("Completed")) << line.toStdString();
    EXPECT_TRUE(w->buttons.finish);
    EXPECT_EQ(addresses(w->mstrNewListPath), QStringList{"john.smith@gone.example.test"});

    prompts.button(vbOK).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(w->Finish());
    EXPECT_EQ(addresses(ListFolder() + "Customers.mdb"),
              (QStringList{"carl@friends.example.test", "mary.jones@closed.example.test"}));
}

TEST_F(WizardTest, DecliningTheConfirmationChangesNothing)
{
    auto w = runOnOneBounce();
    ASSERT_FALSE(w->mstrNewListPath.isEmpty());
    prompts.button(vbCancel);
    EXPECT_FALSE(w->Finish());
    EXPECT_TRUE(w->closed);
    EXPECT_EQ(addresses(ListFolder() + "Customers.mdb").size(), 3);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(server.connectionCount(), 1); // no second login to delete
}

// A fault while the lists change is shown, and no mail is deleted then.
TEST_F(WizardTest, ListFaultIsShownAndKeepsTheMail)
{
    auto w = runOnOneBounce();
    QFile::remove(ListFolder() + "Customers.mdb");
    {
        QFile broken(ListFolder() + "Customers.mdb");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a database");
    }
    prompts.button(vbOK).button(vbOK);
    EXPECT_TRUE(w->Finish());
    EXPECT_TRUE(prompts.messages().last().startsWith("The lists could not be changed; no mail was deleted"));
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(WizardTest, RunWithoutAddressesCanBeRepeatedAndFinishAsksNothing)
{
    scriptLogin({Ordinary});
    server.reply(topReply(Ordinary));
    port = server.port();
    auto w = open(3);
    fillAccount(*w);
    w->Next();
    w->optFilterMethod = 0; // hidden in mode 3; the test picks the built-in rules directly
    w->Next();
    ASSERT_EQ(w->miCurrentPage, 6);
    w->Start();
    EXPECT_EQ(w->lstStatus.last(), "Message Processing Found Nothing");
    EXPECT_EQ(w->lblStatus2, "Press Finish to Exit");
    EXPECT_TRUE(w->buttons.start);
    EXPECT_FALSE(w->Finish());
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(WizardTest, FailedLoginLetsTheUserTryAgain)
{
    server.reply("+OK").reply("+OK").reply("-ERR wrong");
    port = server.port();
    auto w = open(3);
    fillAccount(*w, "bad");
    w->Next();
    w->optFilterMethod = 2;
    w->Next();
    w->Start();
    EXPECT_TRUE(w->lstStatus.contains("Password or Username failed, check both."));
    EXPECT_TRUE(w->buttons.start);
    EXPECT_TRUE(w->buttons.back);
    EXPECT_FALSE(w->buttons.finish);
    EXPECT_FALSE(w->buttons.stop);
}

// A new account whose password is not to be remembered keeps the typed
// password for this run: the login sends it, the database never holds it.
TEST_F(WizardTest, AddedAccountLogsInWithTheTypedPasswordWithoutStoringIt)
{
    scriptLogin({Ordinary});
    server.reply(topReply(Ordinary));
    port = server.port();
    auto w = open(3);
    fillAccount(*w);
    prompts.text("Work");
    w->account.clickAdd();
    EXPECT_EQ(w->account.selectedText(), "Work");
    EXPECT_EQ(w->account.password, "s3cret");
    EXPECT_FALSE(w->account.rememberPassword);
    EXPECT_EQ(Pop3AccountStore().find("Work")->Password, EncodePOPPassword("").value());
    w->Next();
    w->optFilterMethod = 2;
    w->Next();
    ASSERT_EQ(w->miCurrentPage, 6);
    w->Start();
    ASSERT_GE(server.received().size(), 2);
    EXPECT_EQ(server.received()[1], "PASS s3cret");
    EXPECT_EQ(Pop3AccountStore().find("Work")->Password, EncodePOPPassword("").value());
}

// A temp folder that cannot be written ends the run with a message, at
// Start or when the new list is made, and the wizard stays: the status lines
// are kept, no mail is marked for a deletion, Start can be pressed again.
TEST_F(WizardTest, ATempFolderThatCannotBeWrittenIsToldAndTheWizardStays)
{
    for (const QString moment : {"Creating List...", "Connecting to MailBox..."}) {
        SCOPED_TRACE(moment.toStdString());
        ScriptedServer pop;
        pop.reply("+OK POP3 ready").reply("+OK user").reply("+OK logged in");
        pop.reply("+OK 1 " + QString::number(Bounce1.size()))
            .reply("+OK 1 messages\r\n1 " + QString::number(Bounce1.size()) + "\r\n.");
        pop.reply(uidlReply({"u-1"})).reply(topReply(Bounce1)).reply(retrReply(Bounce1));
        port = pop.port();
        auto w = openAtStart();
        // A file takes the temp folder's place: no list file can be made in
        // it, whoever runs the test.
        const QString temp = home.file("temp");
        w->changed = [&] {
            if (!w->lstStatus.isEmpty() && w->lstStatus.last() == moment && QFileInfo(temp).isDir()) {
                ASSERT_TRUE(QDir().rename(temp, temp + "-" + QString::number(moment.size())));
                home.write("temp", "not a folder");
            }
        };
        const qsizetype told = prompts.messages().size();
        prompts.button(vbOK);
        w->Start();
        ASSERT_EQ(prompts.messages().size(), told + 1);
        EXPECT_TRUE(prompts.messages().last().startsWith("The mail could not be processed.\n"));
        EXPECT_TRUE(w->lstStatus.contains(moment));
        EXPECT_EQ(w->lstStatus.last(), "Message Processing Has Failed");
        EXPECT_TRUE(w->mstrNewListPath.isEmpty());
        EXPECT_TRUE(w->buttons.start);
        EXPECT_TRUE(w->buttons.exit);
        EXPECT_FALSE(w->Finish());
        EXPECT_EQ(pop.connectionCount(), 1); // no login to delete anything
        EXPECT_EQ(addresses(ListFolder() + "Customers.mdb").size(), 3);
        w.reset();
        QFile::remove(temp);
        QDir().mkpath(temp);
    }
}

TEST_F(WizardTest, ExitAsksInTheModesWords)
{
    auto w = open(2);
    prompts.button(vbNo).button(vbYes);
    w->Exit();
    EXPECT_FALSE(w->closed);
    EXPECT_FALSE(w->exited);
    w->Exit();
    EXPECT_TRUE(w->closed);
    EXPECT_EQ(prompts.messages()[0], "Are you sure you wish to exit?  Any changes you made in the wizard will be "
                                     "lost\nUse the finish button to save modifications.");
    EXPECT_EQ(prompts.asked()[0].title, "Subscription Manager");
}

TEST_F(WizardTest, LeavingAChangedStoredAccountOffersToSave)
{
    Pop3AccountStore().add({"Work", "ann", EncodePOPPassword("").value(), "pop.old.example"});
    auto w = open(3);
    w->account.selectItem(1);
    w->account.editHost("127.0.0.1");
    prompts.button(vbYes);
    w->Next();
    EXPECT_EQ(prompts.asked()[0].title, "Save Changes");
    EXPECT_EQ(Pop3AccountStore().find("Work")->ServerName, "127.0.0.1");
    EXPECT_EQ(w->mstrHostName, "127.0.0.1");
}

} // namespace
