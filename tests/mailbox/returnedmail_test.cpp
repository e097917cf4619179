#include "mailbox/returnedmail.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QSet<QString> Own = {"news@ourcompany.test"};

// The addresses a message gives as failed, apart by blanks.
std::string failedIn(const QByteArray &message)
{
    QStringList taken;
    for (const FoundAddress &f : returnedRecipients(message, Own).failed)
        taken << f.address;
    return taken.join(' ').toStdString();
}

// The addresses whose failure a message gives is not their own (an answer
// read, but one that names no cause of theirs), apart by blanks.
std::string notTheirOwnIn(const QByteArray &message)
{
    return returnedRecipients(message, Own).notTheirOwn.join(' ').toStdString();
}

// A notice of the mail system with its own text, as it arrives: empty
// envelope sender, a MAILER-DAEMON sender, UTF-8 text.
QByteArray notice(const QString &subject, const QString &text, const QString &fields = {})
{
    return ("Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.remote.test>\r\n"
            "To: news@ourcompany.test\r\nSubject: " +
            subject + "\r\n" + fields + "\r\n" + text + "\r\n")
        .toUtf8();
}

// The header of our mailing to Ann as a notice copies it.
const QString CopiedHeader =
    "From: Our News <news@ourcompany.test>\r\nTo: Ann Lee <ann@example.com>\r\nSubject: Winter newsletter\r\n";

// The copy of a mailing with that header that a notice returns below its
// own text.
QString copyOf(const QString &header)
{
    return "\r\n------ This is a copy of the message, including all the headers. ------\r\n\r\n" + header +
           "\r\nDear reader,\r\n";
}

const QString Copy = copyOf(CopiedHeader);

struct NoticeCase
{
    const char *name;
    QString subject;
    QString text;
    std::string failed; // "" for nobody
};

void expectEach(const QList<NoticeCase> &cases, const QString &fields = {})
{
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failedIn(notice(c.subject, c.text, fields)), c.failed);
    }
}

// A temporary failure (a 4xx reply or a 4.x.x status anywhere, words saying
// the mail system tries again, in any language the rules read) makes the
// notice a delay, which names nobody; a notice that says it gave up, or
// whose last answer is permanent, still names the address. An imperative
// to the reader ("try again") is no promise of the mail system's.
TEST(ReturnedMailTemporary, ADelayNamesNobody)
{
    const QString undelivered = "Undelivered Mail Returned to Sender";
    expectEach({
        {"QuotaInParentheses", "Mail delivery failed: returning message to sender",
         "Your message to ann@example.com could not be delivered at this time because the recipient's mailbox "
         "is full (452 4.2.2 Over quota). We will attempt delivery again over the next 48 hours.\r\n" +
             Copy,
         ""},
        {"NotYetInTheSubject", "Message not delivered yet",
         "Your message to ann@example.com could not be delivered.\r\nWe'll keep trying for 3 more days.\r\n" + Copy,
         ""},
        {"StatusInRunningText", "Delivery Status Notification (Failure)",
         "Delivery to ann@example.com failed temporarily (4.2.2 mailbox full).\r\n" + Copy, ""},
        {"TypographicContraction", "Returned mail: see transcript for details",
         QString::fromUtf8("Your message was not delivered to ann@example.com: the mailbox is over quota.\r\n"
                           "We\u2019ll try again in 30 minutes.\r\n") +
             Copy,
         ""},
        {"NotBeenDeliveredYet", undelivered, "Your message has not been delivered to the recipient yet.\r\n" + Copy,
         ""},
        {"WillTryLater", "Delivery Status Notification (Failure)",
         "The mail system will try again later to deliver your message to ann@example.com.\r\n" + Copy, ""},
        {"German", undelivered,
         QString::fromUtf8("Ihre Nachricht an ann@example.com konnte noch nicht zugestellt werden. "
                           "Wir versuchen es in 2 Stunden erneut.\r\n") +
             Copy,
         ""},
        {"French", undelivered,
         QString::fromUtf8("Votre message pour ann@example.com n'a pas encore pu \u00EAtre remis. "
                           "Nous r\u00E9essaierons plus tard.\r\n") +
             Copy,
         ""},
        {"Spanish", undelivered,
         QString::fromUtf8("Su mensaje para ann@example.com todav\u00EDa no se ha entregado. "
                           "Seguiremos intent\u00E1ndolo durante 2 d\u00EDas.\r\n") +
             Copy,
         ""},
        {"Portuguese", undelivered,
         QString::fromUtf8("Sua mensagem para ann@example.com ainda n\u00E3o foi entregue. "
                           "Tentaremos novamente nas pr\u00F3ximas 24 horas.\r\n") +
             Copy,
         ""},
        {"Italian", undelivered,
         QString::fromUtf8("Il messaggio per ann@example.com non \u00E8 stato ancora consegnato. "
                           "Riproveremo pi\u00F9 tardi.\r\n") +
             Copy,
         ""},
        {"Dutch", undelivered,
         "Uw bericht aan ann@example.com is nog niet afgeleverd. We blijven het nog 3 dagen proberen.\r\n" + Copy, ""},
        {"Swedish", undelivered,
         QString::fromUtf8("Ditt meddelande till ann@example.com har inte levererats \u00E4nnu. "
                           "Vi f\u00F6rs\u00F6ker igen om en timme.\r\n") +
             Copy,
         ""},
        {"Polish", undelivered,
         QString::fromUtf8("Wiadomo\u015B\u0107 do ann@example.com nie zosta\u0142a jeszcze dostarczona. "
                           "Ponowimy pr\u00F3b\u0119 za godzin\u0119.\r\n") +
             Copy,
         ""},
        {"Korean", undelivered,
         QString::fromUtf8("ann@example.com \uB2D8\uC5D0\uAC8C \uBCF4\uB0B8 \uBA54\uC77C\uC774 \uC544\uC9C1 "
                           "\uC804\uB2EC\uB418\uC9C0 \uC54A\uC558\uC2B5\uB2C8\uB2E4. \uC7A0\uC2DC \uD6C4 "
                           "\uB2E4\uC2DC \uC2DC\uB3C4\uD569\uB2C8\uB2E4.\r\n") +
             Copy,
         ""},
        // It gave up: the last answer is permanent, or it says so.
        {"PermanentAfterTheDelays", "Delivery Status Notification (Failure)",
         "Delivery to ann@example.com was deferred for 5 days (451 4.4.1 No answer from host).\r\n"
         "The last attempt was refused: 550 5.1.1 User unknown\r\n" +
             Copy,
         "ann@example.com"},
        {"QueueTooLong", "failure notice",
         "<ann@example.com>:\r\nConnected to 192.0.2.8 but connection died. (#4.4.2)\r\n"
         "I'm not going to try again; this message has been in the queue too long.\r\n" +
             Copy,
         "ann@example.com"},
        {"ImperativeToTheReader", undelivered,
         "Your message to ann@example.com could not be delivered: the address does not exist.\r\n"
         "Please check the address and try again later.\r\n" +
             Copy,
         "ann@example.com"},
    });
}

// A notice saying the message got through, is held or waits names nobody,
// whatever words stand between the readings, in any language the rules
// read; "unknown" alone (unknown senders) is no failure.
TEST(ReturnedMailNoFailure, HeldPassedOnOrWaitingNamesNobody)
{
    const QString undelivered = "Undelivered Mail Returned to Sender";
    expectEach({
        {"PortugueseQuarantine", "Mensagem retida: Winter newsletter",
         "Sua mensagem para ann@example.com foi retida em quarentena pelo filtro de conte\u00FAdo.\r\n"
         "Your message to ann@example.com was not delivered: it was held for analysis by the content filter.\r\n" +
             Copy,
         ""},
        {"AttachmentNamedBetween", "Message changed: Winter newsletter",
         "The attachment 'winter-catalogue.zip' in your message to ann@example.com was rejected by our content "
         "policy and removed. The message itself was passed on.\r\n" +
             Copy,
         ""},
        {"ChallengeOfUnknownSenders", "Please confirm your message",
         "Our system holds mail from unknown senders until they confirm. Reply to this notice to have your "
         "message to ann@example.com passed to its recipient.\r\n" +
             Copy,
         ""},
        {"GermanHeld", undelivered,
         QString::fromUtf8("Ihre Nachricht an ann@example.com wurde zur Pr\u00FCfung angehalten.\r\n") + Copy, ""},
        {"FrenchHeld", undelivered,
         QString::fromUtf8("Votre message pour ann@example.com a \u00E9t\u00E9 retenu pour analyse.\r\n") + Copy, ""},
        {"SpanishHeld", undelivered,
         "Su mensaje para ann@example.com ha sido retenido hasta que el administrador lo revise.\r\n" + Copy, ""},
        {"ItalianWaiting", undelivered,
         QString::fromUtf8("Il messaggio per ann@example.com \u00E8 stato trattenuto in attesa di verifica.\r\n") +
             Copy,
         ""},
        {"DutchAttachment", undelivered,
         "De bijlage 'factuur.pdf' van uw bericht is door ons beleid geblokkeerd en verwijderd. "
         "Het bericht zelf is doorgestuurd.\r\n" +
             Copy,
         ""},
        {"SwedishHeld", undelivered,
         QString::fromUtf8("Ditt meddelande till ann@example.com har h\u00E5llits kvar f\u00F6r granskning.\r\n") +
             Copy,
         ""},
        {"PolishHeld", undelivered,
         QString::fromUtf8("Wiadomo\u015B\u0107 do ann@example.com zosta\u0142a wstrzymana do czasu "
                           "zatwierdzenia przez moderatora.\r\n") +
             Copy,
         ""},
        {"KoreanHeld", undelivered,
         QString::fromUtf8("ann@example.com \uB2D8\uC5D0\uAC8C \uBCF4\uB0B8 \uBA54\uC77C\uC774 \uAD00\uB9AC\uC790 "
                           "\uC2B9\uC778\uC744 \uC704\uD574 \uBCF4\uB958\uB418\uC5C8\uC2B5\uB2C8\uB2E4.\r\n") +
             Copy,
         ""},
        {"AwaitingApproval", undelivered,
         "Your message to ann@example.com awaits the list owner's approval.\r\n" + Copy, ""},
        {"DeliveredAcrossWords", undelivered,
         "Your message to ann@example.com has, despite a warning of the virus scanner, been delivered.\r\n" + Copy, ""},
    });
}

