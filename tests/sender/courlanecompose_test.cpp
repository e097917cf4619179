// What courlane sends, read back from smtp-sink's dumps by Python's e-mail
// parser: web pictures and links as written, long lines encoded, emoji whole
// at the wrap, a group message's To line and the envelope's brackets.
#include "support/courlaneprocess.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "platform/apppath.h"
#include "support/mailservers.h"
#include "support/mimeparse.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class CourlaneComposition : public HomeTest
{
  protected:
    void SetUp() override
    {
        if (!SmtpSink::installed())
            GTEST_SKIP() << "smtp-sink is not installed";
        ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    }

    // Sends the stored mailing with courlane; the messages as dumped.
    QStringList send(qint32 mailingNumber, int expectedPassed)
    {
        StoredMailing::useServer(sink.port());
        const QString stderrText = runCourlane(home, courlaneArgument(mailingNumber), [] {
            return StoredMailing::sendLog().contains("*** MAILING ENDS HERE ");
        });
        EXPECT_FALSE(stderrText.contains("PROMPT")) << stderrText.toStdString();
        EXPECT_TRUE(
            StoredMailing::sendLog().contains(QStringLiteral("*** Total Passed:      %1\r\n").arg(expectedPassed)))
            << StoredMailing::sendLog().toStdString();
        return sink.dumpedMessages();
    }

    QTemporaryDir dumps;
    SmtpSink sink{dumps.path()};
};

TEST_F(CourlaneComposition, WebPicturesLongLinesAndEmojiArriveWhole)
{
    const QString web = "https://cdn.example.com/img/logo.png";
    const QString picture = appFile("Attach/local.gif");
    home.write("Attach/local.gif", QByteArray("GIF89a local picture"));
    const QString longLine = QString(3000, 'L');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // At the wrap width of 76 each emoji would be cut in half: the first line
    // of the part counts its letters only, a later one its line feed too.
    const QString firstLine = QString(75, 'a') + emoji + "bcd";
    const QString laterLine = QString(74, 'c') + emoji + "d";
    const QString html = "<html><body><p>Hi &lt;&lt;FirstName&gt;&gt;</p>"
                         "<a href=\"" +
                         web + "\"><img src=\"" + web +
                         "\"></a>"
                         "<img src=\"//cdn.example.com/x.gif\"><a href=\"" +
                         picture + "\"><img src=\"" + picture + "\"></a><p>" + longLine + "</p></body></html>";
    const qint32 mailing = StoredMailing::create(StoredMailing::recipients(3));
    StoredMailing::setSetting("WordWrapSize", "76");
    StoredMailing::setMessage(
        {{"SendType", 2},
         {"MessageText", QString(firstLine + "\r\nHello <<FirstName>>,\r\n" + laterLine + "\r\n")},
         {"HTMLText", html}});

    const QStringList messages = send(mailing, 3);
    ASSERT_EQ(messages.size(), 3);
    for (const QString &message : messages) {
        for (const QString &line : message.split('\n'))
            ASSERT_LE(line.size(), 998) << line.left(80).toStdString();
        const QJsonObject parsed = parseWithPythonEmail(message.toLatin1());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.left(600).toStdString();
        const QJsonObject body = parsed["body"].toObject();
        ASSERT_EQ(body["type"], "multipart/alternative");

        const QString text = parsedPart(body, {0})["text"].toString();
        EXPECT_TRUE(text.startsWith(QString(75, 'a') + "\n" + emoji + "bcd\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\n" + QString(74, 'c') + "\n" + emoji + "d\n")) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0xFFFD)) || text.contains('?')) << text.toStdString();

        const QJsonObject related = parsedPart(body, {1});
        ASSERT_EQ(related["type"], "multipart/related");
        const QString sentHtml = parsedPart(related, {0})["text"].toString();
        EXPECT_TRUE(sentHtml.contains("<a href=\"" + web + "\"><img src=\"" + web + "\"></a>"))
            << sentHtml.toStdString();
        EXPECT_TRUE(sentHtml.contains("<img src=\"//cdn.example.com/x.gif\">"));
        EXPECT_TRUE(sentHtml.contains("<p>" + longLine + "</p>"));
        // The one picture embedded as a file: its source names its part, the link to it stays.
        const QJsonArray parts = related["parts"].toArray();
        ASSERT_EQ(parts.size(), 2);
        const QString cid = parts.at(1).toObject()["cid"].toString();
        EXPECT_TRUE(
            sentHtml.contains("<a href=\"" + picture + "\"><img src=cid:" + cid.mid(1, cid.size() - 2) + "></a>"))
            << sentHtml.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject()["bytes"].toString().toLatin1()),
                  QByteArray("GIF89a local picture"));
    }
}

