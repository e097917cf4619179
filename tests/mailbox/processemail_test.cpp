#include "mailbox/processemail.h"

#include "mailbox/returnedmail.h"
#include "mailboxfixture.h"
#include "support/mailingfixture.h"
#include "support/mailservers.h"

#include "platform/timescale.h"
#include "socket/clssocket.h"

#include "common/mailheaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

class ProcessorTest : public MailboxTest
{
  protected:
    ProcessorTest()
    {
        gbStopPOPProcessing = false;
        renew();
    }

    // The socket library holds one conversation per process: a processor
    // is released before the next is made.
    ProcessEMail &renew()
    {
        processor.reset();
        processor = std::make_unique<ProcessEMail>();
        QObject::connect(processor.get(), &ProcessEMail::showCurrentOperation,
                         [this](const QString &t) { operations << t; });
        QObject::connect(processor.get(), &ProcessEMail::connectionNotEstablished, [this] { ++refusals; });
        return *processor;
    }

    bool login(quint16 port = 0, const QString &user = "tester")
    {
        return processor->connectToMailBox("127.0.0.1", user, "s3cret", port ? port : server.port(), true);
    }

    // The returned mail that a first conversation with the real server picks:
    // the rows of the bounced addresses.
    QStringList returnedMailRun(DovecotPop3 &pop, DeleteMessageList &picked, const QString &user = "tester")
    {
        EXPECT_TRUE(login(pop.port(), user)) << pop.log().toStdString();
        processor->setSearchVariables(true, false, QStringList{""});
        return listRows(processor->processMailBox(true, picked, true));
    }

    // The picked messages deleted by a new conversation, as the wizard does
    // after its run: how many went.
    int deleteInNewConversation(quint16 port, DeleteMessageList &picked, const QString &user = "tester")
    {
        renew();
        EXPECT_TRUE(login(port, user));
        return processor->KillMail(picked);
    }

    // Every message left, read by a new conversation as the subscription
    // manager reads them.
    QStringList subscribersLeft(quint16 port)
    {
        renew();
        EXPECT_TRUE(login(port));
        processor->setSearchVariables(false, true, std::nullopt);
        DeleteMessageList picked;
        return listRows(processor->processMailBox(false, picked, false));
    }

    // The senders of the mailbox's ordinary letter and subscription request.
    const QStringList NotBounced{"ann.reader@home.example.test|Ann|Reader", "carl@friends.example.test|Carl|Ford"};

    const QByteArray Bounce1 = fixtureMail("bounce-unknown-user.eml");
    const QByteArray Bounce2 = fixtureMail("bounce-delivery-failure.eml");
    const QByteArray Subscribe = fixtureMail("subscribe.eml");
    const QByteArray Unsubscribe = fixtureMail("unsubscribe-colon.eml");
    const QByteArray Ordinary = fixtureMail("ordinary.eml");
    // An ordinary letter that carries the first bounce's Message-ID.
    const QByteArray SameIdLetter =
        QByteArray(Ordinary).replace("<plain-1@friends.example.test>", "<bounce-1@mx.example.test>");

    // A picked message as the run records it, found again by its header.
    static MarkedMessage pickedByHeader(qint32 number, const QByteArray &mail)
    {
        return {number, QString(), QString::fromLatin1(mail.left(mail.indexOf("\r\n\r\n"))) + "\r\n\r\n.\r\n"};
    }

    // The program's own addresses: the sender address of the settings, and
    // the From and Errors-To of a set of delivery options.
    void setOwnAddresses()
    {
        home.write("Plenvox.ini", "[ApplicationDefaults]\r\nSendersEmailAddress=news@ourcompany.test\r\n");
        MailingFixture::addProfile("Spring",
                                   {{"From", "offers@ourcompany.test"}, {"ErrorsTo", "bounces@ourcompany.test"}});
    }

    std::unique_ptr<ProcessEMail> processor;
    QStringList operations;
    int refusals = 0;
    DeleteMessageList marked;
};