// What the notice says of dead addresses is read: a no-failure word only
// counts in the notice's own words about this message, an answer is known
// by its shape, and layout and character sets do not hide it.
TEST(ReturnedMailFailure, DeadAddressesAreNamed)
{
    const QString undelivered = "Undelivered Mail Returned to Sender";
    expectEach({
        {"QmailAnswerSaysChanged", "failure notice",
         "Hi. This is the qmail-send program at mx.remote.test.\r\n"
         "I'm afraid I wasn't able to deliver your message to the following addresses.\r\n"
         "This is a permanent error; I've given up. Sorry it didn't work out.\r\n\r\n"
         "<ann@example.com>:\r\n192.0.2.1 does not like recipient.\r\n"
         "Remote host said: 550 5.1.1 <ann@example.com>: This mailbox has been changed\r\n"
         "Giving up on 192.0.2.1.\r\n",
         "ann@example.com"},
        {"ReleasedThenRefused", undelivered,
         "Your message to ann@example.com was released from quarantine by the administrator.\r\n\r\n"
         "The next server then refused it:\r\n550 5.1.1 <ann@example.com>: User unknown\r\n",
         "ann@example.com"},
        {"ExchangeFooterOfQuarantines", "Undeliverable: Winter newsletter",
         "Delivery has failed to these recipients or groups:\r\n\r\nann@example.com\r\n"
         "The e-mail address you entered couldn't be found.\r\n\r\n"
         "Diagnostic information for administrators:\r\n\r\nGenerating server: ex1.corp.example\r\n\r\n"
         "ann@example.com\r\n#550 5.1.1 RESOLVER.ADR.RecipNotFound; not found ##\r\n\r\n"
         "Corp mail service: suspicious messages are quarantined for 30 days.\r\n",
         "ann@example.com"},
        {"NotDeliveredSuccessfully", "Mail delivery report", "Your message was not delivered successfully.\r\n" + Copy,
         "ann@example.com"},
        {"KoreanSubjectLabel", undelivered,
         QString::fromUtf8("\uB2E4\uC74C \uC218\uC2E0\uC790\uC5D0\uAC8C \uBA54\uC77C\uC744 \uC804\uB2EC\uD560 "
                           "\uC218 \uC5C6\uC2B5\uB2C8\uB2E4.\r\n\r\n\uC81C\uBAA9: Successfully delivered: "
                           "winter offers\r\n\r\nann@example.com\r\n550 User unknown\r\n"),
         "ann@example.com"},
        {"SwedishSubjectLabel", undelivered,
         QString::fromUtf8("Meddelandet kunde inte levereras.\r\n\u00C4mne: winter catalogue, "
                           "parcels held until Friday\r\n\r\nann@example.com\r\n550 User unknown\r\n"),
         "ann@example.com"},
        {"DutchServerAnswer", "Onbestelbaar bericht",
         "ann@example.com\r\nAntwoord van de server: 550 Gebruiker onbekend\r\n", "ann@example.com"},
        {"ServerToldUs", undelivered,
         "ann@example.com\r\nThe remote server told us: 550 Requested action not taken: mailbox unavailable\r\n",
         "ann@example.com"},
        {"RespondedWithoutColon", undelivered,
         "ann@example.com\r\nThe recipient's server responded with 550 Requested action not taken: mailbox "
         "unavailable\r\n",
         "ann@example.com"},
        {"RemoteServerLabel", undelivered,
         "ann@example.com\r\nRemote server: 550 Requested action not taken: mailbox unavailable\r\n",
         "ann@example.com"},
        {"KoreanReturnReason", undelivered,
         QString::fromUtf8(
             "ann@example.com\r\n\uBC18\uC1A1 \uC0AC\uC720: 550 Requested action not taken: mailbox unavailable\r\n"),
         "ann@example.com"},
        {"RecipientAndStatusWords", undelivered,
         QString::fromUtf8("Recipient: ann@example.com\r\nStatus: Undeliverable \u2013 User not found\r\n"),
         "ann@example.com"},
        {"EntryWithATrailingBlank", undelivered,
         "  ann@example.com \r\n    550 Requested action not taken: mailbox unavailable\r\n", "ann@example.com"},
        {"EntryWithATrailingTab", undelivered,
         "  ann@example.com\t\r\n    550 Requested action not taken: mailbox unavailable\r\n", "ann@example.com"},
        {"FlattenedReportFields", undelivered,
         "Reporting-MTA: dns; mx.remote.test\r\n\r\nFinal-Recipient: rfc822; ann@example.com\r\n"
         "Status: 5.1.1\r\nDiagnostic-Code: smtp; 550 5.1.1 User unknown\r\n",
         "ann@example.com"},
        {"AddressInASentenceAnswerAfterABlankLine", undelivered,
         "Your message to ann@example.com could not be delivered.\r\n\r\nThe server said:\r\n"
         "550 Requested action not taken: mailbox unavailable\r\n",
         "ann@example.com"},
    });
    // An automatic notice names its address by a code label's number.
    expectEach({{"ErrorNumberOfAnAutomaticNotice", "Delivery report",
                 "ann@example.com\r\nError number: 550\r\nUser unknown\r\n", "ann@example.com"}},
               "Auto-Submitted: auto-replied\r\n");
    // A code label's bare number is an answer that names no cause: nobody.
    const QByteArray bareCode = notice(undelivered, "Recipient: ann@example.com\r\nStatus code: 550\r\n");
    EXPECT_EQ(failedIn(bareCode), "");
    EXPECT_EQ(notTheirOwnIn(bareCode), "ann@example.com");
}

