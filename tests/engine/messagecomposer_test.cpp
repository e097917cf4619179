#include "engine/enginehost.h"
#include "mailings/engineprompts.h"
#include "engine/messagecomposer.h"
#include "engine/messagefiles.h"

#include "support/mimeparse.h"
#include "support/personalizedmessages.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QStringList kColumns{"EAddress", "FirstName", "LastName", "Title", "Sent", "City"};

FieldRecord recipient(const QString &address, const QString &first, const QString &last, const QString &city = "Oslo")
{
    FieldRecord r;
    r.append("EAddress", address);
    r.append("FirstName", first);
    r.append("LastName", last);
    r.append("Title", QVariant());
    r.append("Sent", QVariant());
    r.append("City", city);
    return r;
}

// A Message-ID line as the composer writes it: the run's time, its random
// value and the message's number, at the sender's domain.
const QRegularExpression
    kMessageIdLine(QStringLiteral("\r\nMessage-ID: <([0-9a-z]+\\.[0-9a-f]{32}\\.[0-9a-z]+)@([^>\r\n]+)>\r\n"));

// The message with its Message-ID's value as "<ID>".
QString withIdMasked(QString message)
{
    return message.replace(kMessageIdLine, QStringLiteral("\r\nMessage-ID: <ID>\r\n"));
}

GreetingSettings personalGreeting()
{
    GreetingSettings g;
    g.greetingManagerOn = true;
    g.firstNameField = "FirstName";
    g.lastNameField = "LastName";
    g.missingFNameOption = g.missingLNameOption = true;
    g.salutation = "Dear";
    g.punctuation = ",";
    g.greetingType = 1;
    g.addressType = 1;
    g.htmlGreeting = "<html><body>{Prefix}{Salutation}</body></html>";
    return g;
}

class ComposerTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        setEngineHost(unattendedSenderEngineHost(2, 1, 0));
        image = QByteArray(20 * 1024, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7919) % 251);
        image.replace(0, 6, "GIF89a"); // only a picture by its first bytes is embedded
        home.write("Attach/logo.gif", image);
        home.write("Attach/price list.pdf", "%PDF-1.4 price list\n");
        settings.WordWrapSize = 40;
    }

    MessageContent content(int sendType)
    {
        MessageContent c;
        c.subject = "News for <<FirstName>>";
        c.fromName = "Shop News";
        c.plainText = "Hello from <<City>>.\nWe have a long line of text here that the wrap must break somewhere.";
        c.html = "<html><body bgcolor=\"#ffffff\"><p>Hi &lt;&lt;FirstName&gt;&gt;</p><img src=\"" +
                 home.file("Attach/logo.gif") + "\"></body></html>";
        c.attachments = home.file("Attach/price list.pdf") + ";;" + home.file("Attach/missing.doc");
        c.sendType = sendType;
        c.addressType = 1;
        c.greetingType = 1;
        c.greeting = personalGreeting();
        return c;
    }

    MessageComposer prepared(const MessageContent &c)
    {
        MessageComposer composer;
        const MailingAddresses addresses{"news@shop.example", "", "reply@shop.example", "www.shop.example"};
        EXPECT_EQ(composer.prepare(addresses, c, kColumns, settings,
                                   QDateTime(QDate(2026, 12, 12), QTime(13, 45, 1), QTimeZone(3600))),
                  MessageComposer::Start::Ready);
        return composer;
    }

    // A plain-text message without attachments, greeting or personal To line.
    MessageContent plainContent(const QString &subject, const QString &text)
    {
        MessageContent c = content(0);
        c.subject = subject;
        c.plainText = text;
        c.attachments.clear();
        c.addressType = 0;
        c.greetingType = 0;
        c.greeting.greetingType = 0;
        return c;
    }

    QJsonObject parse(const QString &message)
    {
        EXPECT_TRUE(std::all_of(message.cbegin(), message.cend(), [](QChar ch) { return ch.unicode() < 0x80; }));
        const QJsonObject parsed = parseWithPythonEmail(message.toLatin1());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty())
            << QJsonDocument(parsed["defects"].toArray()).toJson().toStdString();
        return parsed;
    }

    QByteArray image;
    SendSettings settings;
};