TEST(SubjectRules, BuiltInRulesAndPhrases)
{
    struct Case
    {
        QString subject;
        bool builtIn;
        std::optional<QStringList> phrases;
        bool picked;
    };
    const QStringList remove = {"remove"};
    const QList<Case> cases = {
        {"Undeliverable Mail", true, {}, true},
        {"Mail delivery", true, {}, false}, // rule 1 also needs a failure word
        {"Delivery Status Notification (Failure)", true, {}, true},
        {"Message not delivered", true, {}, true},
        {"Warning: could not send message for past 4 hours, User Unknown", true, {}, true},
        {"Unzustellbar: Spring newsletter", true, {}, true},
        {"Non remis : Spring newsletter", true, {}, true},
        {"Non recapitabile: Spring newsletter", true, {}, true},
        {"No se puede entregar: Spring newsletter", true, {}, true},
        {"Onbestelbaar: Spring newsletter", true, {}, true},
        {"Niedostarczalne: Spring newsletter", true, {}, true},
        {"Lunch on Friday?", true, {}, false},
        {"", true, {}, false},
        {"please REMOVE me", false, remove, true},
        {"remove", false, remove, true},
        {"remove: newsletter", false, remove, true},          // punctuation ends a word too
        {"removed once, now remove me", false, remove, true}, // every occurrence counts
        {"please remove me", false, std::nullopt, false},
        {"please remove me", false, QStringList{"subscribe", "remove"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        EXPECT_EQ(ProcessEMail::IsBounceSubject(c.subject, c.builtIn, c.phrases), c.picked);
    }
}

// A request to leave is a phrase standing as a word: whatever stands on
// either side of it, a blank, punctuation of any script, a symbol or the
// subject's start or end, in any letter case; a word that merely holds it
// is no request.
TEST(SubjectRules, APhraseIsAWordWhateverPunctuationStandsBesideIt)
{
    const QStringList phrases = {"unsubscribe", "Bitte abmelden", "Abmelden", "отписаться", "退订", "kündigen"};
    const QList<std::pair<QString, QString>> sides = {
        {"", ""},
        {"", "!"},
        {"", "."},
        {"", ": Newsletter"},
        {"(", ")"},
        {"\"", "\""},
        {"'", "'"},
        {"\u201E", "\u201C"},
        {"\u00AB", "\u00BB"},
        {"[", "]"},
        {"Re: ", "?"},
        {"\u00BF", "?"},
        {"-", "-"},
        {"/", ";"},
        {"\t", "\t"},
        {"\u00A0", "\u00A0"},
        {"\u3000", "\u3000"},
        {"\u300C", "\u300D"},
        {"\u3010", "\u3011"},
        {"", "\u3002"},
        {"", "\uFF01"},
        {"", "\uFF1A"},
        {"\u3001", "\uFF0C"},
        {"*", "*"},
        {"\U0001F600", "\U0001F44B"},
        {"Newsletter \u2014 ", " \u2026"},
    };
    for (const QString &phrase : phrases)
        for (const auto &[before, after] : sides)
            for (const QString &written : {phrase, phrase.toUpper()}) {
                const QString subject = before + written + after;
                SCOPED_TRACE(subject.toStdString());
                EXPECT_TRUE(ProcessEMail::IsBounceSubject(subject, false, QStringList{phrase}));
                EXPECT_TRUE(ProcessEMail::IsBounceSubject("Spring offers, " + subject, false, phrases));
            }

    struct Case
    {
        QString subject;
        QString phrase;
        bool picked;
    };
    const QList<Case> cases = {
        {"Bitte abmelden!", "Bitte abmelden", true},
        {"Unsubscribe!", "unsubscribe", true},
        {"unsubscribe.", "unsubscribe", true},
        {"(unsubscribe)", "unsubscribe", true},
        {"Abmelden: Newsletter", "abmelden", true},
        {"Unsubscribed? Then unsubscribe me.", "unsubscribe", true}, // the second one stands alone
        {"remove remove-me", "remove-me", true},
        {"Ku\u0308ndigen!", "kündigen", true}, // a letter written as two code points
        {"  unsubscribe  ", " unsubscribe ", true},
        {"unsubscribed", "unsubscribe", false},
        {"Unsubscribes pending", "unsubscribe", false},
        {"resubscribe", "subscribe", false},
        {"Newsletter subscribers!", "subscribe", false},
        {"unsubscribe2", "unsubscribe", false},
        {"unsubscribe\u0301", "unsubscribe", false},     // a mark belongs to the word
        {"\U0001D400unsubscribe", "unsubscribe", false}, // a letter outside the first plane
        {"Abmeldung erhalten", "abmelden", false},
        {"Neuabmelden", "abmelden", false},
        {"отписаться", "отписать", false},
        {"Переотписаться!", "отписаться", false},
        {"Spring offers", "", false},
        {"Spring offers", "   ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.subject + " / " + c.phrase).toStdString());
        EXPECT_EQ(ProcessEMail::IsBounceSubject(c.subject, false, QStringList{c.phrase}), c.picked);
    }
}

// Chinese, Japanese, Thai and their like put no blank between words: there
// a phrase is a word where ICU's word rules break the subject before and
// after it, whatever they break inside it (配信停止 reads 配信|停止). A
// phrase that starts or ends inside one of ICU's words is no request, and
// beside letters of scripts written with blanks the rule of blanks holds.
TEST(SubjectRules, InScriptsWithoutBlanksAPhraseIsAWordWhereICUBreaksTheSubject)
{
    struct Case
    {
        QString subject;
        QString phrase;
        bool picked;
    };
    const QList<Case> cases = {
        {"请退订", "退订", true},
        {"我要退订", "退订", true},
        {"退订邮件", "退订", true},
        {"请退订，谢谢", "退订", true},
        {"如何退订邮件？", "退订", true},
        {"請退訂", "退訂", true},
        {"请取消订阅", "取消订阅", true},
        {"退订单已发货", "退订", false}, // 退|订单: a refund order
        {"配信停止をお願いします", "配信停止", true},
        {"メルマガ配信停止希望", "配信停止", true},
        {"ﾒﾙﾏｶﾞ配信停止", "配信停止", true},
        {"購読解除をお願いします", "購読解除", true},
        {"ノンストップ", "ストップ", false}, // a run of katakana is one word
        {"メルマガ配信停止希望", "マガ配信停止", false},
        {"ขอยกเลิก", "ยกเลิก", true},
        {"กรุณายกเลิกการสมัครสมาชิก", "ยกเลิก", true},
        {"ขอยกเลิกค่ะ", "ขอยกเลิก", true},
        {"ขอยกเลิก", "เลิก", false}, // ยกเลิก is one word
        {"ขอบคุณ", "ขอ", false},    // ขอบคุณ, "thank you", is one word
        {"ຂໍຍົກເລີກ", "ຍົກເລີກ", true},
        {"စာရင်းပယ်ဖျက်ပါ", "ပယ်ဖျက်", true},
        {"请unsubscribe", "unsubscribe", true},
        {"unsubscribe退订", "unsubscribe", true},
        {"unsubscribed退订", "unsubscribe", false},
        {"退订resubscribe", "subscribe", false},
        {"退订unsubscribed", "退订", true},
        {"退订\u0301", "退订", false}, // a mark belongs to the word
        {"退订单退订", "退订", true},  // every occurrence counts
        // Kana with their voicing marks written apart: the subject is broken
        // as it is matched, composed.
        {"メールマカ\u3099シ\u3099ン配信停止", "配信停止", true},
        // Code points outside the first plane before the phrase.
        {"\U0001F600请退订", "退订", true},
        {"\U0001F600退订单", "退订", false},
        {"\U00020BB7请退订", "退订", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.subject + " / " + c.phrase).toStdString());
        EXPECT_EQ(ProcessEMail::IsBounceSubject(c.subject, false, QStringList{c.phrase}), c.picked);
        EXPECT_EQ(ProcessEMail::IsBounceSubject(c.subject, false, QStringList{"unsubscribe me", c.phrase}), c.picked);
    }
}

TEST(SubjectRules, HeaderFieldIsFoundAtALineStart)
{
    struct Case
    {
        QString field, text, value;
    };
    const QList<Case> cases = {
        {"Subject", "+OK\r\nSubject: hello\r\nTo: t@x.test\r\n", "hello"},
        {"To", "+OK\r\nReply-To: r@x.test\r\nIn-Reply-To: <1@x.test>\r\nTo: t@x.test\r\n", "t@x.test"},
        {"To", "+OK\r\nReply-To: r@x.test\r\n", ""},
        {"From", "+OK\r\nResent-From: a@x.test\r\nfrom: b@x.test\r\n", "b@x.test"},
        {"To", "To: first@x.test\r\nTo: second@x.test\r\n", "first@x.test"},
        {"To", "\nTo: body@x.test\r\n", "body@x.test"}, // the body's first line
        {"From", "+OK\r\nSubject: x\r\n", ""},
        {"Subject", "Subject: no line end", "no line end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(headerField(c.text, c.field).value_or(QString()), c.value);
    }
}

// Looking for returned mail, these are never taken, whatever the subject.
TEST(ReturnedMail, RepliesAndAutomaticAnswers)
{
    struct Case
    {
        QString header;
        bool replyOrAutomatic;
    };
    const QList<Case> cases = {
        {"Subject: Undeliverable mail returned\r\n", false},
        {"Subject: Re: your mail about the return\r\n", true},
        {"Subject: RE:mail returned\r\n", true},
        {"Subject: AW: Mail returned\r\n", true},
        {"Subject: sv: Mail returned\r\n", true},
        {"Subject: Antw: Mail returned\r\n", true},
        {"Subject: Automatic reply: back on Monday\r\n", true},
        {"Subject: Auto: Mail returned\r\n", true},
        {"Subject: OUT OF OFFICE: mail returned\r\n", true},
        {"Subject: =?UTF-8?Q?Out_of_Office?= until May\r\n", true},
        {"Subject: Returned mail: Re: offers\r\n", false},
        {"Auto-Submitted: auto-replied\r\nSubject: Mail returned\r\n", true},
        {"auto-submitted: Auto-Generated (vacation)\r\nSubject: x\r\n", true},
        {"Auto-Submitted: no\r\nSubject: Mail returned\r\n", false},
        {"X-Autoreply: yes\r\nSubject: x\r\n", true},
        {"X-Autorespond: Out\r\nSubject: x\r\n", true},
        {"Precedence: auto_reply\r\nSubject: x\r\n", true},
        {"Precedence: bulk\r\nSubject: x\r\n", false},
        {"Subject: x\r\n\r\nAuto-Submitted: auto-replied\r\n", false}, // in the body
        {"In-Reply-To: <nl-1@ourcompany.test>\r\nSubject: Returned mail question\r\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(isReplyOrAutomatic(c.header), c.replyOrAutomatic);
    }
    EXPECT_TRUE(declaresDeliveryReport("Content-Type: multipart/report;\r\n report-type=delivery-status\r\n"));
    EXPECT_FALSE(declaresDeliveryReport("Content-Type: multipart/report; report-type=disposition-notification\r\n"));
    EXPECT_FALSE(declaresDeliveryReport("Subject: x\r\n"));
}

// Mail from the mail system is told by its sender or by failure evidence in
// its header, whatever it says of itself as an automatic answer; anyone can
// send with an empty envelope sender.
TEST(ReturnedMail, MailFromTheMailSystem)
{
    struct Case
    {
        QString header;
        bool mailSystem;
    };
    const QList<Case> cases = {
        {"Return-Path: <>\r\nFrom: x@example.com\r\n", false},
        {"Return-Path: < >\r\nFrom: x@example.com\r\n", false},
        {"From: Mail Delivery System <MAILER-DAEMON@mx.example.test>\r\n", true},
        {"From: postmaster@relay.example.test\r\n", true},
        {"From: MAILER-DAEMON\r\n", true},
        {"X-Failed-Recipients: a@example.com\r\nFrom: x@example.com\r\n", true},
        {"Content-Type: multipart/report; report-type=delivery-status\r\n", true},
        {"Return-Path: <walter@example.com>\r\nFrom: Walter <walter@example.com>\r\n", false},
        {"From: postmaster.fan@example.com\r\n", false},
        {"From: \"Postmaster General\" <pg@example.com>\r\n", false},
        {"Content-Type: multipart/report; report-type=disposition-notification\r\n", false},
        // A report whose type is left out may be a delivery report: its parts tell.
        {"Content-Type: multipart/report; boundary=\"r\"\r\n", true},
        {"Subject: x\r\n\r\nX-Failed-Recipients: a@example.com\r\n", false}, // in the body
        // The address decides, never the name shown beside it.
        {"From: Mail Delivery Subsystem <daemon@mx.example.test>\r\n", false},
        {"Return-Path: <>\r\nFrom: Mail Delivery System <verify@spamarrest.example>\r\n", false},
        {"From: \"MAILER-DAEMON@mx.example.test\" <ann@example.com>\r\n", false},
        {"From: MAILER-DAEMON@mx.example.test (Mail Delivery System)\r\n", true},
        {"From: Ann <Mailer-Daemon>\r\n", true},
        {"From: MDaemon@mail.remote.test\r\n", true},
        {"From: Postmaster <postmaster@domino.example>\r\n", true},
        {"From: Microsoft Outlook <MicrosoftExchange329e71ec88ae4615bbc36ab6ce41109e@contoso.example>\r\n", true},
        {"From: Exchange Fan <MicrosoftExchangeFan@contoso.example>\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(isFromMailSystem(c.header), c.mailSystem);
    }
    EXPECT_TRUE(declaresOtherReport("Content-Type: multipart/report; report-type=disposition-notification\r\n"));
    EXPECT_FALSE(declaresOtherReport("Content-Type: multipart/report; report-type=delivery-status\r\n"));
    EXPECT_FALSE(declaresOtherReport("Content-Type: multipart/mixed; boundary=x\r\n"));
    EXPECT_FALSE(declaresOtherReport("Content-Type: multipart/report; boundary=x\r\n"));
}

// The recipients a returned message gives, from its best evidence; the
// program's own address is never one of them.
TEST(ReturnedMail, TheBestEvidenceDecides)
{
    const QString quoted = "\r\n--- original ---\r\nFrom: news@ourcompany.test\r\n"
                           "To: Ann Lee <ann@example.com>, Bob Ray <bob@example.com>\r\nSubject: x\r\n";
    const QString quotedOne = "\r\nTo: Ann Lee <ann@example.com>\r\n";
    const QString quotedOursAndOne = "\r\nTo: news@ourcompany.test, Ann Lee <ann@example.com>\r\n";
    const QString daemon = "From: MAILER-DAEMON@mx.example.test\r\nSubject: Mail delivery failed\r\n";
    const QString person = "From: Walter White <walter@example.com>\r\nSubject: Mail delivery failed\r\n";
    const QString postfix = "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.example.test\r\n"
                            "Subject: Undelivered Mail Returned to Sender\r\n";
    struct Case
    {
        const char *name;
        QString header;
        QString body;
        QStringList taken;
        // Named by a transcript with no answer: the message must stay.
        QStringList unsettled = {};
    };
    const QList<Case> cases = {
        {"FailedRecipientsField",
         daemon + "X-Failed-Recipients: bob@example.com\r\n",
         "ann@example.com\r\n  550 5.1.1 no\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"FailedRecipientsFieldOfOursOnly", daemon + "X-Failed-Recipients: news@ourcompany.test\r\n", quotedOne, {}},
        {"BodyFinalRecipient",
         daemon,
         "Final-Recipient: rfc822; bob@example.com\r\nAction: failed\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"BodyReportOfADelay",
         daemon,
         "Final-Recipient: rfc822;ann@example.com\r\nAction: delayed\r\n" + quotedOne,
         {}},
        {"ActionWithoutRecipientIsNoReport",
         daemon,
         "Action: please confirm\r\n" + quotedOne,
         {"ann@example.com|Ann|Lee"}},
        {"PostfixTranscript",
         daemon,
         "<ann@example.com>: host mx[192.0.2.1] said: 451 try later\r\n"
         "<bob@example.com>: host mx[192.0.2.1] said:\r\n    550 5.1.1 unknown\r\n" +
             quoted,
         {"bob@example.com|Bob|Ray"}},
        {"EximTranscript",
         daemon,
         "  bob@example.com\r\n    host mx [192.0.2.1]: 550 5.1.1 unknown\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"SendmailReason",
         daemon,
         "<bob@example.com>\r\n    (reason: 550 5.1.1 User unknown)\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"TranscriptOfTemporaryFailuresOnly",
         daemon,
         "<ann@example.com>: host mx said: 452 4.2.2 full\r\n" + quotedOne,
         {}},
        {"AddressLineWithoutAnAnswerIsNoTranscript",
         daemon,
         "  bob@example.com\r\n\r\n" + quotedOne,
         {"ann@example.com|Ann|Lee"}},
        {"QuotedToOfOneAddress", daemon, "Sorry." + quotedOne, {"ann@example.com|Ann|Lee"}},
        {"QuotedToOfOursAndOne", daemon, "Sorry." + quotedOursAndOne, {"ann@example.com|Ann|Lee"}},
        {"QuotedToOfTwoAddresses", daemon, "Sorry." + quoted, {}},
        {"QuotedToWithAnEmptyEnvelopeSender",
         "Return-Path: <>\r\n" + daemon,
         "550 User unknown\r\n" + quotedOne,
         {"ann@example.com|Ann|Lee"}},
        {"QuotedToWithAnEnvelopeSenderOfItsOwn",
         "Return-Path: <postmaster@mx.example.test>\r\n" + daemon,
         "550 User unknown\r\n" + quotedOne,
         {}},
        {"QuotedToOfANoticeThatStatesNoFailure",
         "From: MAILER-DAEMON@mx.example.test\r\nSubject: Message report\r\n",
         "Here is your message." + quotedOne,
         {}},
        {"QuotedToOfADelayNotice",
         "From: MAILER-DAEMON@mx.example.test\r\nSubject: Warning: could not send message for past 4 hours\r\n",
         "Delayed Mail (still being retried)\r\n" + quotedOne,
         {}},
        {"OrdinarySenderWithoutEvidence", person, "Please confirm." + quotedOne, {}},
        {"OrdinarySenderWithAnEmptyEnvelopeSender", "Return-Path: <>\r\n" + person, "550\r\n" + quotedOne, {}},
        {"OrdinarySenderWithATranscript", person, "<ann@example.com>: host mx said: 550 unknown\r\n", {}},
        {"OrdinarySenderWithEvidence",
         person,
         "Final-Recipient: rfc822;ann@example.com\r\nAction: failed\r\n",
         {"ann@example.com||"}},
        {"OriginalAndFinalRecipientOfAForward",
         daemon,
         "Original-Recipient: rfc822; ann@example.com\r\nFinal-Recipient: rfc822; ann.new@elsewhere.example\r\n"
         "Action: failed\r\n" +
             quoted,
         {"ann@example.com|Ann|Lee", "ann.new@elsewhere.example|Ann|New"}},
        {"OriginalAndFinalRecipientOfOneMailbox",
         daemon,
         "Original-Recipient: rfc822;bob@example.com\r\nFinal-Recipient: rfc822; <BOB@example.com>\r\n"
         "Action: failed\r\n",
         {"bob@example.com||"}},
        {"QuotedLocalPartOfAReport",
         daemon,
         "Final-Recipient: rfc822; \"john doe\"@example.com\r\nAction: failed\r\n",
         {"\"john doe\"@example.com||"}},
        {"QuotedLocalPartsOfTheFailedRecipientsField",
         daemon + "X-Failed-Recipients: \"john doe\"@example.com, \"q.dot\"@example.com,\r\n \"a,b\"@example.com\r\n",
         "",
         {"\"john doe\"@example.com||", "\"q.dot\"@example.com||", "\"a,b\"@example.com||"}},
        {"QuotedLocalPartOfATranscript",
         daemon,
         "<\"q.dot\"@example.com>: host mx said: 550 5.1.1 unknown\r\n" + quoted,
         {"\"q.dot\"@example.com||"}},
        {"ExchangeDiagnosticLine",
         daemon,
         "ann@example.com\r\nDie Adresse wurde nicht gefunden.\r\n\r\nbob@example.com\r\n"
         "#550 5.1.1 RESOLVER.ADR.RecipNotFound; not found ##\r\n" +
             quoted,
         {"bob@example.com|Bob|Ray"},
         {"ann@example.com"}},
        {"ExchangeRemoteServerLine",
         daemon,
         "bob@example.com\r\nRemote Server returned '550 5.1.1 RESOLVER.ADR.RecipNotFound; not found'\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"SessionTranscript",
         daemon,
         " 12:00:01.5: --> RCPT To:<ann@example.com>\r\n 12:00:01.6: <-- 250 2.1.5 Ok\r\n"
         " 12:00:01.7: --> RCPT To:<bob@example.com>\r\n 12:00:01.8: <-- 550 5.1.1 unknown\r\n" +
             quoted,
         {"bob@example.com|Bob|Ray"}},
        {"Utf8EscapesOfAReport",
         daemon,
         "Final-Recipient: utf-8; j\\x{F6}rg@b\\x{FC}cher.example\r\nAction: failed\r\n",
         {QStringLiteral("j\u00F6rg@b\u00FCcher.example||")}},
        // A number is a reply code only where a reply stands.
        {"PriceInRunningTextIsNoReplyCode",
         "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.example.test\r\nSubject: Message report\r\n",
         "Winter sale: laptops from 599.99\r\nAdvent calendar: 24 doors, 500 prizes\r\n" + quotedOne,
         {}},
        {"DelayWarningQuotingANumber",
         "Return-Path: <>\r\n" + daemon,
         "A message that you sent has not yet been delivered to one or more of its recipients.\r\n"
         "The subject of the message is: Spring newsletter: 500 new offers\r\n" +
             quotedOne,
         {}},
        {"AutomaticAnswerOfTheMailSystem",
         "Return-Path: <>\r\nFrom: postmaster@bigco.example\r\nAuto-Submitted: auto-replied\r\n"
         "Subject: Automatic reply: x\r\n",
         "This mailbox is not monitored; your message is undeliverable.\r\npostmaster@bigco.example\r\n"
         "Tel: 555 0100\r\n" +
             quotedOne,
         {}},
        {"ExchangeEntryWithADate",
         daemon,
         "The following recipient(s) could not be reached:\r\n\r\n      bob@example.com on 02.12.2025 09:40\r\n"
         "            The e-mail account does not exist.\r\n            <mx.example.test #5.1.1>\r\n",
         {"bob@example.com||"}},
        {"TemporaryAnswerOfAMailSystemThatGaveUp",
         daemon,
         "<bob@example.com>:\r\nConnected to 192.0.2.8 but connection died. (#4.4.2)\r\n"
         "I'm not going to try again; this message has been in the queue too long.\r\n" +
             quoted,
         {"bob@example.com|Bob|Ray"}},
        {"FinalRecipientWithADisplayName",
         daemon,
         "Final-Recipient: rfc822; Bob Ray <bob@example.com>\r\nAction: failed\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"NoticeInHtmlAlone",
         daemon + "Content-Type: text/html; charset=utf-8\r\n",
         "<p>Delivery has failed.</p><p>bob@example.com<br>Remote Server returned &#39;550 5.1.1 not found&#39;</p>",
         {"bob@example.com||"}},
        {"ReportReturnedInAReport",
         daemon + "Content-Type: multipart/report; report-type=delivery-status; boundary=\"O\"\r\n",
         "--O\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx\r\n\r\n"
         "Original-Recipient: rfc822;returns@ourcompany.test\r\nFinal-Recipient: rfc822;fwd@partner.example\r\n"
         "Action: failed\r\n\r\n--O\r\nContent-Type: message/rfc822\r\n\r\n" +
             daemon +
             "To: returns@ourcompany.test\r\nContent-Type: multipart/report; report-type=delivery-status; "
             "boundary=\"I\"\r\n\r\n--I\r\nContent-Type: message/delivery-status\r\n\r\n"
             "Reporting-MTA: dns; mx\r\n\r\nFinal-Recipient: rfc822;bob@example.com\r\nAction: failed\r\n"
             "\r\n--I--\r\n\r\n--O--\r\n",
         {"fwd@partner.example||", "bob@example.com||"}},
        // A code after the colon or quote that ends a phrase, in any
        // language, or after words on its address's own line.
        {"CodeAfterAPhraseInAnyLanguage",
         daemon,
         "ann@example.com\r\n    Errore permanente: 550 5.1.1 Utente sconosciuto\r\n" + quoted,
         {"ann@example.com|Ann|Lee"}},
        {"CodeAfterABlankAndAColon",
         daemon,
         QString::fromUtf8(
             "<bob@example.com> : l'h\xC3\xB4te mx.example.com[192.0.2.1] a dit : 550 5.1.1 inconnu\r\n") +
             quoted,
         {"bob@example.com|Bob|Ray"}},
        {"CodeAfterAQuote",
         daemon,
         "bob@example.com\r\nIl server remoto ha restituito '550 5.1.1 not found'\r\n" + quoted,
         {"bob@example.com|Bob|Ray"}},
        {"CodeAfterWordsOnTheAddressLine",
         daemon,
         QString::fromUtf8(
             "bob@example.com \xE6\x94\xB6\xE4\xBB\xB6\xE4\xBA\xBA\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8 550 "
             "Mailbox not found\r\n") +
             quoted,
         {"bob@example.com|Bob|Ray"}},
        {"TelephoneNumberAfterALabelIsNoReplyCode",
         "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.example.test\r\nSubject: Message report\r\n",
         "Questions? Tel: 555 0100, Fax: 550-0199\r\n" + quotedOne,
         {}},
        {"QuotedSubjectLineIsNoReplyCode",
         "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.example.test\r\nSubject: Message report\r\n",
         "Your message was received.\r\n  Subject: Sale: 500 new offers\r\n" + quotedOne,
         {}},
        // Mail systems mark their notices as automatic answers.
        {"ReplyCodeOfAMailSystemsAutomaticAnswer",
         "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.example.test\r\nAuto-Submitted: auto-replied\r\n"
         "Subject: Delivery Status Notification (Failure)\r\n",
         "Your message to ann@example.com couldn't be delivered.\r\n\r\nServer response:\r\n"
         "550 5.1.1 no such account\r\n" +
             quotedOne,
         {"ann@example.com|Ann|Lee"}},
        {"AddressOfTheSubjectAlone",
         "Return-Path: <>\r\nFrom: postmaster@mx.example.test\r\nSubject: Undeliverable: cy@example.com\r\n",
         "Your message could not be delivered.\r\n\r\n550 5.1.1 user unknown\r\n",
         {"cy@example.com||"}},
        {"AddressOfTheSubjectWhenTheTextNamesAnother",
         "Return-Path: <>\r\nFrom: postmaster@mx.example.test\r\nSubject: Undeliverable: cy@example.com\r\n",
         "550 5.1.1 user unknown\r\nPlease write to help@mx.example.test\r\n",
         {}},
        // A transcript's entry that gets no answer leaves its recipient's
        // fate open; one answered at all (delivered, deferred or refused)
        // does not, nor does one of our own addresses.
        {"AnsweredAndUnanswered",
         postfix,
         "<ann@example.com>: host mx.example.com[192.0.2.5] said: 550 5.1.1 unknown\r\n\r\n"
         "<bob@example.com>: connect to mx.example.net[192.0.2.6]: Connection timed out\r\n",
         {"ann@example.com||"},
         {"bob@example.com"}},
        {"ListedUnderPermanentFailure",
         postfix,
         "This is a permanent error. The following address(es) failed:\r\n\r\n  ann@example.com\r\n"
         "    host mx.example.com [192.0.2.1]: 550 5.1.1 unknown\r\n  bob@example.com\r\n"
         "    retry timeout exceeded\r\n",
         {"ann@example.com||", "bob@example.com||"}},
        {"DeliveredInTheSameSession",
         postfix,
         ">>> RCPT To:<ann@example.com>\r\n<<< 250 2.1.5 Ok\r\n>>> RCPT To:<bob@example.com>\r\n"
         "<<< 550 5.1.1 no such user\r\n",
         {"bob@example.com||"}},
        {"DeferredIsAnswered",
         postfix,
         "<ann@example.com>: host mx said: 550 5.1.1 unknown\r\n<bob@example.com>: host mx said: 452 4.2.2 full\r\n",
         {"ann@example.com||"}},
        {"NamedTwiceAnsweredOnce",
         postfix,
         "Delivery has failed to these recipients or groups:\r\n\r\nbob@example.com\r\n"
         "The e-mail address you entered couldn't be found.\r\n\r\nDiagnostic information for administrators:\r\n"
         "\r\nbob@example.com\r\n#550 5.1.1 RESOLVER.ADR.RecipNotFound; not found ##\r\n",
         {"bob@example.com||"}},
        {"OursIsNeverOpen",
         postfix,
         "<ann@example.com>: host mx said: 550 5.1.1 unknown\r\n\r\n<news@ourcompany.test>\r\n",
         {"ann@example.com||"}},
    };
    const QSet<QString> own = {"news@ourcompany.test"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList taken;
        const ReturnedRecipients found = returnedRecipients((c.header + "\r\n" + c.body).toUtf8(), own);
        for (const FoundAddress &f : found.failed)
            taken << f.address + "|" + f.firstName + "|" + f.lastName;
        EXPECT_EQ(taken.join(" / ").toStdString(), c.taken.join(" / ").toStdString());
        EXPECT_EQ(found.unsettled.join(" / ").toStdString(), c.unsettled.join(" / ").toStdString());
    }
}

// A number after a label in a mail system's notice (an identifier, a
// price, a count, a size, in any language) is no server's answer: such a
// notice, stating no failure and quoting one recipient, names nobody for
// it. The same notice with a server's answer, after the words that
// introduce one or at a reply line's start, names the recipient.
TEST(ReturnedMail, ANumberAfterALabelIsNoServersAnswer)
{
    const QString head = "Return-Path: <>\r\nFrom: postmaster@mx.example.test\r\nSubject: Message notice\r\n\r\n"
                         "Your message was processed by mx.example.test.\r\n\r\n";
    const QString quotedOne = "\r\n\r\nFrom: news@ourcompany.test\r\nTo: Ann Lee <ann@example.com>\r\n";
    const QStringList labelled = {
        "Total: 500 EUR",
        "Ticket: 512 opened",
        "Ref: 550-ABC123",
        "Reference: 550-ABC",
        "Your reference:\r\n550-ABC123",
        "Questions? Call our desk:\r\n555 0100",
        "Quarantine ID: 550A-1F2B",
        "Size limit: 500 KB",
        "Held message number: 554 of 600",
        "Invoice number: 551 of 2025",
        "Order: 554 items",
        "Amount due: 500,00 EUR",
        "Queue: 512 messages",
        "Room: 502 (second floor)",
        "Ticket #550 opened",
        "Error ID: 550A",
        "Error reference: 550-ABC123",
        "Response time: 500 ms",
        "Server load: 512 connections",
        "Rechnungsnummer: 550 vom 1.12.2025",
        "Gesamtbetrag: 500 EUR",
        QStringLiteral("Gr\u00F6\u00DFe: 512 KB"),
        QStringLiteral("R\u00E9f\u00E9rence : 550-XYZ"),
        "Montant : 500 euros",
        "Taille maximale : 500 Ko",
        "Importe total: 500 euros",
        "Pedido: 551 de 600",
        "Totale: 500 EUR",
        "Numero pratica: 550 aperta",
        "Bestelnummer: 512 verzonden",
        QString::fromUtf8("\xE5\x90\x88\xE8\xA8\x88: 500 \xE5\x86\x86"),
        QString::fromUtf8("\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0: 500 \xD1\x80\xD1\x83\xD0\xB1."),
    };
    const QStringList answers = {
        "Remote Server returned '550 5.1.1 RESOLVER.ADR.RecipNotFound; not found'",
        "Errore permanente: 550 5.1.1 Utente sconosciuto",
        QString::fromUtf8("R\xC3\xA9ponse du serveur : 550 5.1.1 Adresse inconnue"),
        "Fehlermeldung: 550 5.1.1 Benutzer unbekannt",
        "Respuesta del servidor: 550 5.1.1 Usuario desconocido",
        QString::fromUtf8("\xE9\x8C\xAF\xE8\xAA\xA4\xE8\xA8\x8A\xE6\x81\xAF: 550 5.1.1 User unknown"),
        QString::fromUtf8(
            "\xD0\x9E\xD1\x82\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80"
            "\xD0\xB0: 550 5.1.1 \xD0\xBD\xD0\xB5\xD1\x82 \xD1\x82\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xB3\xD0\xBE"),
        "The error that the other server returned was: 550-5.1.1 The email account does not exist.",
        "ERROR CODE :550 - 5.1.1 Recipient address rejected",
        "#550 5.1.1 RESOLVER.ADR.RecipNotFound; not found ##",
        "550 5.1.1 Recipient address rejected: User unknown",
    };
    const QSet<QString> own = {"news@ourcompany.test"};
    for (const QString &line : labelled) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(returnedRecipients((head + line + quotedOne).toUtf8(), own).failed.isEmpty());
    }
    for (const QString &line : answers) {
        SCOPED_TRACE(line.toStdString());
        const QList<FoundAddress> failed = returnedRecipients((head + line + quotedOne).toUtf8(), own).failed;
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0].address.toStdString(), "ann@example.com");
    }
}

TEST_F(ProcessorTest, ReturnedMailTakesTheFailedRecipientFromTheBody)
{
    scriptLogin({Bounce1, Ordinary, Bounce2});
    server.reply(uidlReply({"u-1", "u-2", "u-3"}));
    server.reply(topReply(Bounce1)).reply(retrReply(Bounce1));
    server.reply(topReply(Ordinary));
    server.reply(topReply(Bounce2)).reply(retrReply(Bounce2));
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, false, QStringList{""});
    const QString list = processor->processMailBox(true, marked, true);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(listRows(list),
              (QStringList{"john.smith@gone.example.test|John|Smith", "mary.jones@closed.example.test|Mary|Jones"}));
    EXPECT_EQ(server.received().mid(4), (QStringList{"UIDL", "TOP 1 0", "RETR 1", "TOP 2 0", "TOP 3 0", "RETR 3"}));
    // Only the picked messages are marked, each with what identifies it.
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0].number, 1);
    EXPECT_EQ(marked[0].uniqueId, "u-1");
    EXPECT_EQ(marked[0].header, pickedByHeader(1, Bounce1).header);
    EXPECT_EQ(marked[1].number, 3);
    EXPECT_EQ(marked[1].uniqueId, "u-3");
    EXPECT_EQ(operations.first(), "Connecting to MailBox...");
    EXPECT_TRUE(operations.contains("Found 3 Messages....Processing"));
    EXPECT_EQ(operations.last(), "Processing Completed. 2 Addresses Found.");
    EXPECT_TRUE(server.waitForClientClose());
    EXPECT_FALSE(server.received().contains("QUIT"));
}