// Three dead addresses in the shapes their providers send: a qmail-like
// "Not a valid recipient", a Chinese notice in HTML alone whose labels and
// reason stand in table cells without a code, and a Russian notice in KOI8-R
// 8-bit with words of a disabled account and no code.
TEST(ReturnedMailFailure, ThreeProvidersDeadShapesAreNamed)
{
    EXPECT_EQ(failedIn(notice("Failure Notice",
                              "Sorry, we were unable to deliver your message to the following address.\r\n\r\n"
                              "<ann@example.com>:\r\n554: delivery error: dd Not a valid recipient - "
                              "atlas1.mail.example.com\r\n\r\n--- Below this line is a copy of the message.\r\n" +
                                  Copy)),
              "ann@example.com");

    QStringEncoder gb2312("GB2312");
    const QString table = QString::fromUtf8(
        "<html><body><div>\u60A8\u597D\uFF0C\u60A8\u53D1\u9001\u7684\u90AE\u4EF6\u672A\u80FD\u6210\u529F\u6295"
        "\u9012\u3002</div><table><tr><td>\u6536\u4EF6\u4EBA\uFF1A</td><td>ann@example.cn</td></tr><tr><td>\u4E3B"
        "\u9898\uFF1A</td><td>Winter newsletter</td></tr><tr><td>\u9000\u4FE1\u539F\u56E0\uFF1A</td><td>\u6536"
        "\u4EF6\u4EBA\u5730\u5740\u4E0D\u5B58\u5728\uFF0C\u8BF7\u6838\u5B9E\u540E\u91CD\u65B0\u53D1\u9001"
        "\u3002</td></tr></table></body></html>");
    EXPECT_EQ(failedIn("Return-Path: <>\r\nFrom: postmaster@mail.provider.cn\r\nTo: news@ourcompany.test\r\n"
                       "Subject: =?gb2312?B?z7XNs83L0MU=?=\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: text/html; charset=gb2312\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       QByteArray(gb2312.encode(table)).toBase64() + "\r\n"),
              "ann@example.cn");

    QStringEncoder koi8("KOI8-R");
    const QString russian = QString::fromUtf8(
        "\u042D\u0442\u043E \u043F\u0438\u0441\u044C\u043C\u043E \u0441\u043E\u0437\u0434\u0430\u043D\u043E "
        "\u0430\u0432\u0442\u043E\u043C\u0430\u0442\u0438\u0447\u0435\u0441\u043A\u0438.\r\n\r\n"
        "\u0421\u043E\u043E\u0431\u0449\u0435\u043D\u0438\u0435 \u043D\u0435 \u0443\u0434\u0430\u043B"
        "\u043E\u0441\u044C \u0434\u043E\u0441\u0442\u0430\u0432\u0438\u0442\u044C \u043E\u0434\u043D"
        "\u043E\u043C\u0443 \u0438\u043B\u0438 \u043D\u0435\u0441\u043A\u043E\u043B\u044C\u043A\u0438"
        "\u043C \u043F\u043E\u043B\u0443\u0447\u0430\u0442\u0435\u043B\u044F\u043C.\r\n\r\n"
        "Local mailbox ann@example.ru is unavailable: account is disabled\r\n\r\n"
        "\u0410\u0434\u0440\u0435\u0441 \u043F\u043E\u043B\u0443\u0447\u0430\u0442\u0435\u043B\u044F: "
        "ann@example.ru\r\n\r\n--- \u0417\u0430\u0433\u043E\u043B\u043E\u0432\u043A\u0438 ---\r\n"
        "From: Our News <news@ourcompany.test>\r\nTo: ann@example.ru\r\nSubject: Winter newsletter\r\n");
    EXPECT_EQ(failedIn("Return-Path: <>\r\nFrom: mailer-daemon@corp.example.ru\r\nTo: news@ourcompany.test\r\n"
                       "Subject: =?koi8-r?B?7sUg1cTBzM/T2CDEz9PUwdfJ1Ngg0MnT2M3P?=\r\nAuto-Submitted: auto-replied\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=koi8-r\r\n"
                       "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                       QByteArray(koi8.encode(russian)) + "\r\n"),
              "ann@example.ru");
}

// A notice in HTML alone laid out in table cells reads each cell as a line.
TEST(ReturnedMailFailure, HtmlTableCellsAreLines)
{
    const QByteArray html =
        notice("Undelivered Mail Returned to Sender",
               "<html><body><p>Your message could not be delivered.</p><table>"
               "<tr><td>ann@example.com</td><td>550 Requested action not taken: mailbox unavailable</td></tr>"
               "<tr><td>bob@example.com</td><td>250 2.0.0 Ok</td></tr></table></body></html>",
               "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n");
    EXPECT_EQ(failedIn(html), "ann@example.com");
}

// Every text part is read in the character set it declares, also when it
// travels as it stands (7-bit or 8-bit), not only base64 or quoted-printable.
TEST(ReturnedMailFailure, TextPartsAreReadInTheirCharacterSet)
{
    struct Case
    {
        const char *charset;
        QByteArray answer; // the answer line in that character set
    };
    const QList<Case> cases = {
        {"ISO-2022-JP", "\x1B$BM}M3\x1B(B: 550 Requested action not taken: mailbox unavailable"},
        {"Shift_JIS", "\x97\x9D\x97R\x81"
                      "F550 Requested action not taken: mailbox unavailable"},
        {"EUC-KR", "\xBF\xF8\xC0\xCE: 550 Requested action not taken: mailbox unavailable"},
        {"GB2312", "\xD4\xAD\xD2\xF2\xA3\xBA"
                   "550 Requested action not taken: mailbox unavailable"},
        {"GBK", "\xB4\xED\xCE\xF3\xA3\xBA"
                "550 Requested action not taken: mailbox unavailable"},
        {"Big5", "\xAD\xEC\xA6]\xA1G550 Requested action not taken: mailbox unavailable"},
        {"KOI8-R", "\xF0\xD2\xC9\xDE\xC9\xCE\xC1: 550 Requested action not taken: mailbox unavailable"},
        {"ISO-8859-2", "B\xB3\xB1"
                       "d: 550 Requested action not taken: mailbox unavailable"},
        {"windows-1251", "\xCF\xF0\xE8\xF7\xE8\xED\xE0: 550 Requested action not taken: mailbox unavailable"},
        {"windows-1250", "D\xF9vod: 550 Requested action not taken: mailbox unavailable"},
        {"ISO-8859-7", "\xC1\xE9\xF4\xDF\xE1: 550 Requested action not taken: mailbox unavailable"},
    };
    for (const Case &c : cases) {
        const QByteArray head = "Return-Path: <>\r\nFrom: MAILER-DAEMON@mx.remote.test\r\n"
                                "Subject: Undelivered Mail Returned to Sender\r\nMIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=" +
                                QByteArray(c.charset) + "\r\n";
        const QByteArray text = "ann@example.com\r\n" + c.answer + "\r\n";
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(failedIn(head + "Content-Transfer-Encoding: 8bit\r\n\r\n" + text), "ann@example.com");
        EXPECT_EQ(failedIn(head + "Content-Transfer-Encoding: base64\r\n\r\n" + text.toBase64() + "\r\n"),
                  "ann@example.com");
    }
}

// A notice's parts are those a mail reader finds: a part's header ends at
// its first line that is no field, a body that ends before its closing
// boundary line keeps its last part, and a boundary that extends the outer
// one is no line of the outer's.
TEST(ReturnedMailFailure, TheNoticesPartsAreThoseAMailReaderFinds)
{
    const QString fields = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XYZ\"\r\n";
    expectEach(
        {
            {"a part's header ended by its first line that is no field", "Undelivered Mail Returned to Sender",
             "--XYZ\r\nContent-Type: text/plain\r\n"
             "Delivery to ann@example.com failed: 550 5.1.1 user unknown\r\n\r\n"
             "-- The mail system\r\n--XYZ--",
             "ann@example.com"},
            {"a body that ends before its closing boundary line", "Undelivered Mail Returned to Sender",
             "--XYZ\r\nContent-Type: text/plain\r\n\r\n<ann@example.com>: 550 5.1.1 user unknown", "ann@example.com"},
            {"an inner boundary that extends the outer one", "Undelivered Mail Returned to Sender",
             "--XYZ\r\nContent-Type: multipart/alternative; boundary=\"XYZ-alt\"\r\n\r\n"
             "--XYZ-alt\r\nContent-Type: text/plain\r\n\r\n<ann@example.com>: 550 5.1.1 user unknown\r\n"
             "--XYZ-alt\r\nContent-Type: text/html\r\n\r\n<p>&lt;ann@example.com&gt;: 550 5.1.1</p>\r\n"
             "--XYZ-alt--\r\n--XYZ--",
             "ann@example.com"},
        },
        fields);
}

// Ordinary numbered lines (durations, prices, counts, identifiers, sizes)
// in a notice from the mail system that states no failure, marked as
// automatic or not, are no server's answer, whatever label stands before
// them; a server's answer, known by its shape, names the one recipient the
// notice returns.
TEST(ReturnedMailFailure, ANumberWithAUnitIsNoAnswer)
{
    const QString head = "Your message was processed by mx.remote.test.\r\n\r\n";
    const QString quotedOne = "\r\n\r\nFrom: news@ourcompany.test\r\nTo: Ann Lee <ann@example.com>\r\n";
    const QString automatic = "Auto-Submitted: auto-generated\r\n";
    const QStringList ordinary = {
        // English
        "Average response: 500 minutes",
        "Failed login attempts: 512 this week",
        "Errors: 503",
        "Response time '500 ms'",
        "Reply: 550 EUR refund approved",
        "Rejected messages: 554",
        "Error count: 553",
        "Answer size: 512 KB",
        // German
        "Antwortzeit: 500 ms",
        "Fehleranzahl: 512",
        "Grund: 500 Euro",
        "Antwort: 550 Minuten",
        QString::fromUtf8("Fehler: 503 St\u00FCck"),
        QString::fromUtf8("R\u00FCckmeldung: 520 Tage"),
        // Dutch
        "Antwoordtijd: 500 ms",
        "Foutaantal: 512",
        "Reden: 500 euro",
        "Antwoord: 550 minuten",
        "Fouten: 503 deze week",
        "Reactie van de server: 512 KB",
        // French
        QString::fromUtf8("Temps de r\u00E9ponse : 500 ms"),
        "Nombre d'erreurs : 512",
        "Raison : 500 euros",
        QString::fromUtf8("R\u00E9ponse : 550 minutes"),
        "Erreurs : 503 cette semaine",
        "Motif : 551 jours",
        // Spanish
        "Tiempo de respuesta: 500 ms",
        QString::fromUtf8("N\u00FAmero de errores: 512"),
        "Motivo: 500 euros",
        "Respuesta: 550 minutos",
        "Errores: 503 esta semana",
        QString::fromUtf8("Causa: 552 d\u00EDas"),
        // Portuguese
        "Tempo de resposta: 500 ms",
        QString::fromUtf8("N\u00FAmero de erros: 512"),
        "Motivo: 500 reais",
        "Resposta: 550 minutos",
        "Erros: 503 esta semana",
        "Causa: 554 dias",
        // Italian
        "Tempo di risposta: 500 ms",
        "Numero di errori: 512",
        "Motivo: 500 euro",
        "Risposta: 550 minuti",
        "Errori: 503 questa settimana",
        "Causa: 552 giorni",
        // Swedish
        "Svarstid: 500 ms",
        "Antal fel: 512",
        "Svar: 500 kr",
        "Orsak: 550 kronor",
        "Fel: 503 denna vecka",
        "Svar: 550 minuter",
        // Polish
        "Czas odpowiedzi: 500 ms",
        QString::fromUtf8("Liczba b\u0142\u0119d\u00F3w: 512"),
        QString::fromUtf8("Pow\u00F3d: 500 z\u0142"),
        QString::fromUtf8("Odpowied\u017A: 550 minut"),
        QString::fromUtf8("B\u0142\u0119dy: 503 w tym tygodniu"),
        "Przyczyna: 552 dni",
        // Korean
        QString::fromUtf8("\uC751\uB2F5 \uC2DC\uAC04: 500 ms"),
        QString::fromUtf8("\uC624\uB958 \uC218: 512"),
        QString::fromUtf8("\uC0AC\uC720: 500 \uC6D0"),
        QString::fromUtf8("\uC751\uB2F5: 550 \uBD84"),
        QString::fromUtf8("\uC624\uB958: 503 \uAC74"),
        QString::fromUtf8("\uC6D0\uC778: 552 \uC77C"),
        // Identifiers and sizes after answer words; counts without a label
        "Response ID: 550-7F3A",
        "Error reference: 551/2025",
        "Reply size: 554 bytes",
        "Answer: 550 GB free",
        "Returned: 503 items",
        "Replies: 550 so far",
        "550 new subscribers this week",
        "We sent 552 messages today",
        "In the queue: 452 messages",
        "Remote servers: 512 online",
    };
    ASSERT_GE(ordinary.size(), 60);
    const QStringList answers = {
        "Antwoord van de server: 550 Gebruiker onbekend",
        "The remote server told us: 550 Requested action not taken: mailbox unavailable",
        "The recipient's server responded with 550 Requested action not taken: mailbox unavailable",
        "Remote server: 550 Requested action not taken: mailbox unavailable",
        QString::fromUtf8("\uBC18\uC1A1 \uC0AC\uC720: 550 Requested action not taken: mailbox unavailable"),
        "Grund: 550 Benutzer unbekannt",
        "Svar: 550 Mailbox unavailable",
        "Reason: 550 <ann@example.com> mailbox unavailable",
    };
    for (const QString &line : ordinary) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(failedIn(notice("Message notice", head + line + quotedOne, automatic)), "");
        EXPECT_EQ(failedIn(notice("Message notice", head + line + quotedOne)), "");
    }
    for (const QString &line : answers) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(failedIn(notice("Message notice", head + line + quotedOne, automatic)), "ann@example.com");
    }
    // A bare code after a code label is an answer, but one that names no
    // cause: nobody is named, and the notice tells whom it answered for.
    for (const QString &line : {"Error number: 550", "Status code: 550"}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(failedIn(notice("Message notice", head + line + quotedOne, automatic)), "");
        EXPECT_EQ(notTheirOwnIn(notice("Message notice", head + line + quotedOne, automatic)), "ann@example.com");
    }
}