// A block of recipients shares one message whose To line names the group
// and none of them; the envelope holds each address in angle brackets when
// the settings file does not say otherwise.
TEST_F(CourlaneComposition, GroupMessageIsAValidMessageSentToBracketedAddresses)
{
    const qint32 mailing = StoredMailing::create(StoredMailing::recipients(12));
    StoredMailing::setMessage({{"Subject", "Weekly news"},
                               {"MessageText", "News for everyone.\r\n"},
                               {"AddressType", 0},
                               {"GroupAddress", "Weekly News Subscriber"}});

    const QStringList messages = send(mailing, 12);
    ASSERT_EQ(messages.size(), 2); // blocks of 10
    for (const QString &message : messages) {
        const QJsonObject parsed = parseWithPythonEmail(message.toLatin1());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.left(600).toStdString();
        EXPECT_EQ(parsedHeader(parsed, "To"), "Weekly News Subscriber:;");
        EXPECT_TRUE(message.contains("\nTo: Weekly News Subscriber:;\n")) << message.left(600).toStdString();
        const QString afterEnvelope = message.mid(message.indexOf("\nX-Mailer:"));
        EXPECT_FALSE(afterEnvelope.contains("r00")) << "the recipients stay hidden from each other";
    }
    const QString log = StoredMailing::sendLog();
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(log.contains(QStringLiteral("C: RCPT TO:<r%1@example.com>\r\n").arg(i, 3, 10, QLatin1Char('0'))))
            << i;
    EXPECT_TRUE(log.contains("C: MAIL FROM:<news@example.com>\r\n")) << log.toStdString();
}