// A failure notice in HTML alone whose failed recipient stands at its start,
// padded with markup to the size, all on one line or in lines.
QByteArray htmlNoticeOfSize(const QByteArray &recipient, qsizetype size, bool oneLine)
{
    QByteArray html = "<html><body><p>Delivery to the following recipient failed permanently:</p><p><b>" + recipient +
                      "</b></p><p>550 5.1.1 The email account that you tried to reach does not exist.</p>";
    while (html.size() < size)
        html += QByteArray("<span style=\"color:#ffffff\">&nbsp;</span>") + (oneLine ? "" : "\r\n");
    return "Return-Path: <>\r\nFrom: Mail Delivery Subsystem <mailer-daemon@mx.example.test>\r\n"
           "To: news@ourcompany.test\r\nSubject: Delivery Status Notification (Failure)\r\n"
           "Message-ID: <" +
           recipient +
           ".ndr@mx.example.test>\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n" + html +
           "</body></html>\r\n";
}

// Only the first megabyte of a message is read; a notice written as one
// line of HTML longer than that is read up to the limit, not dropped whole.
TEST_F(ProcessorTest, ReturnedMailReadsTheStartOfAnHtmlLineOverTheLimit)
{
    constexpr qsizetype MB = 1024 * 1024;
    const QList<QByteArray> notices = {
        htmlNoticeOfSize("half.mb@example.com", MB / 2, true),
        htmlNoticeOfSize("one.mb@example.com", MB + 4096, true),
        htmlNoticeOfSize("two.mb@example.com", 2 * MB, true),
        htmlNoticeOfSize("two.mb.lines@example.com", 2 * MB, false),
    };
    scriptLogin(notices);
    server.reply(uidlReply({"u-1", "u-2", "u-3", "u-4"}));
    for (const QByteArray &notice : notices)
        server.reply(topReply(notice)).reply(retrReply(notice));
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, false, QStringList{""});
    QStringList taken;
    for (const QString &row : listRows(processor->processMailBox(true, marked, true)))
        taken << row.section('|', 0, 0);
    EXPECT_EQ(taken.join(" ").toStdString(),
              "half.mb@example.com one.mb@example.com two.mb.lines@example.com two.mb@example.com");
    EXPECT_EQ(marked.size(), 4);
}