// A role address's automatic answer ("This mailbox is not monitored") with
// our message to Ann attached, holding a text of the helpdesk's.
QByteArray helpdeskAnswer(const QString &text)
{
    return ("Return-Path: <>\r\nFrom: Helpdesk <postmaster@acme.example>\r\nTo: news@ourcompany.test\r\n"
            "Subject: Automatic reply: Winter newsletter\r\nAuto-Submitted: auto-replied\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"R\"\r\n\r\n--R\r\nContent-Type: text/plain; "
            "charset=utf-8\r\n\r\nThis mailbox is not monitored; your request has been passed to our "
            "helpdesk.\r\n\r\n" +
            text +
            "\r\n\r\nKind regards\r\n--R\r\nContent-Type: message/rfc822\r\n\r\n"
            "From: Our News <news@ourcompany.test>\r\nTo: Ann Lee <ann@example.com>\r\n"
            "Subject: Winter newsletter\r\n\r\nDear reader,\r\n--R--\r\n")
        .toUtf8();
}

// A delivery-status report from the mail system for Ann with its Status and
// Diagnostic-Code, a copy of our mailing's header after it.
QByteArray report(const QString &status, const QString &diagnostic, const QString &fields = {},
                  const QString &copied = CopiedHeader)
{
    return ("Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.remote.test>\r\n"
            "To: news@ourcompany.test\r\nSubject: Undelivered Mail Returned to Sender\r\n" +
            fields +
            "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\r\n\r\n"
            "--R\r\nContent-Type: text/plain\r\n\r\nYour message could not be delivered.\r\n\r\n"
            "--R\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.remote.test\r\n\r\n"
            "Final-Recipient: rfc822; ann@example.com\r\nAction: failed\r\nStatus: " +
            status + "\r\nDiagnostic-Code: smtp; " + diagnostic +
            "\r\n\r\n--R\r\nContent-Type: text/rfc822-headers\r\n\r\n" + copied + "\r\n--R--\r\n")
        .toUtf8();
}

// Whether a server's answer for Ann names her, however a notice carries it:
// a report, a transcript, Exim's X-Failed-Recipients with its transcript, a
// notice's own words; each returning our mailing with the header `copied`.
void expectInEveryLayout(const QString &answer, bool names, const QString &copied = CopiedHeader)
{
    SCOPED_TRACE(answer.toStdString());
    const std::string named = names ? "ann@example.com" : "";
    const QRegularExpressionMatch status = QRegularExpression("(?:^| |-)([45]\\.\\d+\\.\\d+)").match(answer);
    const QString copy = copyOf(copied);
    EXPECT_EQ(failedIn(report(status.hasMatch() ? status.captured(1) : "5.0.0", answer, {}, copied)), named)
        << "report";
    EXPECT_EQ(failedIn(notice("Undelivered Mail Returned to Sender",
                              "Your message could not be delivered to one or more recipients.\r\n\r\n"
                              "<ann@example.com>: host mx.example.com[192.0.2.5] said: " +
                                  answer + "\r\n    (in reply to RCPT TO command)\r\n" + copy)),
              named)
        << "transcript";
    EXPECT_EQ(failedIn(notice("Mail delivery failed: returning message to sender",
                              "This message was created automatically by mail delivery software.\r\n\r\n"
                              "A message that you sent could not be delivered to one or more of its\r\n"
                              "recipients. This is a permanent error. The following address(es) failed:\r\n\r\n"
                              "  ann@example.com\r\n    host mx.example.com [192.0.2.5]\r\n"
                              "    SMTP error from remote mail server after RCPT TO:<ann@example.com>:\r\n    " +
                                  answer + "\r\n" + copy,
                              "X-Failed-Recipients: ann@example.com\r\n")),
              named)
        << "Exim";
    EXPECT_EQ(
        failedIn(notice("Undelivered Mail Returned to Sender",
                        "Your message could not be delivered.\r\n\r\nThe server said:\r\n" + answer + "\r\n" + copy)),
        named)
        << "own words";
}

// A refusal of our message or of our server, sender or authentication (a
// security, policy, content or size status, or the same in words) names
// nobody, however the notice carries it. A failure of the recipient's
// address, mailbox or domain names it, also inside a policy answer.
TEST(ReturnedMailRefusal, ARefusalOfOurMailNamesNobody)
{
    struct Case
    {
        const char *answer;
        bool names;
    };
    const QList<Case> cases = {
        // our server or its address blocked
        {"554 5.7.1 Service unavailable; client host [203.0.113.5] blocked using zen.dnsbl.test", false},
        {"554 Service unavailable; Client host [203.0.113.5] blocked using zen.dnsbl.test", false},
        {"550 5.7.708 Service unavailable. Access denied, traffic not accepted from this IP.", false},
        {"550 Access denied, traffic not accepted from this IP", false},
        // our authentication, our content, our size, our sender
        {"550-5.7.26 This mail is unauthenticated, which poses a security risk to the sender", false},
        {"550 5.7.1 message content rejected", false},
        {"550 Message content rejected as spam", false},
        {"554 5.6.0 Message content rejected: media not supported", false},
        {"552 5.3.4 Message size exceeds fixed maximum message size", false},
        {"552 Message size exceeds fixed maximum message size", false},
        {"550 Sender verify failed", false},
        {"553 sorry, your envelope sender is in my badmailfrom list (#5.7.1)", false},
        {"553 sorry, your envelope sender is in my badmailfrom list", false},
        {"550 5.1.8 Sender address rejected: Domain not found", false},
        // the recipient's address, mailbox or domain
        {"550 5.7.1 Recipient address rejected: User unknown in local recipient table", true},
        {"550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown", true},
        {"550 5.2.1 Mailbox disabled for this recipient", true},
        {"550 5.1.2 Host or domain name not found", true},
        {"550 5.4.4 Unable to route to the recipient's domain", true},
        {"550 Requested action not taken: mailbox unavailable", true},
        {"550 Requested action not taken: mailbox unavailable <blocked.list@example.com>", true},
        {"550 User ann not listed in the Domino Directory", true},
    };
    for (const Case &c : cases)
        expectInEveryLayout(c.answer, c.names);
    // A report's Status of the recipient's mailbox names it, whatever else.
    EXPECT_EQ(failedIn(report("5.1.1", "550 Rejected")), "ann@example.com");
}

// In a notice for two recipients, the one refused for our mail is not named
// and keeps the notice on the server; the other's unknown mailbox names it.
TEST(ReturnedMailRefusal, ARefusedRecipientBesideAFailedOneStaysUnsettled)
{
    const ReturnedRecipients found = returnedRecipients(
        notice("Undelivered Mail Returned to Sender",
               "Your message could not be delivered to one or more recipients.\r\n\r\n"
               "<ann@example.com>: host mx.example.com[192.0.2.5] said: 550 5.1.1 User unknown\r\n\r\n"
               "<bob@example.org>: host mx.example.org[192.0.2.6] said: 554 5.7.1 Service unavailable;\r\n"
               "    Client host [203.0.113.5] blocked using zen.dnsbl.test\r\n"),
        Own);
    ASSERT_EQ(found.failed.size(), 1);
    EXPECT_EQ(found.failed[0].address, "ann@example.com");
    EXPECT_EQ(found.unsettled, QStringList{"bob@example.org"});
}