// Addresses as lists hold them: in angle brackets, with a domain or a local
// part beyond ASCII, a quoted local part, a domain literal. Each goes out
// once, in the envelope and the To line alike, without the list's brackets
// and with its domain in ASCII form; a local part beyond ASCII needs
// SMTPUTF8 and is counted failed with its reason.
TEST_F(CourlaneComposition, ListAddressesGoOutAsSmtpWritesThem)
{
    const QString jorg = QStringLiteral("j\u00F6rg@b\u00FCcher.example");
    const qint32 mailing = StoredMailing::create(
        {{{"EAddress", "<angle@example.com>"}, {"FirstName", "Angle"}, {"LastName", "Brackets"}},
         {{"EAddress", jorg}, {"FirstName", QStringLiteral("J\u00F6rg")}, {"LastName", "Lang"}},
         {{"EAddress", QStringLiteral("anna@b\u00FCcher.example")}, {"FirstName", "Anna"},
          {"LastName", QStringLiteral("M\u00FCller")}},
         {{"EAddress", "\"john.doe\"@example.com"}, {"FirstName", "John"}, {"LastName", "Doe"}},
         {{"EAddress", "user@[192.0.2.1]"}, {"FirstName", "Literal"}, {"LastName", "User"}}});

    const QStringList messages = send(mailing, 4);
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("*** Total Failed:      1\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("needs SMTPUTF8, which the server has not agreed to; not sent: " + jorg + "\r\n"))
        << log.toStdString();
    const QStringList recipients{"angle@example.com", "anna@xn--bcher-kva.example", "\"john.doe\"@example.com",
                                 "user@[192.0.2.1]"};
    EXPECT_EQ(log.count("C: RCPT TO:"), 4) << log.toStdString();
    for (const QString &address : recipients)
        EXPECT_TRUE(log.contains("C: RCPT TO:<" + address + ">\r\nS: 250")) << address.toStdString();
    EXPECT_FALSE(log.contains("<<")) << log.toStdString();

    QStringList toLines;
    for (const QString &message : messages) {
        EXPECT_TRUE(parseWithPythonEmail(message.toLatin1())["defects"].toArray().isEmpty())
            << message.left(600).toStdString();
        const qsizetype to = message.indexOf("\nTo: ");
        toLines << message.mid(to + 1, message.indexOf('\n', to + 1) - to - 1);
    }
    toLines.sort();
    EXPECT_EQ(toLines, QStringList({"To: \"Angle Brackets\" <angle@example.com>",
                                    "To: \"John Doe\" <\"john.doe\"@example.com>",
                                    "To: \"Literal User\" <user@[192.0.2.1]>",
                                    "To: =?utf-8?B?QW5uYSBNw7xsbGVy?= <anna@xn--bcher-kva.example>"}));

    QMap<QString, QString> marks = StoredMailing::sentMarks();
    EXPECT_EQ(marks.take(jorg), "");
    for (const QString &mark : marks)
        EXPECT_EQ(mark, "SentNov5");
    EXPECT_EQ(marks.size(), 4);
}

// A settings file that asks for bare addresses keeps them.
TEST_F(CourlaneComposition, ASettingAgainstBracketsIsKept)
{
    const qint32 mailing = StoredMailing::create(StoredMailing::recipients(2));
    StoredMailing::setSetting("ServerWantsBracket", "False");
    send(mailing, 2);
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("C: RCPT TO:r000@example.com\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("C: RCPT TO:r001@example.com\r\n"));
}

// What a list or a pasted template may hold arrives as written or not at
// all: invalid addresses are counted failed and never offered, list values
// cannot forge a line of the send log, a "file:" picture and a relative one
// (read from the program folder, not from where courlane was started) are
// embedded, tags are read as HTML reads them, and an attachment named like
// an encoded word keeps its name.
TEST_F(CourlaneComposition, ListValuesPicturesTagsAndNamesArriveAsWritten)
{
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR the picture");
    const QByteArray gif = QByteArrayLiteral("GIF89a relative picture");
    home.write("pictures/pic 1.png", png);
    home.write("rel.gif", gif);
    const QString attachmentName = "=?utf-8?B?Zm9v?=.txt";
    home.write("Attach/" + attachmentName, "attached");
    const QString fileUrl = QUrl::fromLocalFile(home.file("pictures/pic 1.png")).toString(QUrl::FullyEncoded);
    const QString html = "<html><body><img src=\"" + fileUrl + "\">"
                         "<img src=\"rel.gif\"alt=\"x\">"
                         "<img alt=\"a > b\" src='rel.gif'>"
                         "<img data-src=\"/gone/lazy.png\" srcset=\"/gone/big.png 2x\" src=rel.gif>"
                         "</body></html>";
    const QString forged = "evil@example.com\r\nRCPT TO:<evil@example.net>";
    const QStringList invalid{".a@example.com", QString(65, 'l') + "@example.com",
                              "x@" + QString(64, 'd') + ".example", "x@xn--zz.example", forged,
                              QStringLiteral("nul") + QChar(0) + "@example.com"};
    auto rows = StoredMailing::recipients(2);
    for (const QString &address : invalid) {
        auto row = rows.first();
        row["EAddress"] = address;
        rows.insert(1, row);
    }
    const qint32 mailing = StoredMailing::create(rows);
    StoredMailing::setMessage(
        {{"SendType", 1}, {"HTMLText", html}, {"Attachments", home.file("Attach/" + attachmentName)}});

    const QStringList messages = send(mailing, 2);
    const QByteArray logBytes = readFileBytes(home.file("sendlog.log"));
    const QString log = QString::fromUtf8(logBytes);
    EXPECT_TRUE(log.contains("*** Total Failed:      6\r\n")) << log.toStdString();
    EXPECT_EQ(log.count("C: RCPT TO:"), 2) << log.toStdString();
    EXPECT_FALSE(logBytes.contains('\0'));
    EXPECT_FALSE(log.contains("\nRCPT TO:<evil")) << log.toStdString();
    // Read as mail readers read it, the forged line holds two addresses.
    EXPECT_TRUE(
        log.contains("Address holds two addresses, not sent: evil@example.com\\r\\nRCPT TO:<evil@example.net>\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Invalid address, not sent: nul\\0@example.com\r\n")) << log.toStdString();
    for (const QString &address : invalid.mid(0, 4))
        EXPECT_TRUE(log.contains("Invalid address, not sent: " + address + "\r\n")) << address.toStdString();

    ASSERT_EQ(messages.size(), 2);
    for (const QString &message : messages) {
        const QJsonObject parsed = parseWithPythonEmail(message.toLatin1());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.left(600).toStdString();
        const QJsonObject body = parsed["body"].toObject();
        ASSERT_EQ(body["type"], "multipart/mixed") << message.left(800).toStdString();
        const QJsonObject related = parsedPart(body, {0});
        ASSERT_EQ(related["type"], "multipart/related");
        const QJsonArray parts = related["parts"].toArray();
        ASSERT_EQ(parts.size(), 3);
        const auto cidOf = [&](int i) {
            const QString cid = parts.at(i).toObject()["cid"].toString();
            return cid.mid(1, cid.size() - 2);
        };
        EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject()["bytes"].toString().toLatin1()), png);
        EXPECT_EQ(QByteArray::fromBase64(parts.at(2).toObject()["bytes"].toString().toLatin1()), gif);
        const QString sentHtml = parsedPart(related, {0})["text"].toString();
        EXPECT_TRUE(sentHtml.contains("<img src=cid:" + cidOf(1) + ">")) << sentHtml.toStdString();
        EXPECT_TRUE(sentHtml.contains("<img src=cid:" + cidOf(2) + " alt=\"x\">")) << sentHtml.toStdString();
        EXPECT_TRUE(sentHtml.contains("<img alt=\"a > b\" src=cid:" + cidOf(2) + ">")) << sentHtml.toStdString();
        EXPECT_TRUE(sentHtml.contains("<img data-src=\"/gone/lazy.png\" srcset=\"/gone/big.png 2x\" src=cid:" +
                                      cidOf(2) + ">"))
            << sentHtml.toStdString();
        EXPECT_FALSE(sentHtml.contains(home.path())) << sentHtml.toStdString();
        EXPECT_EQ(parsedPart(body, {1})["filename"].toString(), attachmentName);
    }
}