TEST_F(ProcessorTest, PhrasesPickSendersAndARepeatedSenderGivesOneRow)
{
    const QByteArray again = QByteArray(Subscribe).replace("sub-1", "sub-2");
    scriptLogin({Subscribe, Unsubscribe, again, Ordinary});
    for (const QByteArray &mail : {Subscribe, Unsubscribe, again, Ordinary})
        server.reply(topReply(mail));
    ASSERT_TRUE(login());
    processor->setSearchVariables(false, false, QStringList{"remove", "subscribe"});
    const QString list = processor->processMailBox(false, marked, false);
    // Bob's subject reads "remove: newsletter".
    EXPECT_EQ(listRows(list),
              (QStringList{"ann.reader@home.example.test|Ann|Reader", "bob.walker@work.example.test|Bob|Walker"}));
    EXPECT_TRUE(marked.isEmpty()); // deleting is off
}

TEST_F(ProcessorTest, EveryMessageIsTakenWhenAskedAndNothingFoundGivesNoList)
{
    scriptLogin({Ordinary, Unsubscribe});
    server.reply(topReply(Ordinary)).reply(topReply(Unsubscribe));
    ASSERT_TRUE(login());
    processor->setSearchVariables(false, true, std::nullopt);
    EXPECT_EQ(listRows(processor->processMailBox(false, marked, false)),
              (QStringList{"bob.walker@work.example.test|Bob|Walker", "carl@friends.example.test|Carl|Ford"}));

    ScriptedServer second;
    second.reply("+OK").reply("+OK").reply("+OK").reply("+OK 1 10").reply("+OK\r\n1 10\r\n.").reply(topReply(Ordinary));
    renew();
    ASSERT_TRUE(login(second.port()));
    processor->setSearchVariables(false, false, std::nullopt);
    EXPECT_EQ(processor->processMailBox(true, marked, false), "");
}

// Senders whose display names show other addresses (quoted, unquoted, an
// encoded word, a comment-like name, a forwarding service's "via", a mail
// system's name): by subject phrase and taking every message, each sender
// gives the mailbox of their From, never an address of its name, and no
// name guessed for them holds one either.
TEST_F(ProcessorTest, ASenderIsTheMailboxOfTheFromNeverAnAddressOfItsName)
{
    QList<QByteArray> mail;
    QStringList expected;
    for (const NamedSender &sender : sendersWithAddressesInTheirNames()) {
        mail << namedSenderLetter(sender, "Please subscribe me");
        expected << sender.address;
    }
    expected.sort();
    for (const bool everyMessage : {false, true}) {
        SCOPED_TRACE(everyMessage ? "all mail" : "phrases");
        ScriptedServer pop;
        scriptLogin(pop, mail);
        for (const QByteArray &letter : mail)
            pop.reply(topReply(letter));
        renew();
        ASSERT_TRUE(login(pop.port()));
        processor->setSearchVariables(false, everyMessage,
                                      everyMessage ? std::nullopt : std::optional(QStringList{"subscribe"}));
        QStringList taken;
        for (const QString &row : listRows(processor->processMailBox(false, marked, false))) {
            taken << row.section('|', 0, 0);
            EXPECT_FALSE(row.section('|', 1).contains('@')) << row.toStdString();
        }
        EXPECT_EQ(taken, expected);
    }
}

TEST_F(ProcessorTest, DroppedConnectionKeepsWhatWasFoundBefore)
{
    scriptLogin({Subscribe, Ordinary, Subscribe});
    server.reply("-ERR no UIDL here").reply(topReply(Subscribe)).hangUp();
    prompts.button(vbOK);
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, true, std::nullopt);
    const QString list = processor->processMailBox(false, marked, false);
    EXPECT_EQ(prompts.messages(), QStringList{"Connection to host '127.0.0.1' was lost."});
    EXPECT_EQ(listRows(list), QStringList{"ann.reader@home.example.test|Ann|Reader"});
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].number, 1);
    EXPECT_EQ(marked[0].uniqueId, ""); // the server offered none
}