// Exim's notice of a permanent error for Ann, the remote server's answer
// (lines apart by "\n") after "SMTP error from remote mail server after
// <position>:", with or without its X-Failed-Recipients field.
QByteArray eximNotice(const QString &position, const QString &answer, bool failedField = true)
{
    return notice("Mail delivery failed: returning message to sender",
                  "This message was created automatically by mail delivery software.\r\n\r\n"
                  "A message that you sent could not be delivered to one or more of its\r\n"
                  "recipients. This is a permanent error. The following address(es) failed:\r\n\r\n"
                  "  ann@example.com\r\n    host mx.example.com [192.0.2.5]\r\n"
                  "    SMTP error from remote mail server after " +
                      position + ":\r\n    " + QString(answer).replace("\n", "\r\n    ") + "\r\n" + Copy,
                  failedField ? "X-Failed-Recipients: ann@example.com\r\n" : "");
}

// Exim's notice of a permanent error for ann@new.example, the target that
// ann@example.com (the address we mailed) forwards to, with the target's
// answer, with or without X-Failed-Recipients naming the target.
QByteArray eximForwardNotice(const QString &answer, bool failedField = true)
{
    return notice("Mail delivery failed: returning message to sender",
                  "This message was created automatically by mail delivery software.\r\n\r\n"
                  "A message that you sent could not be delivered to one or more of its\r\n"
                  "recipients. This is a permanent error. The following address(es) failed:\r\n\r\n"
                  "  ann@new.example\r\n    (generated from ann@example.com)\r\n"
                  "    host mx.new.example [192.0.2.7]\r\n"
                  "    SMTP error from remote mail server after RCPT TO:<ann@new.example>:\r\n    " +
                      answer + "\r\n" + Copy,
                  failedField ? "X-Failed-Recipients: ann@new.example\r\n" : "");
}

// Postfix's notice for Ann, the answer wrapped over lines as Postfix wraps
// it, given in reply to `command`.
QByteArray postfixNotice(const QString &answer, const QString &command = "RCPT TO")
{
    return notice("Undelivered Mail Returned to Sender",
                  "I'm sorry to have to inform you that your message could not\r\n"
                  "be delivered to one or more recipients. It's attached below.\r\n\r\n"
                  "<ann@example.com>: host mx.example.com[192.0.2.5] said: " +
                      QString(answer).replace("\n", "\r\n    ") + "\r\n    (in reply to " + command + " command)\r\n" +
                      Copy);
}

// A Chinese provider's notice in GB18030, base64 (each "\n" a line end).
QByteArray gb18030Notice(const QString &text)
{
    QStringEncoder gb18030("GB18030");
    const QByteArray bytes = gb18030.encode(QString(text).replace("\n", "\r\n"));
    return "Return-Path: <>\r\nFrom: postmaster@mail.provider.test\r\nTo: news@ourcompany.test\r\n"
           "Subject: =?GB18030?B?" +
           QByteArray(gb18030.encode(QString::fromUtf8("\u7CFB\u7EDF\u9000\u4FE1"))).toBase64() +
           "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=GB18030\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           bytes.toBase64() + "\r\n";
}

// Only positive evidence of the recipient's own failure names it: a status
// of its address, mailbox or domain (X.1.x, X.2.1, X.2.2, X.4.4), each read
// whole, or words of an unknown, disabled or non-existent user, mailbox or
// domain in the languages the rules read. A limit of rate or volume, a
// loop, our message's size, a list's expansion or a permanent answer that
// names no cause of the recipient's is no such evidence, whatever the
// layout.
TEST(ReturnedMailRefusal, ALimitALoopOrAnAnswerWithoutCauseNamesNobody)
{
    struct Case
    {
        const char *answer;
        bool names;
    };
    const QList<Case> cases = {
        // a limit of rate or volume
        {"550 5.2.121 The recipient's per hour message receive limit from specific sender has been exceeded", false},
        {"550 5.2.122 The recipient has exceeded their limit for the number of messages they can receive per hour",
         false},
        {"550 Too many messages for this recipient today, limit is 100", false},
        {"550 Rate limit exceeded for this recipient", false},
        // a loop or another failure of routing
        {"554 5.4.14 Hop count exceeded - possible mail loop", false},
        {"554 5.4.6 Routing loop detected", false},
        {"550 5.4.0 Unable to relay the message", false},
        // our message's size, a list's expansion
        {"552 5.2.3 Message length exceeds administrative limit", false},
        {"550 5.2.4 Mailing list expansion problem", false},
        // a permanent answer that names no cause
        {"550 Rejected", false},
        {"554 5.0.0 Service unavailable", false},
        {"550 <ann@example.com> refused", false},
        // the recipient's own failure, by its status or its words
        {"550 5.2.1 The email account that you tried to reach is disabled", true},
        {"552 5.2.2 Mailbox full", true},
        {"550 5.4.4 Unable to route", true},
        {"550 5.1.10 RESOLVER.ADR.RecipientNotFound", true},
        {"550 User unknown", true},
        {"550 Mailbox does not exist", true},
        {"550 Requested action not taken: mailbox unavailable", true},
        {"554 delivery error: This user doesn't have an account", true},
        {"550 Utente inesistente", true},
        {"550 Empf\u00E4nger unbekannt", true},
        {"550 Adresse inconnue", true},
        {"550 \u6536\u4EF6\u4EBA\u5730\u5740\u4E0D\u5B58\u5728", true},
    };
    for (const Case &c : cases)
        expectInEveryLayout(QString::fromUtf8(c.answer), c.names);
    // A limit told without a code, beside X-Failed-Recipients or not.
    for (const bool failedField : {true, false}) {
        SCOPED_TRACE(failedField);
        EXPECT_EQ(
            failedIn(eximNotice("RCPT TO:<ann@example.com>", "Rate limit exceeded for this recipient", failedField)),
            "");
    }
}

// What is about us is decided before what is about the recipient: an
// answer that names one of our addresses (the sender, the Reply-To, the
// envelope sender or the From the notice's copy of our mailing holds, also
// where the settings name none of them), words of our own account's
// sending quota or daily limit, and the statuses of our sender (X.1.7,
// X.1.8, X.1.90) name nobody, whatever their status and layout; the
// recipient's own failures beside them still name it.
TEST(ReturnedMailAboutUs, AnAnswerAboutUsNamesNobody)
{
    struct Case
    {
        const char *answer;
        bool names;
    };
    const QList<Case> cases = {
        // our sender refused
        {"550 Rejected by header based Anti-Spoofing policy: news@ourcompany.test - https://help.example/spoof", false},
        {"550 5.7.23 SPF check failed for news@ourcompany.test", false},
        {"550 5.7.1 Unauthenticated mail from news@ourcompany.test refused due to the domain's DMARC policy", false},
        {"550 5.1.8 <news@ourcompany.test>: Sender address rejected", false},
        {"550 Sender news@ourcompany.test is on the block list", false},
        {"550 5.1.1 <news@ourcompany.test>: Recipient address rejected: User unknown", false},
        // our account's limits
        {"550 Daily sending quota exceeded", false},
        {"550 5.7.1 Sending quota exceeded for this account", false},
        {"550 5.1.90 Your message can't be sent because you've reached your daily limit for message recipients", false},
        {"550 5.1.7 Invalid address", false},
        // the recipient's own failure
        {"550 5.1.1 User unknown", true},
        {"552 5.2.2 Mailbox quota exceeded", true},
        {"550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown", true},
        {"554 delivery error: dd Not a valid recipient - mx.example.com", true},
    };
    for (const Case &c : cases)
        expectInEveryLayout(c.answer, c.names);
    // Each address of ours that the copy of our mailing holds, named in the
    // answer; the settings know only news@ourcompany.test.
    const QString copied = "Return-Path: <bounce+4711@ourcompany.test>\r\nFrom: Letters <letters@ourcompany.test>\r\n"
                           "Sender: mailer@send.ourcompany.test\r\nReply-To: Replies <replies@ourcompany.test>\r\n"
                           "To: Ann Lee <ann@example.com>\r\nSubject: Winter newsletter\r\n";
    for (const char *ours : {"bounce+4711@ourcompany.test", "letters@ourcompany.test", "mailer@send.ourcompany.test",
                             "replies@ourcompany.test"}) {
        SCOPED_TRACE(ours);
        expectInEveryLayout(QString("550 5.7.1 Message from <%1> rejected by policy").arg(ours), false, copied);
        expectInEveryLayout(QString("550 %1 refused").arg(ours), false, copied);
        expectInEveryLayout(QString("550 5.1.1 <%1>: Recipient address rejected: User unknown").arg(ours), false,
                            copied);
    }
    expectInEveryLayout("550 5.1.1 User unknown", true, copied);
}