// Every kind of file a user attaches reaches the receiver as its bytes: read
// by Python's e-mail package, each attachment part has the file's name and
// bytes and the message no defect. A saved e-mail or web archive, whose
// types may not go in base64, is not read as a message of its own.
TEST_F(CourlaneComposition, EveryAttachmentArrivesAsItsBytes)
{
    const QByteArray savedMail = "From: ann@example.com\r\nTo: bob@example.com\r\nSubject: kept\r\n\r\nThe saved "
                                 "message.\r\n";
    const struct
    {
        QString name;
        QByteArray bytes;
    } files[] = {
        {"saved.eml", savedMail},
        {"saved mail", savedMail}, // known by its content alone
        {"page.mht", "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                     "Content-Type: text/html\r\n\r\n<p>x</p>\r\n--b--\r\n"},
        {"notes.txt", "caf\xe9 \r\nline with trailing blanks  \r\nlast line without an end"},
        {"page.html", "<html><body><p>Hi</p></body></html>\n"},
        {"invite.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"},
        {"card.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n"},
        {"sheet.csv", "a,b\n1,2\n"},
        {"picture.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR the picture")},
        {"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"},
        {"blob.bin", QByteArrayLiteral("\x01\x02\0\xfe\xff\r\n.\r\n\0 opaque")},
        {"empty", ""},
    };
    QStringList paths;
    QHash<QString, QByteArray> sent;
    for (const auto &file : files) {
        home.write("Attach/" + file.name, file.bytes);
        paths << home.file("Attach/" + file.name);
        sent.insert(file.name, file.bytes);
    }
    const qint32 mailing = StoredMailing::create(StoredMailing::recipients(1));
    StoredMailing::setMessage({{"Attachments", QString(paths.join("; ") + ";")}});

    const QStringList messages = send(mailing, 1);
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject parsed = parseWithPythonEmail(messages.first().toLatin1());
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << messages.first().left(2000).toStdString();
    const QJsonObject body = parsed["body"].toObject();
    ASSERT_EQ(body["type"], "multipart/mixed");
    const QJsonArray parts = body["parts"].toArray();
    ASSERT_EQ(parts.size(), 1 + qsizetype(std::size(files)));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QJsonObject part = parts.at(i).toObject();
        const QString name = part["filename"].toString();
        SCOPED_TRACE(name.toStdString() + " as " + part["type"].toString().toStdString());
        ASSERT_TRUE(sent.contains(name));
        EXPECT_FALSE(part.contains("parts")) << "read as a message or parts of its own";
        EXPECT_EQ(QByteArray::fromBase64(part["bytes"].toString().toLatin1()), sent.take(name));
    }
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