TEST_F(ProcessorTest, ReplyThatStopsPartWayEndsTheWait)
{
    scriptLogin({Subscribe, Ordinary});
    // Half a header and then nothing: the socket's reply timer has stopped.
    server.replyInPieces({"+OK\r\nFrom: a@b.example.test\r\n", "Subject: x"}, 50).silent();
    ASSERT_TRUE(login());
    processor->setSearchVariables(false, true, std::nullopt);
    prompts.button(vbOK);
    EXPECT_EQ(processor->processMailBox(false, marked, false), "");
    EXPECT_TRUE(operations.contains("The connection has timed out."));
    EXPECT_EQ(prompts.messages(), QStringList{"Connection to host '127.0.0.1' was lost."});
}

// A header that keeps coming a byte at a time is given up once the reply's
// whole time is over, long before its last byte would come.
TEST_F(ProcessorTest, ReplyThatTricklesEndsAtItsTimeLimit)
{
    scriptLogin({Subscribe, Ordinary});
    server.reply(topReply(Subscribe));
    server.replyTrickling("+OK\r\nFrom: a@b.example.test\r\n", "X-Pad: " + QString(300, 'x') + "\r\n\r\n.", 20);
    ASSERT_TRUE(login());
    processor->setSearchVariables(false, true, std::nullopt);
    prompts.button(vbOK);
    const QString list = processor->processMailBox(false, marked, false);
    EXPECT_EQ(listRows(list), QStringList{"ann.reader@home.example.test|Ann|Reader"});
    EXPECT_TRUE(operations.contains("The connection has timed out."));
    EXPECT_EQ(prompts.messages(), QStringList{"Connection to host '127.0.0.1' was lost."});
    EXPECT_TRUE(server.waitForClientClose(0));
}

// Message 2 is listed at 0 bytes and one of its replies never ends. The run
// reads it no further than the largest message (lowered here to 256 KB),
// says which message ran past it and ends there: message 1 keeps its result
// and is the only one deleted afterwards; message 3 is not read.
TEST_F(ProcessorTest, MessageThatNeverEndsEndsTheRunAtTheLargestMessage)
{
    struct Case
    {
        const char *name;
        bool headerNeverEnds;
    };
    for (const Case &c : {Case{"WholeMessage", false}, Case{"Header", true}}) {
        SCOPED_TRACE(c.name);
        renew();
        operations.clear();
        const QList<QByteArray> mails = {Bounce1, QByteArray(), Bounce2};
        ScriptedServer hostile;
        scriptLogin(hostile, mails);
        hostile.reply(uidlReply({"u-1", "u-2", "u-3"})).reply(topReply(Bounce1)).reply(retrReply(Bounce1));
        if (!c.headerNeverEnds)
            hostile.reply(topReply(Bounce2));
        hostile.replyEndless("+OK\r\n", QString(70, 'x') + "\r\n");
        processor->findChild<clsSocket *>()->setMessageLimit(256 * 1024);
        prompts.button(vbOK);
        ASSERT_TRUE(login(hostile.port()));
        processor->setSearchVariables(true, false, QStringList{""});
        DeleteMessageList picked;
        const QString list = processor->processMailBox(true, picked, true);
        EXPECT_EQ(listRows(list), QStringList{"john.smith@gone.example.test|John|Smith"});
        EXPECT_TRUE(operations.contains(
            "The server's message 2 ran past 262144 bytes without its end; the connection was closed."))
            << operations.join(" / ").toStdString();
        EXPECT_EQ(operations.last(), "Processing Ended Early. 1 Addresses Found.");
        EXPECT_EQ(processor->walkEnd(), ProcessEMail::WalkEnd::ConnectionLost);
        EXPECT_FALSE(hostile.received().contains("TOP 3 0"));
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(picked[0].number, 1);

        ScriptedServer again;
        scriptLogin(again, mails);
        again.reply(uidlReply({"u-1", "u-2", "u-3"})).reply("+OK deleted").reply("+OK bye");
        EXPECT_EQ(deleteInNewConversation(again.port(), picked), 1);
        EXPECT_EQ(again.received().mid(4), (QStringList{"UIDL", "DELE 1", "QUIT"}));
    }
}

// A message the server lists at more than the largest message (lowered here
// to 256 KB) would end the session part-way: it is not fetched, it stays on
// the server, and the walk goes on.
TEST_F(ProcessorTest, MessageListedPastTheLargestStaysOnTheServer)
{
    const QByteArray big = Bounce2 + QByteArray(300000 - Bounce2.size(), 'Q');
    scriptLogin({Bounce1, big, Bounce2});
    server.reply(uidlReply({"u-1", "u-2", "u-3"})).reply(topReply(Bounce1)).reply(retrReply(Bounce1));
    server.reply(topReply(big)).reply(topReply(Bounce2)).reply(retrReply(Bounce2));
    processor->findChild<clsSocket *>()->setMessageLimit(256 * 1024);
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, false, QStringList{""});
    const QString list = processor->processMailBox(true, marked, true);
    EXPECT_EQ(listRows(list),
              (QStringList{"john.smith@gone.example.test|John|Smith", "mary.jones@closed.example.test|Mary|Jones"}));
    EXPECT_EQ(server.received().mid(4), (QStringList{"UIDL", "TOP 1 0", "RETR 1", "TOP 2 0", "TOP 3 0", "RETR 3"}));
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0].number, 1);
    EXPECT_EQ(marked[1].number, 3);
    EXPECT_TRUE(operations.contains("Message 2 is too large to judge: the server lists it at 300000 bytes, more "
                                    "than the 262144 a mailbox run reads. It stays on the server."))
        << operations.join(" / ").toStdString();
    EXPECT_TRUE(operations.contains("1 message too large to judge stays on the server."));
    EXPECT_EQ(operations.last(), "Processing Completed. 2 Addresses Found.");
}

// A listing that never ends is given up at 32 MB, and the login says why in
// words of its own: the host did communicate.
TEST_F(ProcessorTest, ListingThatNeverEndsSaysWhy)
{
    setTimeScale(1.0); // 32 MB must come before the login's own time limit
    server.reply("+OK POP3 ready").reply("+OK user").reply("+OK logged in").reply("+OK 2 320");
    server.replyEndless("+OK listing follows\r\n", "1 120\r\n");
    EXPECT_FALSE(login());
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(operations.last().toStdString(),
              "The server's list of messages ran past 33554432 bytes without its end; the connection was closed.");
    EXPECT_FALSE(operations.join(" / ").contains("Unable to communicate")) << operations.join(" / ").toStdString();
}

// A server that falls silent while it sends a message: the time-out names
// the message, with its subject once its header has come.
TEST_F(ProcessorTest, StallNamesTheMessageBeingRead)
{
    struct Case
    {
        const char *name;
        std::function<void(ScriptedServer &)> script;
        QString named;
    };
    const QList<Case> cases = {
        {"SilentAtTheFirstHeader", [](ScriptedServer &s) { s.silent(); }, "message 1 of 2"},
        {"HalfTheSecondHeader",
         [this](ScriptedServer &s) {
             s.reply(topReply(Bounce1)).reply(retrReply(Bounce1));
             s.replyInPieces({"+OK\r\nFrom: a@b.example.test\r\n", "Subject: x"}, 50).silent();
         },
         "message 2 of 2"},
        {"SilentAtTheWholeMessage", [this](ScriptedServer &s) { s.reply(topReply(Bounce1)).silent(); },
         "message 1 of 2 (\"Undeliverable: Mail returned to sender\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        operations.clear();
        ScriptedServer stalling;
        scriptLogin(stalling, {Bounce1, Bounce2});
        c.script(stalling);
        ASSERT_TRUE(login(stalling.port()));
        processor->setSearchVariables(false, false, QStringList{""});
        prompts.button(vbOK);
        processor->processMailBox(true, marked, true);
        const QString said = operations.join(" / ");
        EXPECT_TRUE(said.contains("The connection has timed out. / The server stopped sending " + c.named +
                                  ". / Verify your connection and try again."))
            << said.toStdString();
    }
}

TEST_F(ProcessorTest, StopRequestEndsTheWalkAfterTheCurrentMessage)
{
    scriptLogin({Subscribe, Ordinary, Unsubscribe});
    server.reply(topReply(Subscribe)).reply(topReply(Ordinary));
    ASSERT_TRUE(login());
    QObject::connect(processor.get(), &ProcessEMail::showAddressesCollected, [](const QString &text) {
        if (text.startsWith("Processing 2 "))
            gbStopPOPProcessing = true;
    });
    processor->setSearchVariables(false, true, std::nullopt);
    const QString list = processor->processMailBox(false, marked, false);
    EXPECT_EQ(listRows(list).size(), 2);
    EXPECT_EQ(server.received().mid(4), (QStringList{"TOP 1 0", "TOP 2 0"}));
}

TEST_F(ProcessorTest, LoginRefusals)
{
    struct Case
    {
        QStringList replies;
        QString text;
    };
    const QList<Case> cases = {
        {{"-ERR busy"}, "Not Connected"},
        {{"+OK", "-ERR who?"}, "UserName Failed"},
        {{"+OK", "+OK", "-ERR wrong"}, "Password or Username failed, check both."},
        {{"+OK", "+OK", "+OK", "-ERR"}, "Mail Drop command failed...Unable to communicate with host."},
        {{"+OK", "+OK", "+OK", "+OK 1 10", "-ERR"}, "Message list command failed... Unable to communicate with host."},
        {{"+OK", "+OK", "+OK"}, "The connection has timed out."}, // then silence
    };
    processor.reset();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ScriptedServer refusing;
        for (const QString &reply : c.replies)
            refusing.reply(reply);
        ProcessEMail p;
        QStringList texts;
        int refused = 0;
        QObject::connect(&p, &ProcessEMail::showCurrentOperation, [&](const QString &t) { texts << t; });
        QObject::connect(&p, &ProcessEMail::connectionNotEstablished, [&] { ++refused; });
        EXPECT_FALSE(p.connectToMailBox("127.0.0.1", "tester", "s3cret", refusing.port(), false));
        EXPECT_TRUE(texts.contains(c.text)) << texts.join(" / ").toStdString();
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("s3cret"));
    }
}

// A refused USER or PASS shows the server's own answer after the words for
// it: a server that takes no password without TLS has refused no name. The
// answer shows as it came, cut to a status line's length, the password never.
TEST_F(ProcessorTest, ARefusedLoginShowsTheServersOwnAnswer)
{
    const QString noTls = "-ERR [AUTH] Plaintext authentication disallowed on non-secure (SSL/TLS) connections.";
    const QString longAnswer = "-ERR " + QString(600, 'x');
    struct Case
    {
        QStringList replies;
        QString words;
        QString answer;
    };
    const QList<Case> cases = {
        {{"+OK", noTls}, "UserName Failed", noTls},
        {{"+OK", "+OK", noTls}, "Password or Username failed, check both.", noTls},
        {{"+OK", "+OK", "-ERR [AUTH] s3cret is not the password"},
         "Password or Username failed, check both.",
         "-ERR [AUTH] **** is not the password"},
        {{"+OK", longAnswer}, "UserName Failed", longAnswer.left(512) + QChar(0x2026)},
    };
    processor.reset();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.left(40).toStdString());
        ScriptedServer refusing;
        for (const QString &reply : c.replies)
            refusing.reply(reply);
        ProcessEMail p;
        QStringList texts;
        QObject::connect(&p, &ProcessEMail::showCurrentOperation, [&](const QString &t) { texts << t; });
        EXPECT_FALSE(p.connectToMailBox("127.0.0.1", "tester", "s3cret", refusing.port(), false));
        const qsizetype at = texts.indexOf(c.words);
        ASSERT_GE(at, 0) << texts.join(" / ").toStdString();
        EXPECT_EQ(texts.value(at + 1), "The server answered: " + c.answer);
    }
}