// A refusal of our sender names nobody in every layout, whatever its
// status (a report's Status 5.1.x or 5.0.0 with the 5.1.x in its
// Diagnostic-Code alone): an answer whose words are about the sender, in the
// languages the rules read, or one given to MAIL FROM, as the notice's
// transcript of the recipient says. The recipient's own failure beside our
// sender still names it.
TEST(ReturnedMailAboutUs, ARefusalOfOurSenderNamesNobodyInEveryLayout)
{
    const QStringList senderRefusals = {
        "501 5.1.0 Emetteur invalide. Invalid Sender",
        "550 5.1.0 Sender rejected: domain has no MX record",
        "553 5.1.3 Sender address syntax error",
        "554 5.1.0 Sender address rejected: Access denied",
        "550 5.1.1 Sender address rejected: unverified address",
        "550 5.1.2 Sender domain not found",
        "550 5.1.0 Sender denied",
        "550 5.1.0 Absender abgelehnt",
        QString::fromUtf8("550 5.1.0 Direcci\u00F3n del remitente rechazada"),
        "550 5.1.0 Indirizzo del mittente non valido",
        QString::fromUtf8("550 5.1.0 \u041E\u0442\u043F\u0440\u0430\u0432\u0438\u0442\u0435\u043B\u044C "
                          "\u043E\u0442\u043A\u043B\u043E\u043D\u0451\u043D"),
        QString::fromUtf8("550 5.1.0 \u53D1\u4EF6\u4EBA\u88AB\u62D2\u7EDD"),
    };
    for (const QString &answer : senderRefusals) {
        expectInEveryLayout(answer, false);
        EXPECT_EQ(failedIn(report("5.0.0", answer)), "") << answer.toStdString();
    }
    // Given to MAIL FROM, as the report's text or the transcript says.
    const QString atMailFrom = "550 5.1.0 Address rejected.";
    for (const QString &status : QStringList{"5.1.0", "5.0.0"}) {
        SCOPED_TRACE(status.toStdString());
        EXPECT_EQ(failedIn(report(status, atMailFrom)
                               .replace("Your message could not be delivered.",
                                        "<ann@example.com>: host mx.example.com[192.0.2.5] said: 550 5.1.0 Address\r\n"
                                        "    rejected. (in reply to MAIL FROM command)")),
                  "");
        EXPECT_EQ(failedIn(report(status, atMailFrom)), "ann@example.com");
    }
    EXPECT_EQ(failedIn(postfixNotice(atMailFrom, "MAIL FROM")), "");
    EXPECT_EQ(failedIn(eximNotice("MAIL FROM:<news@ourcompany.test>", atMailFrom)), "");
    EXPECT_EQ(failedIn(postfixNotice(atMailFrom)), "ann@example.com");
    // A session's transcript: the refusal on the line after the command.
    const auto session = [](const QString &command, const QString &answer) {
        return notice("Permanent Delivery Failure",
                      "The attached message had PERMANENT fatal delivery errors!\r\n\r\n"
                      "--- Session Transcript ---\r\n"
                      " Mon 2025-12-01 12:03:58.140: <-- 220 mx.example.com ESMTP\r\n"
                      " Mon 2025-12-01 12:03:58.151: --> " +
                          command + "\r\n Mon 2025-12-01 12:03:58.160: <-- " + answer +
                          "\r\n Mon 2025-12-01 12:03:58.171: --> QUIT\r\n--- End Transcript ---\r\n" + Copy);
    };
    EXPECT_EQ(failedIn(session("MAIL From:<news@ourcompany.test> SIZE=1234", atMailFrom)), "");
    EXPECT_EQ(failedIn(session("EHLO mail.remote.test", "550 5.1.1 User unknown")), "");
    EXPECT_EQ(failedIn(session("RCPT To:<ann@example.com>", atMailFrom)), "ann@example.com");
    // Words of the sender beside the recipient's own failure, and a limit
    // from a sender, tell what they told before.
    expectInEveryLayout("550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown (from "
                        "<news@ourcompany.test>)",
                        true);
    expectInEveryLayout("550 5.1.1 User unknown; please ask the sender to check the address", true);
}

// A closed, suspended, frozen or gone account is the recipient's own
// failure, as 5.2.1 is, with or without an enhanced status, in the languages
// the rules read; our own account suspended or our sender's disabled is no
// word of the recipient.
TEST(ReturnedMailFailure, AClosedSuspendedOrGoneAccountIsTheRecipientsOwn)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"550 User suspended: <ann@example.com>", true},
        {"550 User no longer exists", true},
        {"550 Mailbox is frozen", true},
        {"550 Account suspended", true},
        {"550 Account disabled", true},
        {"550 Mailbox closed", true},
        {"550 5.2.1 Mailbox closed", true},
        {"550 This account has been terminated", true},
        {"550 Benutzer gesperrt", true},
        {"550 Cuenta suspendida", true},
        {"550 Compte d\u00E9sactiv\u00E9", true},
        {"550 Casella sospesa", true},
        {"550 \u7528\u6237\u5DF2\u51BB\u7ED3", true},
        {"550 \u5E10\u6237\u5DF2\u505C\u7528", true},
        {"550 \u30A2\u30AB\u30A6\u30F3\u30C8\u306F\u505C\u6B62\u3055\u308C\u3066\u3044\u307E\u3059", true},
        {"550 \u0423\u0447\u0435\u0442\u043D\u0430\u044F \u0437\u0430\u043F\u0438\u0441\u044C "
         "\u0437\u0430\u0431\u043B\u043E\u043A\u0438\u0440\u043E\u0432\u0430\u043D\u0430",
         true},
        // our account or our sender
        {"550 5.7.1 Your account has been suspended for sending spam", false},
        {"550 Your account is disabled", false},
        {"554 Sender account disabled", false},
        {"550 Sending account suspended", false},
    };
    for (const auto &[answer, names] : cases)
        expectInEveryLayout(QString::fromUtf8(answer), names);
    // A Chinese provider's labels for the recipient and the remote
    // server's answer.
    const QString chinese = QString::fromUtf8("\u60A8\u597D\uFF01\n\n\u5F88\u9057\u61BE\uFF0C\u60A8\u53D1\u9001"
                                              "\u7684\u90AE\u4EF6\u672A\u80FD\u6210\u529F\u6295\u9012\u3002\n\n");
    EXPECT_EQ(failedIn(gb18030Notice(chinese + QString::fromUtf8("\u6536\u4EF6\u4EBA\u5730\u5740\uFF1A") +
                                     "ann@example.cn\n" +
                                     QString::fromUtf8("\u8FDC\u7A0B\u670D\u52A1\u5668\u8FD4\u56DE\uFF1A") +
                                     "550 User suspended: <ann@example.cn>\n")),
              "ann@example.cn");
}

// A notice that names a recipient whose failure is not its own keeps it
// unsettled and tells why: the notice stays on the server.
TEST(ReturnedMailRefusal, AFailureThatIsNotTheirOwnIsToldAsSuch)
{
    const ReturnedRecipients limit =
        returnedRecipients(postfixNotice("550 5.2.121 The recipient's per hour message receive limit from specific "
                                         "sender has been exceeded"),
                           Own);
    EXPECT_TRUE(limit.failed.isEmpty());
    EXPECT_EQ(limit.unsettled, QStringList{"ann@example.com"});
    EXPECT_EQ(limit.notTheirOwn, QStringList{"ann@example.com"});
    const ReturnedRecipients ownWords = returnedRecipients(
        notice("Undelivered Mail Returned to Sender", "Your message could not be delivered.\r\n\r\nThe server said:\r\n"
                                                      "554 5.4.14 Hop count exceeded - possible mail loop\r\n" +
                                                          Copy),
        Own);
    EXPECT_TRUE(ownWords.failed.isEmpty());
    EXPECT_EQ(ownWords.notTheirOwn, QStringList{"ann@example.com"});
    // An entry that gives no answer at all is unsettled, not refused.
    const ReturnedRecipients unanswered = returnedRecipients(
        notice("Undelivered Mail Returned to Sender",
               "<ann@example.com>: host mx.example.com[192.0.2.5] said: 550 5.1.1 User unknown\r\n\r\n"
               "<bob@example.org>: connect to mx.example.org[192.0.2.6]: Connection timed out\r\n"),
        Own);
    EXPECT_EQ(unanswered.unsettled, QStringList{"bob@example.org"});
    EXPECT_TRUE(unanswered.notTheirOwn.isEmpty());
}