TEST_F(ComposerTest, PersonalisedHtmlWithTextImageAndAttachment)
{
    MessageComposer composer = prepared(content(2));
    ASSERT_TRUE(composer.personalizedMode());
    const QJsonObject parsed = parse(wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee")));
    const QJsonObject body = parsed["body"].toObject();

    EXPECT_EQ(parsedHeader(parsed, "Subject"), "News for Ann");
    EXPECT_EQ(parsedHeader(parsed, "To"), "Ann Lee <ann@x.org>");
    EXPECT_EQ(parsedHeader(parsed, "From"), "Shop News <news@shop.example>");
    EXPECT_EQ(parsedHeader(parsed, "Date"), "Sat, 12 Dec 2026 13:45:01 +0100");
    EXPECT_EQ(parsedHeader(parsed, "X-Mailer"), "Quorvex Dispatra Version 2.1.0");
    EXPECT_EQ(parsedHeader(parsed, "Reply-To"), "reply@shop.example");
    EXPECT_EQ(parsedHeader(parsed, "X-URL"), "http://www.shop.example");

    EXPECT_EQ(body["type"], "multipart/mixed");
    EXPECT_EQ(parsedPart(body, {0})["type"], "multipart/alternative");
    const QJsonObject plain = parsedPart(body, {0, 0});
    EXPECT_EQ(plain["type"], "text/plain");
    EXPECT_TRUE(plain["text"].toString().startsWith("Dear Ann Lee,\nHello from Oslo.\n"))
        << plain["text"].toString().toStdString();
    for (const QString &line : plain["text"].toString().split('\n'))
        EXPECT_LE(line.size(), 40);

    EXPECT_EQ(parsedPart(body, {0, 1})["type"], "multipart/related");
    EXPECT_EQ(parsedPart(body, {0, 1})["params"].toObject()["type"], "text/html") << "the type of its root";
    const QString html = parsedPart(body, {0, 1, 0})["text"].toString();
    EXPECT_TRUE(html.contains("<body bgcolor=\"#ffffff\">Dear Ann Lee,\n<br><p>Hi Ann</p>")) << html.toStdString();
    const QJsonObject img = parsedPart(body, {0, 1, 1});
    EXPECT_EQ(img["type"], "image/gif");
    EXPECT_EQ(QByteArray::fromBase64(img["bytes"].toString().toLatin1()), image);
    const QString cid = img["cid"].toString();
    ASSERT_TRUE(cid.startsWith('<') && cid.endsWith('>'));
    EXPECT_EQ(cid, "<qvx0news@shop.example6497657>");
    EXPECT_TRUE(html.contains("src=cid:" + cid.mid(1, cid.size() - 2) + ">"));

    const QJsonArray top = body["parts"].toArray();
    ASSERT_EQ(top.size(), 2) << "the missing attachment and the empty entry give no part";
    const QJsonObject attachment = top.at(1).toObject();
    EXPECT_EQ(attachment["type"], "application/pdf");
    EXPECT_EQ(attachment["filename"], "price list.pdf");
    EXPECT_EQ(QByteArray::fromBase64(attachment["bytes"].toString().toLatin1()), "%PDF-1.4 price list\n");
}

// A relay folds or refuses a line over 998 octets: a text part holding one
// goes quoted-printable, plain ASCII or not, and the reader gets it back whole.
TEST_F(ComposerTest, PartsWithLinesOverTheLimitAreQuotedPrintable)
{
    settings.WordWrapSize = 0;
    const struct
    {
        const char *name;
        int sendType;
        QString line;
        bool encoded;
    } cases[] = {
        {"text, 3000 characters", 0, QString(3000, 'x'), true},
        {"text, 999 characters", 0, QString(999, 'x'), true},
        {"text, 998 characters", 0, QString(998, 'x'), false},
        {"HTML, a long link", 1, "<a href=\"https://x.example/" + QString(2000, 'p') + "\">go</a>", true},
    };
    for (const auto &c : cases) {
        MessageContent content = plainContent("Long", c.line);
        content.sendType = c.sendType;
        content.html = "<html><body>" + c.line + "</body></html>";
        MessageComposer composer = prepared(content);
        const QString message = wholeText(composer.groupMessage("All"));
        for (const QString &line : message.split("\r\n"))
            EXPECT_LE(line.size(), 998) << c.name;
        EXPECT_EQ(message.contains("Content-Transfer-Encoding: quoted-printable"), c.encoded) << c.name;
        const QJsonObject parsed = parse(message);
        EXPECT_TRUE(parsed["body"].toObject()["text"].toString().contains(c.line)) << c.name;
    }
}

TEST_F(ComposerTest, EachRecipientGetsOwnNamesFromOnePreparation)
{
    MessageComposer composer = prepared(content(0));
    const QJsonObject first = parse(wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee")));
    const QJsonObject second =
        parse(wholeText(composer.personalizedMessage(recipient("bo@y.org", "Bo", "Berg", "Bergen"), "Bo Berg")));
    EXPECT_EQ(parsedHeader(first, "To"), "Ann Lee <ann@x.org>");
    EXPECT_EQ(parsedHeader(second, "To"), "Bo Berg <bo@y.org>");
    EXPECT_EQ(parsedHeader(second, "Subject"), "News for Bo");
    const QJsonObject body = second["body"].toObject();
    EXPECT_EQ(body["type"], "multipart/mixed");
    EXPECT_EQ(parsedPart(body, {0})["type"], "text/plain");
    EXPECT_TRUE(parsedPart(body, {0})["text"].toString().startsWith("Dear Bo Berg,\nHello from Bergen.\n"));
    EXPECT_EQ(parsedPart(body, {1})["filename"], "price list.pdf");
}

TEST_F(ComposerTest, GroupHtmlMessageWithImage)
{
    MessageContent c = content(1);
    c.subject = "Weekly news";
    c.html = "<html><body><p>Hello all</p><img src=\"" + home.file("Attach/logo.gif") + "\"></body></html>";
    c.attachments.clear();
    c.addressType = 0;
    c.greetingType = 0;
    c.greeting.greetingType = 0;
    MessageComposer composer = prepared(c);
    ASSERT_FALSE(composer.personalizedMode());
    const QString text = wholeText(composer.groupMessage("Members"));
    EXPECT_TRUE(withIdMasked(text).contains("\r\nTo: Members:;\r\nMessage-ID: <ID>\r\nSubject: Weekly news\r\n"))
        << text.left(400).toStdString();
    const QJsonObject parsed = parse(text);
    const QJsonObject body = parsed["body"].toObject();
    EXPECT_EQ(body["type"], "multipart/related");
    EXPECT_TRUE(parsedPart(body, {0})["text"].toString().startsWith("<html><body><p>Hello all</p>"));
    EXPECT_EQ(parsedPart(body, {1})["cid"], "<qvx0news@shop.example6497657>");
}

TEST_F(ComposerTest, GroupPlainTextIsWrappedOnceOnly)
{
    settings.WordWrapSize = 20;
    MessageComposer composer =
        prepared(plainContent("Plain", "one two three four five six seven eight nine ten eleven twelve"));
    const QString text = wholeText(composer.groupMessage("All"));
    EXPECT_TRUE(text.endsWith("Content-Type: text/plain\r\n\r\none two three four \r\nfive six seven \r\n"
                              "eight nine ten \r\neleven twelve\r\n\r\n\r\n"))
        << QString(text).replace("\r", "<CR>").replace("\n", "<LF>").toStdString();
    EXPECT_EQ(withIdMasked(wholeText(composer.groupMessage("All"))), withIdMasked(text));
}

TEST_F(ComposerTest, TheEndMarkerInAMergedMessageIsLogged)
{
    struct Log : EngineErrorLog
    {
        void logEngineError(const QString &location, int, const QString &) override { logged << location; }
        QStringList logged;
    } log;
    QStringList &logged = log.logged;
    MessageComposer composer = prepared(plainContent("Plain", "Hello from <<City>>"));
    composer.setErrorLog(&log);
    // Asterisks that begin no marker, also just before one, at the very end
    // and in a marker cut short.
    for (const char *city : {"Lee", "*E*O*F", "a*EOF", "*EOF", "*"}) {
        wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee", city), "Ann Lee"));
        EXPECT_TRUE(logged.isEmpty()) << city;
    }
    for (const char *city : {"*EOF*", "**EOF*", "*E* *EOF*x"}) {
        logged.clear();
        wholeText(composer.personalizedMessage(recipient("bo@y.org", "Bo", "Berg", city), "Bo Berg"));
        EXPECT_EQ(logged, QStringList{"GetMsgBody in SMTPSocket -- *EOF* in message being sent out"}) << city;
    }
}

TEST_F(ComposerTest, TextOnlyDomainGetsThePlainBody)
{
    settings.CheckIfDomainWantsTextOnly = true;
    settings.DomainsToCheck = "aol.example; y.org;Y.ORG";
    MessageComposer composer = prepared(content(2));
    const QJsonObject textOnly = parse(wholeText(composer.personalizedMessage(recipient("bo@y.org", "Bo", "Berg"), "Bo Berg")));
    EXPECT_EQ(parsedPart(textOnly["body"].toObject(), {0})["type"], "text/plain");
    const QJsonObject full = parse(wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee")));
    EXPECT_EQ(parsedPart(full["body"].toObject(), {0})["type"], "multipart/alternative");
}

TEST_F(ComposerTest, OtherCharactersThanAsciiReachTheReaderIntact)
{
    MessageContent c = content(2);
    c.subject = "Grüße an <<FirstName>> – Ärger? Nein";
    c.fromName = "Café \"Süd\"";
    c.html = "<html><body><p>Willkommen &lt;&lt;FirstName&gt;&gt; aus &lt;&lt;City&gt;&gt;</p></body></html>";
    MessageComposer composer = prepared(c);
    const QJsonObject parsed =
        parse(wholeText(composer.personalizedMessage(recipient("zoe@x.org", "Zoë", "Ñúñez", "Zürich"), "Zoë Ñúñez")));
    EXPECT_EQ(parsedHeader(parsed, "Subject"), "Grüße an Zoë – Ärger? Nein");
    EXPECT_EQ(parsedHeader(parsed, "From"), "\"Café \\\"Süd\\\"\" <news@shop.example>");
    EXPECT_EQ(parsedHeader(parsed, "To"), "Zoë Ñúñez <zoe@x.org>");
    const QJsonObject body = parsed["body"].toObject();
    const QJsonObject plain = parsedPart(body, {0, 0});
    EXPECT_EQ(plain["charset"], "utf-8");
    EXPECT_TRUE(plain["text"].toString().startsWith("Dear Zoë Ñúñez,\nHello from Zürich.\n"));
    const QJsonObject html = parsedPart(body, {0, 1});
    EXPECT_EQ(html["type"], "text/html");
    EXPECT_TRUE(html["text"].toString().contains("<p>Willkommen Zoë aus Zürich</p>"));
}

TEST_F(ComposerTest, PureAsciiKeepsTheLayoutByteForByte)
{
    MessageContent c = plainContent("Hi", "Body");
    c.addressType = 1;
    MessageComposer composer = prepared(c);
    const QString message = wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee"));
    EXPECT_TRUE(kMessageIdLine.match(message).hasMatch()) << message.toStdString();
    EXPECT_EQ(withIdMasked(message),
              "X-Mailer: Quorvex Dispatra Version 2.1.0\r\nX-Sender: news@shop.example\r\n"
              "Date: Sat, 12 Dec 2026  13:45:01 +0100\r\nFrom: \"Shop News\" <news@shop.example>\r\n"
              "To: \"Ann Lee\" <ann@x.org>\r\nMessage-ID: <ID>\r\nSubject: Hi\r\nReply-To: reply@shop.example\r\n"
              "X-URL: http://www.shop.example\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n"
              "Body\r\n\r\n");
}

// List data is outside input: in the HTML part a merged value and the
// greeting's name are text, not markup; the text part and the headers carry
// them as they are.
TEST_F(ComposerTest, MergedValuesReachTheHtmlPartEscaped)
{
    settings.WordWrapSize = 0;
    MessageContent c = content(2);
    c.subject = "News for <<City>>";
    c.plainText = "From <<City>>.";
    c.html = "<html><body><p title=\"&lt;&lt;City&gt;&gt;\">Hi &lt;&lt;City&gt;&gt;</p></body></html>";
    c.attachments.clear();
    MessageComposer composer = prepared(c);
    const QString city = "Becker & Sons <b>Bold</b> \"Ltd\"";
    const QString escaped = "Becker &amp; Sons &lt;b&gt;Bold&lt;/b&gt; &quot;Ltd&quot;";
    const QJsonObject parsed =
        parse(wholeText(composer.personalizedMessage(recipient("ann@x.org", "<i>Ann</i>", "Lee & Co", city), "Ann Lee")));
    EXPECT_EQ(parsedHeader(parsed, "Subject"), "News for " + city);
    const QJsonObject body = parsed["body"].toObject();
    EXPECT_TRUE(parsedPart(body, {0})["text"].toString().contains("From " + city + "."));
    const QString html = parsedPart(body, {1})["text"].toString();
    EXPECT_EQ(parsedPart(body, {1})["type"], "text/html");
    EXPECT_TRUE(html.contains("<p title=\"" + escaped + "\">Hi " + escaped + "</p>")) << html.toStdString();
    EXPECT_TRUE(html.contains("Dear &lt;i&gt;Ann&lt;/i&gt; Lee &amp; Co,")) << html.toStdString();
    EXPECT_FALSE(html.contains("<b>") || html.contains("<i>")) << html.toStdString();
}

// The greeting's prefix and punctuation, typed by the user, are text in the
// HTML part as in the text part: markup in them formats nothing.
TEST_F(ComposerTest, TheGreetingsPrefixAndPunctuationReachTheHtmlPartAsText)
{
    settings.WordWrapSize = 0;
    MessageContent c = content(2);
    c.greeting.salutation = "Hi & <b>";
    c.greeting.punctuation = "!<i>";
    c.plainText = "Body text.";
    c.html = "<html><body><p>Body text.</p></body></html>";
    c.attachments.clear();
    MessageComposer composer = prepared(c);
    const QJsonObject body =
        parse(wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee")))["body"]
            .toObject();
    EXPECT_TRUE(parsedPart(body, {0})["text"].toString().startsWith("Hi & <b> Ann Lee!<i>\nBody text."))
        << parsedPart(body, {0})["text"].toString().toStdString();
    const QString html = parsedPart(body, {1})["text"].toString();
    EXPECT_TRUE(html.contains("Hi &amp; &lt;b&gt;")) << html.toStdString();
    EXPECT_TRUE(html.contains("Ann Lee!&lt;i&gt;")) << html.toStdString();
    EXPECT_FALSE(html.contains("<b>") || html.contains("<i>")) << html.toStdString();
}

// Header values from list data: control characters are dropped, long lines
// are folded (at blanks, or in encoded words for a word too long for any
// line), and the reader gets the value back.
TEST_F(ComposerTest, HeaderValuesFromListDataAreCleanedAndFolded)
{
    // Lines well past the 998 characters RFC 5322 allows; Python's parser is
    // slow on much longer encoded headers.
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << QStringLiteral("w%1").arg(i);
    const struct
    {
        const char *name;
        QString first;
        QString read; // the first name as the reader sees it
    } cases[] = {
        {"controls", QString::fromUtf8("A\0n\x01n\x1b\x7f", 7), "Ann"},
        {"delete alone", QString("Ann") + QChar(0x7f), "Ann"},
        {"C1 control alone", QString("An") + QChar(0x9f) + "n", "Ann"},
        {"one long word", QString(3000, 'x'), QString(3000, 'x')},
        {"long with blanks", words.join(' '), words.join(' ')},
        {"long with blanks, not ASCII", words.join(QString::fromUtf8(" é ")), words.join(QString::fromUtf8(" é "))},
    };
    MessageComposer composer = prepared(plainContent("News for <<FirstName>>", "Body"));
    for (const auto &c : cases) {
        const QString message = wholeText(composer.personalizedMessage(recipient("ann@x.org", c.first, "Lee"), c.first));
        const QString head = message.left(message.indexOf("\r\n\r\n"));
        for (const QString &line : head.split("\r\n")) {
            EXPECT_LE(line.size(), 998) << c.name;
            EXPECT_TRUE(std::none_of(line.cbegin(), line.cend(), [](QChar ch) { return ch.unicode() < 0x20; }))
                << c.name;
        }
        const QJsonObject parsed = parse(message);
        EXPECT_EQ(parsedHeader(parsed, "Subject").toStdString(), QString("News for " + c.read).toStdString()) << c.name;
        // Python's address parser keeps the blank between two encoded words,
        // which RFC 2047 tells a reader to drop: the name is compared without blanks.
        EXPECT_EQ(parsedHeader(parsed, "To").remove(' ').toStdString(),
                  QString(QString(c.read).remove(' ') + "<ann@x.org>").toStdString())
            << c.name;
    }
}

// Every message, personalised, for a domain that wants text only, or of a
// block, carries one Message-ID after its To line, at the sender's domain,
// that a reader parses as one msg-id; no two messages share one, also not
// those of a second run begun in the same millisecond with the same
// mailing.
TEST_F(ComposerTest, EveryMessageHasAMessageIdOfItsOwn)
{
    settings.CheckIfDomainWantsTextOnly = true;
    settings.DomainsToCheck = "y.org";
    MessageContent group = plainContent("Weekly", "Hello all");
    group.sendType = 1;
    group.html = "<html><body><p>Hello all</p><img src=\"" + home.file("Attach/logo.gif") + "\"></body></html>";
    const struct
    {
        const char *name;
        MessageContent content;
        FieldRecord row;
    } cases[] = {
        {"personalised", content(2), recipient("ann@x.org", "Ann", "Lee")},
        {"text only", content(2), recipient("bo@y.org", "Bo", "Berg")},
        {"group", group, {}},
    };
    QSet<QString> ids;
    int messages = 0;
    for (const auto &c : cases) {
        for (int run = 0; run < 2; ++run) {
            MessageComposer composer = prepared(c.content);
            for (int n = 0; n < 500; ++n, ++messages) {
                const QString message =
                    wholeText(composer.personalizedMode() ? composer.personalizedMessage(c.row, "Name")
                                                          : composer.groupMessage("Members"));
                const QString head = message.left(message.indexOf("\r\n\r\n") + 2);
                const QRegularExpressionMatch id = kMessageIdLine.match(head);
                ASSERT_TRUE(id.hasMatch()) << c.name << head.toStdString();
                EXPECT_EQ(head.count("Message-ID:"), 1) << c.name;
                EXPECT_EQ(id.captured(2), "shop.example") << c.name;
                const QString before = head.left(id.capturedStart());
                EXPECT_TRUE(before.mid(before.lastIndexOf("\r\n") + 2).startsWith("To: ")) << c.name;
                ids.insert(id.captured(1));
                if (n == 0 && run == 0) {
                    const QJsonObject parsed = parse(message);
                    EXPECT_EQ(parsedHeader(parsed, "Message-ID"), "<" + id.captured(1) + "@shop.example>") << c.name;
                }
            }
        }
    }
    EXPECT_EQ(ids.size(), messages);
}

TEST_F(ComposerTest, InvalidFieldsAreListedBodyFirst)
{
    MessageContent c = content(0);
    c.plainText = "<<Nickname>>";
    c.fromName = "<<Shop>> News";
    MessageComposer composer;
    ASSERT_EQ(composer.prepare({"news@shop.example", "", "", ""}, c, kColumns, settings, QDateTime::currentDateTime()),
              MessageComposer::Start::Ready);
    EXPECT_EQ(composer.invalidFields(), QStringList({"<<Nickname>>", "<<Shop>>"}));
}

TEST_F(ComposerTest, RefusedAddressesShowTheirMessage)
{
    const struct
    {
        MailingAddresses addresses;
        const char *title;
    } cases[] = {
        {{"not an address", "", "", ""}, "Invalid 'From' Address"},
        {{"news@shop.example", "", "reply@", ""}, "Invalid 'Reply To' Address"},
        {{"news@shop.example", "bad..x@y.z", "  ", ""}, "Invalid 'Errors To' Address"},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        MessageComposer composer;
        composer.setNotices(showEngineNotice);
        EXPECT_EQ(composer.prepare(c.addresses, content(0), kColumns, settings, QDateTime::currentDateTime()),
                  MessageComposer::Start::AddressRefused);
        ASSERT_EQ(prompts.asked().size(), 1);
        EXPECT_EQ(prompts.asked().at(0).title, c.title);
    }
}

// Both programs take the brackets off a sender address before checking it;
// the envelope and the headers carry its domain in ASCII form, and a local
// part that is not ASCII, which needs SMTPUTF8, is refused.
TEST_F(ComposerTest, SenderAddressesGoWithoutBracketsAndWithAnAsciiDomain)
{
    MessageContent c = content(1);
    c.addressType = 0;
    c.greetingType = 0;
    for (const EngineHost &host : {unattendedSenderEngineHost(2, 1, 0), mainProgramEngineHost()}) {
        setEngineHost(host);
        MessageComposer composer;
        ASSERT_EQ(composer.prepare({QStringLiteral(" <news@b\u00FCcher.example> "), "",
                                    QStringLiteral("<reply@b\u00FCcher.example>"), ""},
                                   c, kColumns, settings, QDateTime::currentDateTime()),
                  MessageComposer::Start::Ready);
        EXPECT_EQ(composer.senderAddress(), "news@xn--bcher-kva.example");
        const QString message = wholeText(composer.groupMessage("Members"));
        const QJsonObject parsed = parse(message);
        EXPECT_EQ(parsedHeader(parsed, "From"), "Shop News <news@xn--bcher-kva.example>");
        EXPECT_EQ(parsedHeader(parsed, "X-Sender"), "news@xn--bcher-kva.example");
        EXPECT_EQ(parsedHeader(parsed, "Reply-To"), "reply@xn--bcher-kva.example");
        EXPECT_TRUE(message.contains("Content-ID: <qvx0news@xn--bcher-kva.example6497657>")) << message.toStdString();
        EXPECT_TRUE(parsedHeader(parsed, "Message-ID").endsWith("@xn--bcher-kva.example>"));

        ScriptedPrompts prompts;
        prompts.button(vbOK);
        composer.setNotices(showEngineNotice);
        EXPECT_EQ(composer.prepare({QStringLiteral("j\u00F6rg@b\u00FCcher.example"), "", "", ""}, c, kColumns,
                                   settings, QDateTime::currentDateTime()),
                  MessageComposer::Start::AddressRefused);
        ASSERT_EQ(prompts.asked().size(), 1);
        EXPECT_EQ(prompts.asked().at(0).title, "Invalid 'From' Address");
    }
}

// The To line names the recipient's address as it is sent: without the
// list's brackets, the domain in ASCII; only the name is encoded.
TEST_F(ComposerTest, ToLinesHoldTheAddressAsItIsSent)
{
    MessageComposer composer = prepared(content(0));
    const struct
    {
        QString address;
        QString name;
        QString line;
    } cases[] = {
        {"<angle@example.com>", "Ann Lee", "To: \"Ann Lee\" <angle@example.com>\r\n"},
        {QStringLiteral("anna@b\u00FCcher.example"), QStringLiteral("Anna M\u00FCller"),
         "To: =?utf-8?B?QW5uYSBNw7xsbGVy?= <anna@xn--bcher-kva.example>\r\n"},
        {"\"john.doe\"@example.com", "John Doe", "To: \"John Doe\" <\"john.doe\"@example.com>\r\n"},
        {"user@[192.0.2.1]", "User", "To: \"User\" <user@[192.0.2.1]>\r\n"},
    };
    for (const auto &c : cases) {
        const QString message = wholeText(composer.personalizedMessage(recipient(c.address, "Ann", "Lee"), c.name));
        EXPECT_TRUE(message.contains("\r\n" + c.line)) << message.left(400).toStdString();
        parse(message);
    }
}

// Attachments and pictures named in every way a user may name a file: no
// extension, in a folder with a dot, with "&", double quotes, "#", blanks
// and letters beyond ASCII, written in the HTML in single quotes, double
// quotes with character references, and bare. Every part arrives with a
// type, no header or part names a folder, and the message parses cleanly.
TEST_F(ComposerTest, FilesNamedAnyWayArriveTypedAndWithoutTheirFolders)
{
    const QString folder = "Attach/dir.v2/";
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR png bytes");
    const QByteArray gif = QByteArrayLiteral("GIF89a gif bytes");
    const QMap<QString, QByteArray> pictures{
        {"logo", png},
        {"Tom & Jerry.png", png},
        {"my \"pic\".png", png},
        {"#2 banner.gif", gif},
        {QStringLiteral("Z\u00FCrich Ansicht.gif"), gif},
        {"it's.gif", gif},
    };
    const QStringList attachments{"notes", "README", "Tom & Jerry.txt", "my \"quote\".txt", "#1 prices.pdf",
                                  QStringLiteral("Zo\u00EB M\u00FCller \u2013 Brief.txt")};
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        home.write(folder + it.key(), it.value());
    for (const QString &name : attachments)
        home.write(folder + name, name.toUtf8());
    const QString dir = home.file(folder);

    MessageContent c = content(1);
    c.html = "<html><body><p>Pictures</p>"
             "<img src='" + dir + "logo'>"
             "<img alt=\"a = b\" src=" + dir + "logo>"
             "<img src=\"" + dir + "Tom &amp; Jerry.png\">"
             "<img src='" + dir + "my &quot;pic&quot;.png'>"
             "<img src=\"" + dir + "&#35;2 banner.gif\">"
             "<img src='" + dir + QStringLiteral("Z&#252;rich Ansicht.gif") + "'>"
             "<table background=\"" + dir + "it&#39;s.gif\"><tr><td>x</td></tr></table>"
             "</body></html>";
    QStringList attachmentPaths;
    for (const QString &name : attachments)
        attachmentPaths << dir + name;
    c.attachments = attachmentPaths.join(';');

    // The start finds every file.
    EXPECT_EQ(unreadableFiles(messageFiles(c)), QStringList());
    EXPECT_EQ(messageFiles(c).size(), pictures.size() + attachments.size());

    MessageComposer composer = prepared(c);
    const QString message = wholeText(composer.personalizedMessage(recipient("ann@x.org", "Ann", "Lee"), "Ann Lee"));
    EXPECT_FALSE(message.contains(home.path())) << "no header or part names a folder";
    const QJsonObject body = parse(message)["body"].toObject();
    ASSERT_EQ(body["type"], "multipart/mixed");

    const QJsonObject related = parsedPart(body, {0});
    ASSERT_EQ(related["type"], "multipart/related");
    const QJsonArray relatedParts = related["parts"].toArray();
    ASSERT_EQ(relatedParts.size(), 1 + pictures.size());
    const QString html = relatedParts.at(0).toObject()["text"].toString();
    EXPECT_EQ(html.count("src=cid:") + html.count("background=cid:"), 7) << html.toStdString();
    QSet<QByteArray> sentPictures;
    for (qsizetype i = 1; i < relatedParts.size(); ++i) {
        const QJsonObject part = relatedParts.at(i).toObject();
        EXPECT_TRUE(part["type"].toString().startsWith("image/")) << part["type"].toString().toStdString();
        const QString cid = part["cid"].toString();
        EXPECT_TRUE(html.contains("=cid:" + cid.mid(1, cid.size() - 2) + ">")) << cid.toStdString();
        sentPictures.insert(QByteArray::fromBase64(part["bytes"].toString().toLatin1()));
    }
    EXPECT_EQ(sentPictures, QSet<QByteArray>({png, gif}));
    EXPECT_EQ(parsedPart(related, {1})["type"], "image/png") << "the picture without an extension";

    // Each attachment holds its own name as text: the database types it by
    // its name where it knows the name, else as the text it holds.
    const QStringList types{"text/plain", "text/x-readme", "text/plain", "text/plain", "application/pdf", "text/plain"};
    QStringList sentNames;
    QStringList sentTypes;
    for (qsizetype i = 1; i < body["parts"].toArray().size(); ++i) {
        const QJsonObject part = parsedPart(body, {int(i)});
        sentNames << part["filename"].toString();
        sentTypes << part["type"].toString();
        EXPECT_EQ(QByteArray::fromBase64(part["bytes"].toString().toLatin1()), sentNames.last().toUtf8());
    }
    EXPECT_EQ(sentNames, attachments);
    EXPECT_EQ(sentTypes, types);
}

} // namespace