TEST_F(ProcessorTest, NobodyListeningEndsTheLogin)
{
    processor.reset();
    ProcessEMail p;
    int refused = 0;
    QObject::connect(&p, &ProcessEMail::connectionNotEstablished, [&] { ++refused; });
    EXPECT_FALSE(p.connectToMailBox("127.0.0.1", "tester", "x", freeLoopbackPort(), false));
    EXPECT_EQ(refused, 1);
}

// Another client removed the first bounce and added a letter between the run
// and the deletion: the numbers moved, the unique ids did not.
TEST_F(ProcessorTest, DeletionFindsPickedMailByUniqueIdAfterTheMailboxChanged)
{
    scriptLogin({Bounce1, Ordinary, Bounce2});
    server.reply(uidlReply({"u-1", "u-2", "u-3"}));
    server.reply(topReply(Bounce1)).reply(retrReply(Bounce1));
    server.reply(topReply(Ordinary));
    server.reply(topReply(Bounce2)).reply(retrReply(Bounce2));
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, false, QStringList{""});
    ASSERT_FALSE(processor->processMailBox(true, marked, true).isEmpty());
    ASSERT_EQ(marked.size(), 2);
    ASSERT_TRUE(server.waitForClientClose());

    const qsizetype runCommands = server.received().size();
    scriptLogin({Ordinary, Bounce2, SameIdLetter});
    server.reply(uidlReply({"u-2", "u-3", "u-4"})).reply("+OK deleted").reply("+OK bye");
    renew();
    ASSERT_TRUE(login());
    prompts.button(vbOK);
    EXPECT_EQ(processor->KillMail(marked), 1);
    EXPECT_EQ(server.received().mid(runCommands + 4), (QStringList{"UIDL", "DELE 2", "QUIT"}));
    EXPECT_EQ(prompts.messages(),
              QStringList{"Plenvox deleted 1 of the 2 picked messages from 127.0.0.1.\r\nThe others had been changed "
                          "or removed on the server since the run, or the server refused to delete them."});
}

// Without unique ids, each picked number must still hold the very header
// picked: a letter sharing a bounce's Message-ID is not it. A refused TOP and
// a number the server no longer holds are skipped on a healthy connection,
// which then ends with QUIT.
TEST_F(ProcessorTest, DeletionWithoutUniqueIdsChecksTheWholeHeader)
{
    scriptLogin({SameIdLetter, Ordinary, Bounce2});
    server.reply("-ERR unknown command");
    server.reply(topReply(SameIdLetter));
    server.reply("-ERR no such message");
    server.reply(topReply(Bounce2)).reply("+OK deleted");
    server.reply("+OK bye");
    ASSERT_TRUE(login());
    prompts.button(vbOK);
    const DeleteMessageList picked = {pickedByHeader(1, Bounce1), pickedByHeader(2, Subscribe),
                                      pickedByHeader(3, Bounce2), pickedByHeader(5, Bounce1)};
    EXPECT_EQ(processor->KillMail(picked), 1);
    EXPECT_EQ(server.received().mid(4), (QStringList{"UIDL", "TOP 1 0", "TOP 2 0", "TOP 3 0", "DELE 3", "QUIT"}));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].startsWith("Plenvox deleted 1 of the 4 picked messages from 127.0.0.1."));
    EXPECT_FALSE(operations.contains("The connection has timed out."));
}

// A server removes mail only when the session ends with QUIT: a session that
// ends otherwise deleted nothing, and says so.
TEST_F(ProcessorTest, DeletionCountsNothingWithoutAConfirmedQuit)
{
    struct Case
    {
        QStringList endReplies; // after the UIDL and the first DELE
        QString message;
    };
    const QList<Case> cases = {
        {{"HANGUP"},
         "The connection has been lost.\r\nNo mail was deleted: the server deletes mail only when the session ends "
         "normally."},
        {{"+OK deleted", "-ERR some deleted messages not removed"},
         "The server did not confirm the end of the session: the picked messages may still be on 127.0.0.1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScriptedServer pop;
        pop.reply("+OK").reply("+OK").reply("+OK").reply("+OK 2 20").reply("+OK\r\n1 10\r\n2 10\r\n.");
        pop.reply(uidlReply({"u-1", "u-2"})).reply("+OK deleted");
        for (const QString &reply : c.endReplies)
            reply == "HANGUP" ? pop.hangUp() : pop.reply(reply);
        renew();
        ASSERT_TRUE(login(pop.port()));
        prompts.button(vbOK);
        EXPECT_EQ(processor->KillMail({{1, "u-1", "x"}, {2, "u-2", "y"}}), 0);
        EXPECT_EQ(prompts.messages().last(), c.message);
        EXPECT_EQ(prompts.pending(), 0);
    }
}

// Against a real POP3 server: returned mail becomes a list of the bounced
// addresses, and deletion removes exactly the picked messages.
TEST_F(ProcessorTest, RealServerReturnedMailAndDeletion)
{
    const auto real = startRealPop3({Ordinary, Bounce1, Subscribe, Bounce2});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked),
              (QStringList{"john.smith@gone.example.test|John|Smith", "mary.jones@closed.example.test|Mary|Jones"}));
    ASSERT_EQ(picked.size(), 2);

    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 2);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 2; }, 5000));

    // What is left is the ordinary mail and the subscription request.
    EXPECT_EQ(subscribersLeft(pop.port()), NotBounced);
}

// Against a real POP3 server: another client removes the first message and
// adds a letter carrying a picked bounce's Message-ID between the run and the
// deletion; exactly the two picked bounces go.
TEST_F(ProcessorTest, RealServerMailboxChangedBeforeTheDeletion)
{
    const auto real = startRealPop3({Ordinary, Bounce1, Subscribe, Bounce2});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    ASSERT_EQ(returnedMailRun(pop, picked).size(), 2);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_FALSE(picked[0].uniqueId.isEmpty());

    processor.reset();
    ASSERT_EQ(pop.removeMessages("<plain-1@friends.example.test>"), 1);
    pop.addMessage(QByteArray(Ordinary).replace("<plain-1@friends.example.test>", "<bounce-2@relay.example.test>"));
    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 2);
    EXPECT_TRUE(prompts.messages().isEmpty());

    EXPECT_EQ(subscribersLeft(pop.port()), NotBounced);
}

// Against a real POP3 server: subject phrases pick only the matching
// messages, and deletion removes exactly those.
TEST_F(ProcessorTest, RealServerPhrasesAndDeletion)
{
    const auto real = startRealPop3({Ordinary, Subscribe, Unsubscribe, Bounce1});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    ASSERT_TRUE(login(pop.port())) << pop.log().toStdString();
    processor->setSearchVariables(true, false, QStringList{"remove", "subscribe"});
    EXPECT_EQ(listRows(processor->processMailBox(false, picked, false)),
              (QStringList{"ann.reader@home.example.test|Ann|Reader", "bob.walker@work.example.test|Bob|Walker"}));
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].number, 2);
    EXPECT_EQ(picked[1].number, 3); // "remove: newsletter"

    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 2);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 2; }, 5000)) << pop.messagesLeft();
}

// Against a real POP3 server, looking for returned mail: an out-of-office
// answer and a person's reply, whose subjects match the rules and whose
// bodies quote a To line, are neither taken nor deleted; a delivery report
// gives its failed recipients whatever its subject (the address as sent and
// the one it was forwarded to), and never one of the program's own
// addresses.
TEST_F(ProcessorTest, RealServerReportsRepliesAndOwnAddresses)
{
    setOwnAddresses();
    const auto real = startRealPop3({fixtureMail("out-of-office.eml"), fixtureMail("reply.eml"),
                                     fixtureMail("report-final-recipient.eml"), fixtureMail("report-own-address.eml")});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked),
              (QStringList{"olivia@example.com|Olivia|Stone", "peggy@example.com|Peggy|Hill",
                           "rita.moreno@example.com|Rita|Moreno"}));
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].number, 3);
    EXPECT_EQ(picked[1].number, 4);

    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 2);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 2; }, 5000)) << pop.messagesLeft();
    EXPECT_EQ(subscribersLeft(pop.port()),
              (QStringList{"olivia@example.com|Olivia|Stone", "victor@example.com|Victor|Hugo"}));
}

// Against a real POP3 server: the To line a returned message quotes is read
// as a mail header, folded, without a blank after the colon, in lower case
// or with an encoded name; one that names only the program's own address
// gives nothing, and its message stays on the server.
TEST_F(ProcessorTest, RealServerReadsQuotedHeadersAsMailHeaders)
{
    setOwnAddresses();
    const auto real =
        startRealPop3({fixtureMail("bounce-folded-to.eml"), fixtureMail("bounce-to-no-blank.eml"),
                       fixtureMail("bounce-encoded-name.eml"), fixtureMail("bounce-own-address-quoted.eml")});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked),
              (QStringList{"tom.baker@example.com|Tom|Baker", "ursula.king@example.com|Ursula|King",
                           QStringLiteral("yolanda@example.com|Yolanda|G\u00F3mez")}));
    ASSERT_EQ(picked.size(), 3);

    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 3);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 1; }, 5000)) << pop.messagesLeft();
    EXPECT_EQ(pop.removeMessages("<own-1@mx.example.test>"), 1);
}

// Against a real POP3 server, looking for returned mail: a notice whose
// failure is not the recipient's own (a limit of rate, a loop, a refusal of
// our sender) removes nobody and stays on the server, and the status says
// which it found; a forward's
// failure takes the address we mailed and its target, and its notice goes.
TEST_F(ProcessorTest, RealServerKeepsAFailureThatIsNotTheirOwn)
{
    setOwnAddresses();
    const auto postfix = [](const QString &recipient, const QString &answer) {
        return ("Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.remote.test\r\nTo: news@ourcompany.test\r\n"
                "Subject: Undelivered Mail Returned to Sender\r\nMessage-ID: <" +
                recipient +
                ".notice@mx.remote.test>\r\n\r\n"
                "Your message could not be delivered to one or more recipients.\r\n\r\n"
                "<" +
                recipient + ">: host mx.remote.test[192.0.2.5] said: " + answer +
                "\r\n    (in reply to RCPT TO command)\r\n")
            .toUtf8();
    };
    const auto real = startRealPop3(
        {postfix("rate@example.com", "550 5.2.121 The recipient's per hour message receive limit from specific "
                                     "sender has been exceeded"),
         postfix("loop@example.com", "554 5.4.14 Hop count exceeded - possible mail loop"),
         postfix("gone@new.example (expanded from <gone@example.com>)", "550 5.1.1 User unknown"),
         postfix("live@example.com", "554 5.1.0 Sender address rejected: Access denied")});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked), (QStringList{"gone@example.com||", "gone@new.example||"}));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].number, 3);
    const QStringList kept = {
        "Message 1 stays on the server: the failure it gives is not the recipient's own (rate@example.com): a "
        "limit or a loop.",
        "Message 2 stays on the server: the failure it gives is not the recipient's own (loop@example.com): a "
        "limit or a loop.",
        "Message 4 stays on the server: the failure it gives is not the recipient's own (live@example.com): a "
        "refusal of our sender."};
    for (const QString &line : kept)
        EXPECT_TRUE(operations.contains(line)) << operations.join("\n").toStdString();
}