// Who a notice names. A failure before any recipient was offered (at the
// greeting, after HELO, EHLO or MAIL FROM) refuses our server or sender,
// whatever its code and words; a status or words about one of our own
// addresses (a verification of our sender) are no evidence against the
// recipient; a gateway's block tag refuses our mail and an administrative
// prohibition is debatable: each names nobody. Failure words in a
// parenthesis on an address's line, and a recipient's and a reason's label
// in another language, name the recipient as their English forms do.
TEST(ReturnedMailRefusal, OnlyTheRecipientsOwnFailureNamesIt)
{
    const QString greeting =
        "554-mx.example.com ESMTP Service not available\n554-No SMTP service\n"
        "554-Bad DNS PTR resource record.\n554 For explanation visit http://postmaster.example.com/";
    const QString blocklisted = "554 IP=198.51.100.20 - A problem occurred. (Ask your postmaster for help or to "
                                "contact abuse@example.com to clarify.) (BL)";
    const QString callout =
        "550-Verification failed for <news@ourcompany.test>\n550-Called:   198.51.100.9\n"
        "550-Sent:     RCPT TO:<news@ourcompany.test>\n"
        "550-Response: 550 5.1.1 <news@ourcompany.test>: Recipient address rejected: User unknown in local\n"
        "recipient table\n550 Sender verify failed";
    const QString tag = "550 permanent failure for one or more recipients (ann@example.com:blocked)";
    const QString chinese = QString::fromUtf8("\u60A8\u597D\uFF01\n\n\u5F88\u9057\u61BE\uFF0C\u60A8\u53D1\u9001\u7684"
                                              "\u90AE\u4EF6\u672A\u80FD\u6210\u529F\u6295\u9012\u3002\n\n");
    const QString recipientLabel = QString::fromUtf8("\u6536\u4EF6\u4EBA\uFF1A");
    const QString reasonLabel = QString::fromUtf8("\u9000\u4FE1\u539F\u56E0\uFF1A");
    const QString reasonHeading = QString::fromUtf8("\u9000\u4FE1\u539F\u56E0");
    struct Case
    {
        const char *name;
        QByteArray message;
        std::string failed; // "" for nobody
    };
    const QList<Case> cases = {
        {"RefusedAtTheGreeting", eximNotice("initial connection", greeting), ""},
        {"RefusedAtTheGreetingWithoutFailedRecipients", eximNotice("initial connection", greeting, false), ""},
        {"BlocklistedAtTheGreeting", eximNotice("initial connection", blocklisted), ""},
        {"NotAcceptingAtTheGreeting",
         eximNotice("initial connection", "554 mx.example.com ESMTP not accepting messages"), ""},
        {"AnUnknownUserAfterEhlo", eximNotice("EHLO out2.ourcompany.test", "550 5.1.1 Unknown user"), ""},
        {"AMailboxAfterMailFrom",
         eximNotice("MAIL FROM:<news@ourcompany.test> SIZE=2048", "550 Mailbox unavailable", false), ""},
        {"InReplyToMailFrom",
         postfixNotice("550 5.1.0 <news@ourcompany.test>: Sender address rejected: User unknown", "MAIL FROM"), ""},
        {"AfterTheRecipient", eximNotice("RCPT TO:<ann@example.com>", "550 5.1.1 User unknown"), "ann@example.com"},
        {"OurSenderVerified", eximNotice("RCPT TO:<ann@example.com>", callout), ""},
        {"OurSenderVerifiedWithoutFailedRecipients", eximNotice("RCPT TO:<ann@example.com>", callout, false), ""},
        {"OurSenderVerifiedInPostfixsLayout", postfixNotice(callout), ""},
        {"OurSenderVerifiedInAReport", report("5.0.0", QString(callout).replace("\n", "\r\n    ")), ""},
        {"TheRecipientRefusedBesideOurSender",
         eximNotice(
             "RCPT TO:<ann@example.com>",
             "550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown (from <news@ourcompany.test>)"),
         "ann@example.com"},
        {"AGatewaysBlockTag", eximNotice("RCPT TO:<ann@example.com>", tag), ""},
        {"AGatewaysBlockTagInPostfixsLayout", postfixNotice(tag), ""},
        {"AGatewaysBlockTagInAReport", report("5.0.0", tag), ""},
        {"AGatewaysBlockTagWithoutParentheses",
         postfixNotice("550 permanent failure for one or more recipients ann@example.com:blocked"), ""},
        {"AnAdministrativeProhibition", eximNotice("RCPT TO:<ann@example.com>", "550 Administrative prohibition"), ""},
        {"AnAdministrativeProhibitionInAReport", report("5.0.0", "550 Administrative prohibition"), ""},
        {"FailureWordsInAParenthesis",
         notice("Undeliverable mail", "The message that you sent was undeliverable to the following:\r\n"
                                      "\tann@gwo.test (user not found)\r\n"),
         "ann@gwo.test"},
        {"ACommentInAParenthesis",
         notice("Undeliverable mail", "The message that you sent was undeliverable to the following:\r\n"
                                      "\tann@gwo.test (Ann Lee)\r\n"),
         ""},
        {"ChineseLabels",
         gb18030Notice(chinese + recipientLabel + "ann@example.cn\n" + reasonLabel + "550 Mailbox not found.\n\n" +
                       recipientLabel + "bob@example.cn\n" + reasonLabel + "550 Mailbox not found.\n"),
         "ann@example.cn bob@example.cn"},
        {"EnglishLabels",
         gb18030Notice(chinese + "Recipient: ann@example.cn\nReason: 550 Mailbox not found.\n\n"
                                 "Recipient: bob@example.cn\nReason: 550 Mailbox not found.\n"),
         "ann@example.cn bob@example.cn"},
        // a reason under its label as a heading, or without a code
        {"AReasonUnderItsHeading",
         gb18030Notice(chinese + "  " + recipientLabel + "ann@example.cn\n\n" + reasonHeading + "\n  " +
                       QString::fromUtf8("\u6536\u4EF6\u4EBA\u90AE\u7BB1\u5730\u5740\u4E0D\u5B58\u5728\u3002") +
                       "\n  550 Mailbox not found. http://service.example.cn/help?id=20022\n"),
         "ann@example.cn"},
        {"AReasonWithoutACode",
         gb18030Notice(chinese + recipientLabel + "ann@example.cn\n" + reasonLabel +
                       QString::fromUtf8("\u6536\u4EF6\u4EBA\u5730\u5740\u4E0D\u5B58\u5728\uFF0C\u8BF7\u6838"
                                         "\u5B9E\u540E\u91CD\u65B0\u53D1\u9001\u3002") +
                       "\n"),
         "ann@example.cn"},
        {"AReasonInTheNextRowsOfATable",
         notice("Undelivered Mail Returned to Sender",
                "<html><body><table><tr><td>" + recipientLabel + "ann@example.cn</td></tr><tr><td>" + reasonHeading +
                    "</td></tr><tr><td>" +
                    QString::fromUtf8("\u6536\u4EF6\u4EBA\u90AE\u7BB1\u5730\u5740\u4E0D\u5B58\u5728\u3002") +
                    "</td></tr></table><table><tr><td>" + recipientLabel + "bob@example.cn</td></tr><tr><td>" +
                    reasonLabel + "550 Mailbox not found.</td></tr></table></body></html>",
                "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n"),
         "ann@example.cn bob@example.cn"},
        {"AHeadingWithoutAReason",
         gb18030Notice(chinese + recipientLabel + "ann@example.cn\n\n" + reasonHeading + "\n" +
                       QString::fromUtf8("\u8BF7\u8054\u7CFB\u7BA1\u7406\u5458\u3002") + "\n"),
         ""},
        // a forward's failure names the address we mailed beside its target
        {"AForwardsFailure", eximForwardNotice("550 5.1.1 <ann@new.example>... User unknown"),
         "ann@example.com ann@new.example"},
        {"AForwardsFailureWithoutFailedRecipients",
         eximForwardNotice("550 5.1.1 <ann@new.example>... User unknown", false), "ann@new.example ann@example.com"},
        {"AForwardsRefusal", eximForwardNotice("554 5.7.1 Client host [203.0.113.5] blocked using zen.dnsbl.test"), ""},
        {"AForwardInPostfixsLayout",
         notice("Undelivered Mail Returned to Sender",
                "Your message could not be delivered to one or more recipients.\r\n\r\n"
                "<ann@new.example> (expanded from <ann@example.com>): host mx.new.example[192.0.2.7] said:\r\n"
                "    550 5.1.1 <ann@new.example>: Recipient address rejected: User unknown\r\n"
                "    (in reply to RCPT TO command)\r\n" +
                    Copy),
         "ann@new.example ann@example.com"},
        {"AForwardExpandedFromWithAColon",
         notice("Returned mail: see transcript for details",
                "   ----- The following addresses had permanent fatal errors -----\r\n<ann@new.example>\r\n"
                "    (reason: 550 5.1.1 <ann@new.example>... User unknown)\r\n"
                "    (expanded from: <ann@example.com>)\r\n" +
                    Copy),
         "ann@new.example ann@example.com"},
        {"AForwardExpandedFromWithAColonBesideAReport",
         report("5.1.1", "550 5.1.1 <ann@new.example>... User unknown", {},
                "From: news@ourcompany.test\r\nTo: ann@example.com\r\n")
             .replace("Final-Recipient: rfc822; ann@example.com", "Final-Recipient: rfc822; ann@new.example")
             .replace("Your message could not be delivered.",
                      "<ann@new.example>\r\n    (reason: 550 5.1.1 <ann@new.example>... User unknown)\r\n"
                      "    (expanded from: <ann@example.com>)"),
         "ann@new.example ann@example.com"},
        {"AForwardGeneratedByInOlderEximsLayout",
         notice("Mail delivery failed: returning message to sender",
                "A message that you sent could not be delivered to one or more of its\r\n"
                "recipients. This is a permanent error. The following address(es) failed:\r\n\r\n"
                "  ann@new.example\r\n    generated by ann@example.com\r\n"
                "    SMTP error from remote mailer after RCPT TO:<ann@new.example>:\r\n"
                "    host mx.new.example [192.0.2.7]: 550 5.1.1 <ann@new.example>... User unknown\r\n" +
                    Copy,
                "X-Failed-Recipients: ann@new.example\r\n"),
         "ann@example.com ann@new.example"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failedIn(c.message), c.failed);
    }
}