// Against a real POP3 server, looking for returned mail: each message gives
// only whom it shows to have failed, from the best evidence it holds, and
// only those messages are deleted. A read receipt and a challenge to prove
// oneself human, whose subjects read like returned mail, stay on the server.
TEST_F(ProcessorTest, RealServerTakesOnlyWhoFailed)
{
    setOwnAddresses();
    struct Mail
    {
        const char *file;
        QStringList taken;
    };
    const QList<Mail> mails = {
        {"receipt-displayed.eml", {}},
        {"bounce-body-final-recipient.eml", {"peggy@example.com|Peggy|Hill"}},
        {"bounce-auto-submitted.eml", {"rachel@example.com|Rachel|Green"}},
        {"bounce-transcript.eml", {"tina@example.com|Tina|Turner"}},
        {"challenge-response.eml", {}},
        {"report-utf8.eml",
         {QStringLiteral("j\u00F6rg@b\u00FCcher.example|J\u00F6rg|M\u00FCller"),
          QStringLiteral("zo\u00EB@example.com|Zo\u00EB|\u00C5ngstr\u00F6m")}},
    };
    QList<QByteArray> files;
    QStringList taken;
    QList<qint32> takenFrom;
    for (qsizetype i = 0; i < mails.size(); ++i) {
        files << fixtureMail(mails[i].file);
        taken << mails[i].taken;
        if (!mails[i].taken.isEmpty())
            takenFrom << qint32(i + 1);
    }
    taken.sort();
    const auto real = startRealPop3(files);
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked), taken);
    QList<qint32> pickedNumbers;
    for (const MarkedMessage &m : picked)
        pickedNumbers << m.number;
    EXPECT_EQ(pickedNumbers, takenFrom);

    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), takenFrom.size());
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 2; }, 5000)) << pop.messagesLeft();
    EXPECT_EQ(subscribersLeft(pop.port()),
              (QStringList{"olivia@example.com|Olivia|Stone", "walter@example.com|Walter|White"}));
}

// Against a real POP3 server, the subscription manager: an automatic answer
// whose subject holds the phrase is nobody's request; a sender with an
// internationalised address is taken like any other.
TEST_F(ProcessorTest, RealServerSubscriptionsLeaveAutomaticAnswers)
{
    const auto real =
        startRealPop3({Subscribe, fixtureMail("auto-reply-subscribe.eml"), fixtureMail("subscribe-utf8.eml")});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    ASSERT_TRUE(login(pop.port())) << pop.log().toStdString();
    processor->setSearchVariables(true, false, QStringList{"subscribe"});
    EXPECT_EQ(listRows(processor->processMailBox(false, picked, false)),
              (QStringList{"ann.reader@home.example.test|Ann|Reader",
                           QStringLiteral("zo\u00EB@example.com|Zo\u00EB|\u00C5ngstr\u00F6m")}));
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].number, 1);
    EXPECT_EQ(picked[1].number, 3);
}

// A returned-mail shape: a message, the addresses it must give and those
// it may give or not (not on any list, or known only second-hand).
struct Shape
{
    QString label;
    QByteArray mail;
    QStringList taken;
    QStringList optional;
    // It also names a recipient whose fate it does not tell, so it stays on
    // the server even though it gives addresses.
    bool stays = false;
    // It also names a subscriber it does not fail (refused for our mail, a
    // limit): it may stay on the server or leave it.
    bool mayStay = false;
};

// The addresses of a list of expected results, apart by blanks outside
// quotes ("-" for none).
QStringList expectedAddresses(const QString &text)
{
    static const QRegularExpression Address("(?:\"[^\"]*\"|[^\\s\"])+");
    QStringList addresses;
    for (QRegularExpressionMatchIterator it = Address.globalMatch(text); it.hasNext();)
        addresses << it.next().captured();
    return addresses == QStringList{"-"} ? QStringList() : addresses;
}