// A failure told as one to come, or one that would be, names nobody; nor is
// the mailbox being read, the notice's To, ever named.
TEST(ReturnedMailWarning, AFailureToComeOrOfOurOwnMailboxNamesNobody)
{
    struct Case
    {
        const char *name;
        const char *to;
        const char *text;
        std::string failed;
    };
    const QList<Case> cases = {
        {"OurMailboxNearlyFull", "bounces@ourcompany.test",
         "Your mailbox bounces@ourcompany.test is 92% full (460 MB of 500 MB). When it is full, new mail to it will "
         "be rejected with 552 5.2.2.",
         ""},
        {"AnotherMailboxNearlyFull", "news@ourcompany.test",
         "Your mailbox bounces@ourcompany.test is 92% full (460 MB of 500 MB). When it is full, new mail to it will "
         "be rejected with 552 5.2.2.",
         ""},
        {"WouldBeReturned", "news@ourcompany.test",
         "Mail to ann@example.com would be returned with 550 5.1.1 if it were sent today.", ""},
        {"WillBounce", "news@ourcompany.test",
         "Messages to ann@example.com will bounce with 552 5.2.2 once the mailbox is full.", ""},
        {"WouldNotBeDelivered", "news@ourcompany.test",
         "Unless you confirm, mail to ann@example.com would not be delivered: 550 5.1.1 hold.", ""},
        {"OurMailboxRefused", "bounces@ourcompany.test", "bounces@ourcompany.test\r\n550 5.1.1 User unknown", ""},
        // A failure that happened still names the recipient.
        {"RefusedThenWarned", "news@ourcompany.test",
         "Your message to ann@example.com could not be delivered.\r\n\r\nThe server said:\r\n"
         "550 5.1.1 User unknown. Mail to this address will be rejected from now on.",
         "ann@example.com"},
        {"WillNotBeDelivered", "news@ourcompany.test",
         "This message will not be delivered.\r\n\r\nann@example.com\r\n550 5.1.1 User unknown", "ann@example.com"},
        {"ASubscriberInANoticeToOurMailbox", "bounces@ourcompany.test", "ann@example.com\r\n550 5.1.1 User unknown",
         "ann@example.com"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray message = "Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mx.remote.test>\r\n"
                                   "To: " +
                                   QByteArray(c.to) + "\r\nSubject: Mailbox notice\r\n\r\n" + c.text + "\r\n";
        EXPECT_EQ(failedIn(message), c.failed);
    }
}

// A denial cancels a failure as it cancels a delivery, and a statement is
// read within its sentence: never across a blank line or into a line of
// its own ("Returned: 0 of 1 recipients").
TEST(ReturnedMailNoFailure, ADenialOrTwoStatementsMakeNoFailure)
{
    const QString subject = "Message notice";
    expectEach({
        {"NotRejected", subject, "Your message to ann@example.com was scanned and was not rejected.\r\n" + Copy, ""},
        {"NotReturned", subject, "Your message to ann@example.com was scanned and was not returned.\r\n" + Copy, ""},
        {"HasNotBeenRejected", subject, "Your message to ann@example.com has not been rejected.\r\n" + Copy, ""},
        {"CountOnItsOwnLine", subject, "Your message was processed.\r\nReturned: 0 of 1 recipients\r\n" + Copy, ""},
        {"CountAfterABlankLine", subject, "Your message was processed\r\n\r\nReturned: 0 of 1 recipients\r\n" + Copy,
         ""},
        {"CountUnderALabelWithoutAStop", subject,
         "Your message was processed\r\nReturned: 0 of 1 recipients\r\n" + Copy, ""},
        // A failure stated in one sentence still names the recipient.
        {"ScannedAndRejected", subject, "Your message to ann@example.com was scanned and was rejected.\r\n" + Copy,
         "ann@example.com"},
        {"AcceptedThenRejected", subject,
         "Your message was accepted by our gateway, then it was rejected by the next server.\r\n" + Copy,
         "ann@example.com"},
        {"WrappedOverTwoLines", subject,
         "I'm sorry to have to inform you that your message could not\r\nbe delivered to one or more recipients.\r\n" +
             Copy,
         "ann@example.com"},
    });
}

// Words of holding that tell of a copy kept, or of a wait that ended in
// giving up, do not outweigh the failure the notice states; a hold that
// still waits names nobody.
TEST(ReturnedMailFailure, ACopyKeptOrAWaitGivenUpIsNoHold)
{
    expectEach({
        {"HeldForDaysGivingUp", "Returned mail: delivery time expired",
         "Message was held for 5 days, giving up.\r\n\r\nann@example.com\r\n"
         "    Last attempt: 451 4.4.1 mx.example.com: Connection timed out\r\n\r\n"
         "This message will not be delivered.\r\n" +
             Copy,
         "ann@example.com"},
        {"CopyHeldInTheSenderArchive", "Undeliverable: Winter newsletter",
         "Your message could not be delivered.\r\n\r\nann@example.com\r\n550 5.1.1 User unknown\r\n\r\n"
         "A copy of your message has been held in the sender archive for 30 days.\r\n",
         "ann@example.com"},
        {"StillHeldForDays", "Message held: Winter newsletter",
         "Your message to ann@example.com was held for 5 days awaiting the administrator's approval.\r\n" + Copy, ""},
    });
}

} // namespace

// A role address's automatic answer ("This mailbox is not monitored") with
// our message attached, holding an ordinary numbered line of a person's
// text, names nobody: neither the subscriber of the attached copy nor the
// address its text gives. A line is a server's answer only where it reads
// as one: under a line that merely ends with a colon, or under or beside an
// address, its code needs an enhanced code, a reply's continuation, an
// address in angle brackets or a server's words; under a line that
// introduces an answer ("Remote host said:") the words of a reply do.
TEST(ReturnedMailFailure, AnOrdinaryNumberedLineOfARoleAddressNamesNobody)
{
    const QStringList lines = {
        "550 units rejected at customs, try again later",
        "550 - rejected, please resubmit the form.",
        QString::fromUtf8("550 \u4F1A\u8BAE\u5BA4\u5DF2\u6EE1\u3002"),
        "Error 550 in the app: user not found when I log in.",
        "Zimmer 550 ist voll belegt",
        "Room 550 is full until Friday.",
        "550 Zimmer sind voll belegt, bitte sp\u00E4ter buchen",
        // a person's sentence after "Status:", an order's number, an error
        // named by its number in the languages the rules read
        "Status: 500 - rejected, please resubmit the form.",
        "Status: 550 - rejected, please resubmit the form.",
        "Status: 554 - rejected, please resubmit the form.",
        "Status: 5.1.1 deelnemers ingeschreven.",
        "Your order #5.1.1-2231 is on its way.",
        "Your order #5.2.2-2231 is on its way.",
        "Your order #5.5.0-2231 is on its way.",
        "Error 550: user not found in the app",
        "Fehler 550: Benutzer in der App nicht gefunden",
        "Erreur 550 : utilisateur introuvable dans l'application",
        "Error 550: usuario no encontrado en la aplicaci\u00F3n",
        "Errore 550: utente non trovato nell'app",
        "Erro 550: usu\u00E1rio n\u00E3o encontrado no aplicativo",
        "Fout 550: gebruiker niet gevonden in de app",
        "Fel 550: anv\u00E4ndaren hittades inte i appen",
        QString::fromUtf8("\u041E\u0448\u0438\u0431\u043A\u0430 550: \u043F\u043E\u043B\u044C\u0437\u043E\u0432\u0430"
                          "\u0442\u0435\u043B\u044C \u043D\u0435 \u043D\u0430\u0439\u0434\u0435\u043D \u0432 "
                          "\u043F\u0440\u0438\u043B\u043E\u0436\u0435\u043D\u0438\u0438"),
        QString::fromUtf8("\uC624\uB958 550: \uC571\uC5D0\uC11C \uC0AC\uC6A9\uC790\uB97C \uCC3E\uC744 \uC218 "
                          "\uC5C6\uC2B5\uB2C8\uB2E4"),
    };
    const QStringList settings = {
        "Order status:\r\n%1",
        "Here is the latest update:\r\n%1",
        QString::fromUtf8("\u6700\u65B0\u60C5\u51B5\u5982\u4E0B\uFF1A\r\n%1"),
        "helpdesk@acme.example\r\n%1",
        "<helpdesk@acme.example>\r\n%1",
        "helpdesk@acme.example\t%1",
        "helpdesk@acme.example %1",
        "%1",
    };
    for (const QString &setting : settings) {
        for (const QString &line : lines) {
            const QString text = setting.arg(line);
            SCOPED_TRACE(QString(text).replace("\r\n", " / ").toStdString());
            EXPECT_EQ(failedIn(helpdeskAnswer(text)), "");
            EXPECT_EQ(returnedRecipients(helpdeskAnswer(text), Own).unsettled.join(' ').toStdString(), "");
        }
    }
    // A server's answer in the same places names whom it answers for.
    const QList<std::pair<QString, std::string>> answers = {
        {"Order status:\r\n550 5.1.1 User unknown", "ann@example.com"},
        {"Here is the latest update:\r\n550-Mailbox unavailable", "ann@example.com"},
        {"Order status:\r\n550 User unknown", "ann@example.com"},
        {"Order status:\r\n550 Requested action not taken: mailbox unavailable", "ann@example.com"},
        {QString::fromUtf8("\u6700\u65B0\u60C5\u51B5\u5982\u4E0B\uFF1A\r\n550 \u90AE\u7BB1\u5DF2\u6EE1"),
         "ann@example.com"},
        {"Status: 550 Mailbox unavailable", "ann@example.com"},
        {"Status: 5.1.1", "ann@example.com"},
        {"bob@example.com\r\n550 User unknown", "bob@example.com"},
        {"bob@example.com\r\n554: delivery error: This user doesn't have an account", "bob@example.com"},
        {"bob@example.com\tMailbox unavailable 550 User unknown", "bob@example.com"},
        {"bob@example.com\tError 550 5.1.1 User unknown", "bob@example.com"},
        {"bob@example.com\r\nuser not found", "bob@example.com"},
    };
    for (const auto &[text, named] : answers) {
        SCOPED_TRACE(QString(text).replace("\r\n", " / ").toStdString());
        EXPECT_EQ(failedIn(helpdeskAnswer(text)), named);
    }
    // An answer there that names no cause of the recipient's names nobody,
    // but is read as the answer it is.
    for (const QString &text :
         {"Here is the latest update:\r\n550 <ann@example.com> rejected",
          "The remote host said:\r\n550 rejected, try again later", "Status: 5.0.0 (permanent failure)"}) {
        SCOPED_TRACE(QString(text).replace("\r\n", " / ").toStdString());
        EXPECT_EQ(failedIn(helpdeskAnswer(text)), "");
        EXPECT_EQ(notTheirOwnIn(helpdeskAnswer(text)), "ann@example.com");
    }
}