// The shapes a writer of tests/fixtures/returned-mail fills a maildir with
// that its list of expected results scores (each line begins with the
// shape's number: a writer may write shapes its list leaves unscored), each
// with the addresses the list gives ("-" for none) and those after "|
// optional:", a reason after " # " aside; empty when the writer cannot run
// (a failure then). A notice that gives addresses and names another address
// on the list (the writer's onlist.txt) may stay: it also tells of a
// subscriber refused beside the failed one, so it is kept as evidence.
QList<Shape> writtenShapes(int set)
{
    QTemporaryDir maildir;
    QProcess writer;
    writer.start("python3", {fixturePath(QString("returned-mail/shapes%1.py").arg(set)), maildir.path()});
    if (!writer.waitForFinished(120000) || writer.exitCode() != 0) {
        ADD_FAILURE() << "shapes" << set << ".py: " << writer.readAllStandardError().toStdString();
        return {};
    }
    QFile expected(fixturePath(QString("returned-mail/expected%1.txt").arg(set)));
    EXPECT_TRUE(expected.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(expected.readAll()).split('\n', Qt::SkipEmptyParts);
    const QDir box(maildir.filePath("new"));
    const QStringList files = box.entryList(QDir::Files, QDir::Name);
    EXPECT_GE(files.size(), lines.size());
    QFile onListFile(maildir.filePath("onlist.txt"));
    const QStringList onList = onListFile.open(QIODevice::ReadOnly)
                                   ? QString::fromUtf8(onListFile.readAll()).split('\n', Qt::SkipEmptyParts)
                                   : QStringList();
    QList<Shape> shapes;
    for (const QString &line : lines) {
        bool numbered = false;
        const qsizetype number = line.section(' ', 0, 0).toLongLong(&numbered);
        if (!numbered || number < 1 || number > files.size()) {
            ADD_FAILURE() << "expected" << set << ".txt names no shape written: " << line.toStdString();
            continue;
        }
        QFile file(box.filePath(files[number - 1]));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        static const QRegularExpression Reason("\\s#\\s");
        const QString results = line.section(" -> ", -1).section(Reason, 0, 0);
        Shape shape{line.section(" -> ", 0, -2), file.readAll(),
                    expectedAddresses(results.section("| optional:", 0, 0)),
                    expectedAddresses(results.section("| optional:", 1))};
        const QString text = QString::fromLatin1(shape.mail);
        shape.mayStay = !shape.taken.isEmpty() && std::any_of(onList.cbegin(), onList.cend(), [&](const QString &a) {
            return !shape.taken.contains(a, Qt::CaseInsensitive) && !shape.optional.contains(a, Qt::CaseInsensitive) &&
                   text.contains(a, Qt::CaseInsensitive);
        });
        shapes << shape;
    }
    return shapes;
}

// An Office 365 notice in HTML alone, all on one line of some 300 KB, as
// one mail system sends it.
QByteArray singleLineHtmlNotice()
{
    QByteArray html = "<html><head><style>p{margin:0}</style></head><body><p>Su mensaje a "
                      "<a href=\"mailto:ndr.line@example.com\">ndr.line@example.com</a> no se pudo entregar.</p>";
    while (html.size() < 300 * 1024)
        html += "<span style=\"color:#ffffff\">&nbsp;</span>";
    html += "<p><b>Informaci&oacute;n de diagn&oacute;stico para administradores:</b><br><br>"
            "ndr.line@example.com<br>Remote Server returned &#39;550 5.1.10 RESOLVER.ADR.RecipientNotFound; "
            "Recipient not found&#39;<br><br>Original message headers:</p></body></html>";
    return "Return-Path: <>\r\nFrom: Microsoft Outlook <postmaster@contoso.onmicrosoft.test>\r\n"
           "To: news@ourcompany.test\r\nSubject: No se puede entregar: Spring newsletter\r\n"
           "Message-ID: <ndr-line@contoso.onmicrosoft.test>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n" +
           html + "\r\n";
}

// Against a real POP3 server, looking for returned mail: every shape met so
// far, generated and written, in one mailbox, read by an account whose user
// name is the address the returned mail comes back to. Exactly the expected
// addresses (and perhaps the optional ones) are taken, and exactly the
// messages that gave them leave the server, unless they name a recipient
// they tell nothing of, which the status then names; an automatic answer, a
// reply, a challenge, a person's complaint, a read receipt or a delay
// notice stays whatever its envelope sender and subject.
TEST_F(ProcessorTest, RealServerShapesOfReturnedMail)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    home.write("Plenvox.ini", "[ApplicationDefaults]\r\nSendersEmailAddress=news@ourcompany.test\r\n");
    MailingFixture::addProfile("Spring", {{"From", "sender@example.com"},
                                          {"ReplyTo", "Replies <reply@example.com>"},
                                          {"ErrorsTo", "bounces@ourcompany.test"}});
    MailingFixture::addProfile("Winter", {{"From", "news@ourcompany.test"}, {"ReplyTo", "reply@ourcompany.test"}});
    struct Written
    {
        const char *file;
        QStringList taken;
        bool stays = false;
    };
    const QList<Written> written = {
        {"ordinary.eml", {}},
        {"subscribe.eml", {}},
        {"subscribe-utf8.eml", {}},
        {"unsubscribe-colon.eml", {}},
        {"auto-reply-subscribe.eml", {}},
        {"out-of-office.eml", {}},
        {"reply.eml", {}},
        {"receipt-displayed.eml", {}},
        {"challenge-response.eml", {}},
        {"bounce-unknown-user.eml", {"john.smith@gone.example.test"}},
        {"bounce-delivery-failure.eml", {"mary.jones@closed.example.test"}},
        {"bounce-reply-to.eml", {"victim9@example.com"}},
        // The Original-Recipient is the address as sent; the Final-Recipient
        // is given too, for a list that holds it.
        {"report-final-recipient.eml", {"olivia@example.com", "peggy@example.com"}},
        {"report-own-address.eml", {"rita.moreno@example.com"}},
        {"report-utf8.eml", {QStringLiteral("j\u00F6rg@b\u00FCcher.example"), QStringLiteral("zo\u00EB@example.com")}},
        {"bounce-folded-to.eml", {"tom.baker@example.com"}},
        {"bounce-to-no-blank.eml", {"ursula.king@example.com"}},
        {"bounce-encoded-name.eml", {"yolanda@example.com"}},
        {"bounce-own-address-quoted.eml", {}},
        {"bounce-body-final-recipient.eml", {"peggy@example.com"}},
        {"bounce-auto-submitted.eml", {"rachel@example.com"}},
        {"bounce-transcript.eml", {"tina@example.com"}},
        {"reply-empty-envelope.eml", {}},
        {"in-reply-to-empty-envelope.eml", {}},
        {"postmaster-complaint.eml", {}},
        {"delay-folded-subject.eml", {}},
        {"delay-folded-message-id.eml", {}},
        {"gmail-permanent.eml", {"gm@example.com"}},
        {"report-comment.eml", {"cm@example.com"}},
        {"qmail-notice.eml", {"q3a@example.com"}},
        {"report-text-qp.eml", {"quinn.printable.with.a.rather.long.local.part@example.com"}},
        {"report-text-base64.eml", {"bea.base@example.com"}},
        {"bounce-subject-unsubscribe.eml", {"una@example.com"}},
        {"report-subject-unsubscribe.eml", {"uwe.gone@example.com"}},
        {"challenge-mail-system-name.eml", {}},
        {"report-quoted-local-part.eml", {"\"john doe\"@example.com"}},
        {"bounce-quoted-local-part.eml", {"\"q.dot\"@example.com"}},
        {"exchange-german-text.eml", {"ex2@example.com"}},
        {"mdaemon-permanent.eml", {"md1@example.com"}},
        {"report-original-recipient.eml", {"member@club.example", "member.new@elsewhere.example"}},
        // A delay warning removes nobody, whatever numbers its quoted
        // subject or its text holds.
        {"delay-exim-price.eml", {}},
        {"delay-exim-advent.eml", {}},
        {"delay-postfix-text.eml", {}},
        // A postmaster's automatic answer names no failed recipient, with or
        // without a telephone number in its signature.
        {"postmaster-auto-reply.eml", {}},
        {"postmaster-auto-reply-phone.eml", {}},
        // Notices in HTML alone are read as their text.
        {"ndr-html-spanish.eml", {"ndr.es@example.com"}},
        {"ndr-html-italian-base64.eml", {"ndr.it@example.com"}},
        {"exchange2003-not-reached.eml", {"ex03@example.com"}},
        // The mail system gave up on its last temporary answer.
        {"sendmail-five-days.eml", {"sm5d@example.com"}},
        {"qmail-queue-too-long.eml", {"qlong@example.com"}},
        {"report-final-recipient-name.eml", {"anna.bell@example.com"}},
        // A bounce of a bounce: the account's own address is never taken,
        // nor the address the returned report was sent to.
        {"report-account-address.eml", {"fwd.dead@partner.example"}},
        {"report-bounce-of-bounce.eml", {"fwd.gone@partner.example", "inner.dead@example.com"}},
        // Exim lists both under its statement of permanent failure, with no
        // X-Failed-Recipients: the one refused and the one it gave up on.
        {"exim-two-failed.eml", {"ex2.refused@example.com", "ex2.gone@example.org"}},
        // The timed-out recipient has no answer: deleting would lose it.
        {"postfix-text-unanswered.eml", {"pf2.refused@example.com"}, true},
        {"exchange2003-time-limit.eml", {"ex03.late@example.com"}},
        {"postfix-french.eml", {"fr.parti@example.fr"}},
        {"report-without-type.eml", {"untyped.gone@partner.example"}},
        {"report-forwarded-twice.eml", {"fw2.gone@example.com"}},
        {"subject-address-only.eml", {"subj.only@example.com"}},
        // Notices of mail systems that tell of no failure name nobody,
        // whatever numbers stand after their labels: a quarantine, a
        // removed attachment, a moderator's hold, a delivery, a ticket.
        {"quarantine-notice.eml", {}},
        {"quarantine-german.eml", {}},
        {"attachment-removed.eml", {}},
        {"moderation-held.eml", {}},
        {"delivered-notice.eml", {}},
        {"postmaster-invoice-ticket.eml", {}},
        // A mail system's own failure notice needs no reply code, also
        // when it is marked as an automatic answer.
        {"exchange55-not-recognized.eml", {"ex55.gone@acme.example"}},
        {"exchange2000-flattened.eml", {"e2k.gone@corp.example"}},
        {"postfix-auto-host-not-found.eml", {"pfa.dns@nodomain.example"}},
        {"postfix-auto-file-too-large.eml", {"pfa.big@remote.test"}},
        {"postfix-auto-unknown-user.eml", {"pfa.nouser@remote.test"}},
        {"postfix-auto-forwarding-loop.eml", {"pfa.loop@remote.test"}},
        {"domino-no-route.eml", {"dom.noroute@partner.example"}},
    };
    QList<Shape> shapes;
    for (const Written &w : written)
        shapes << Shape{w.file, fixtureMail(w.file), w.taken, {}, w.stays};
    shapes << Shape{"HTML notice on one 300 KB line", singleLineHtmlNotice(), {"ndr.line@example.com"}, {}};
    for (int set = 1; set <= 14; ++set)
        shapes << writtenShapes(set);
    ASSERT_EQ(shapes.size(), written.size() + 1 + 89 + 39 + 55 + 56 + 13 + 49 + 52 + 91 + 99 + 98 + 111);

    QList<QByteArray> mails;
    QSet<QString> expected;
    QSet<QString> optional;
    QList<int> staying;
    QList<int> leaving;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        mails << shapes[i].mail;
        for (const QString &address : std::as_const(shapes[i].taken))
            expected.insert(address.toLower());
        for (const QString &address : std::as_const(shapes[i].optional))
            optional.insert(address.toLower());
        if (shapes[i].mayStay)
            continue;
        if (shapes[i].stays || (shapes[i].taken.isEmpty() && shapes[i].optional.isEmpty()))
            staying << int(i + 1);
        else if (!shapes[i].taken.isEmpty())
            leaving << int(i + 1);
    }
    const auto real = startRealPop3(mails, "returns@ourcompany.test");
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    QSet<QString> taken;
    for (const QString &row : returnedMailRun(pop, picked, "returns@ourcompany.test"))
        taken.insert(row.section('|', 0, -3).toLower()); // an address may hold "|"
    for (const QString &address : std::as_const(taken))
        EXPECT_TRUE(expected.contains(address) || optional.contains(address)) << "taken: " << address.toStdString();
    for (const QString &address : std::as_const(expected))
        EXPECT_TRUE(taken.contains(address)) << "missed: " << address.toStdString();
    QStringList keptNotices;
    for (const int number : staying)
        if (shapes[number - 1].stays)
            keptNotices
                << QString("Message %1 stays on the server: not every address it names was taken (").arg(number);
    QStringList keptSaid;
    for (const QString &line : std::as_const(operations))
        if (line.contains(" stays on the server: not every address") &&
            !shapes[line.section(' ', 1, 1).toInt() - 1].mayStay)
            keptSaid << line.left(line.indexOf('(') + 1);
    EXPECT_EQ(keptSaid.join(" / ").toStdString(), keptNotices.join(" / ").toStdString());

    deleteInNewConversation(pop.port(), picked, "returns@ourcompany.test");
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == mails.size() - picked.size(); }, 10000))
        << pop.messagesLeft();
    const QList<int> left = pop.addedMessagesLeft();
    for (const int number : staying)
        EXPECT_TRUE(left.contains(number)) << "taken from the server: " << shapes[number - 1].label.toStdString();
    for (const int number : leaving)
        EXPECT_FALSE(left.contains(number)) << "left on the server: " << shapes[number - 1].label.toStdString();
}

// Against a real POP3 server, the subscription manager in each of its
// modes: a bounce whose subject holds the phrase is nobody's request, nor
// is a notice from the mail system (MDaemon's) taken with all the mail; each
// stays on the server, where the returned-mail run then finds it.
TEST_F(ProcessorTest, RealServerSubscriptionsLeaveMailFromTheMailSystem)
{
    const auto real = startRealPop3({fixtureMail("bounce-subject-unsubscribe.eml"), Subscribe,
                                     fixtureMail("report-subject-unsubscribe.eml"), fixtureMail("subscribe-utf8.eml"),
                                     fixtureMail("mdaemon-permanent.eml")});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;
    const QString zoe = QStringLiteral("zo\u00EB@example.com|Zo\u00EB|\u00C5ngstr\u00F6m");
    struct Mode
    {
        const char *name;
        bool builtInRules;
        bool everyMessage;
        QStringList taken;
        QList<qint32> picked;
    };
    const QList<Mode> modes = {
        {"phrases", false, false, {"ann.reader@home.example.test|Ann|Reader", zoe}, {2, 4}},
        {"every message", false, true, {"ann.reader@home.example.test|Ann|Reader", zoe}, {2, 4}},
        {"built-in rules", true, false, {}, {}},
    };
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        renew();
        ASSERT_TRUE(login(pop.port())) << pop.log().toStdString();
        processor->setSearchVariables(true, mode.everyMessage, QStringList{"unsubscribe", "subscribe"});
        DeleteMessageList picked;
        const QString list = processor->processMailBox(mode.builtInRules, picked, false);
        EXPECT_EQ(list.isEmpty() ? QStringList() : listRows(list), mode.taken);
        QList<qint32> numbers;
        for (const MarkedMessage &m : picked)
            numbers << m.number;
        EXPECT_EQ(numbers, mode.picked);
    }

    renew();
    DeleteMessageList picked;
    EXPECT_EQ(returnedMailRun(pop, picked),
              (QStringList{"md1@example.com||", "una@example.com|Una|Gone", "uwe.gone@example.com|Uwe|Gone"}));
}

// A header that alone runs past what the rules read cannot be judged: the
// message is neither taken nor marked, the status says so, and the walk goes
// on with the next message.
TEST_F(ProcessorTest, HeaderTooLargeToJudgeStaysOnTheServer)
{
    QByteArray big = "From: Big Sender <big@home.example.test>\r\nSubject: subscribe\r\n";
    while (big.size() < 1100 * 1024)
        big += "X-Pad: " + QByteArray(70, 'p') + "\r\n";
    big += "\r\nHello.\r\n";
    scriptLogin({big, Subscribe});
    server.reply("-ERR no UIDL here").reply(topReply(big)).reply(topReply(Subscribe));
    ASSERT_TRUE(login());
    processor->setSearchVariables(true, true, std::nullopt);
    const QString list = processor->processMailBox(false, marked, false);
    EXPECT_EQ(listRows(list), QStringList{"ann.reader@home.example.test|Ann|Reader"});
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].number, 2);
    EXPECT_TRUE(
        operations.contains("Message 1 is too large to judge: its header alone is over 1 MB. It stays on the server."));
    EXPECT_TRUE(operations.contains("1 message too large to judge stays on the server."));
}

// A bounce that returns a big original is judged by its start, where the
// report stands, and is found again for the deletion.
TEST_F(ProcessorTest, RealServerBigBounceIsJudgedByItsStart)
{
    QByteArray bigBounce = fixtureMail("report-final-recipient.eml");
    QByteArray pad;
    while (pad.size() < 6 * 1024 * 1024)
        pad += QByteArray(76, 'Q') + "\r\n";
    bigBounce.replace("Hello\r\n--=_dsn1--", QByteArray("Hello\r\n").append(pad).append("--=_dsn1--"));
    const auto real = startRealPop3({bigBounce, Bounce1});
    if (!real)
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    DovecotPop3 &pop = real->pop;

    DeleteMessageList picked;
    const QStringList rows = returnedMailRun(pop, picked);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith("john.smith@gone.example.test|"));
    EXPECT_TRUE(rows[1].startsWith("olivia@example.com|"));
    EXPECT_TRUE(rows[2].startsWith("peggy@example.com|"));
    EXPECT_EQ(deleteInNewConversation(pop.port(), picked), 2);
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 0; }, 5000));
}

} // namespace
