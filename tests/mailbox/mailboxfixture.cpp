/*
 * Builds the POP3 test fixture: reads fixture mails from disk, shapes the scripted server's
 * replies to UIDL, TOP, RETR and the login sequence, and can start a real dovecot server instead.
 * Each test runs on a scaled clock, set in the constructor and reset in the destructor, and tests
 * can check the result with listRows on a list database.
 */
#include "mailboxfixture.h"

#include "platform/db/database.h"
#include "support/mailingfixture.h"
#include "platform/timescale.h"

#include <QFile>

QByteArray fixtureMail(const QString &name)
{
    QFile file(fixturePath("mailbox/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QString topReply(const QByteArray &mail)
{
    // When the mail has no blank line, indexOf gives -1, and left(-1) returns the whole mail as
    // its header.
    const qsizetype blank = mail.indexOf("\r\n\r\n");
    // TOP n 0 answers with the header, the blank line that ends it, and the terminating dot;
    // fromLatin1 keeps each byte as one character.
    return "+OK\r\n" + QString::fromLatin1(mail.left(blank)) + "\r\n\r\n.";
}

QString retrReply(const QByteArray &mail)
{
    // The dot is appended directly, so the mail must end in CRLF for the dot to stand on a line of
    // its own.
    return "+OK " + QString::number(mail.size()) + " octets\r\n" + QString::fromLatin1(mail) + ".";
}

QString uidlReply(const QStringList &ids)
{
    QString reply = "+OK";
    // Numbers start at 1, so ids {"a","b"} give "1 a" and "2 b".
    for (qsizetype i = 0; i < ids.size(); ++i)
        reply += "\r\n" + QString::number(i + 1) + " " + ids[i];
    return reply + "\r\n.";
}

QStringList listRows(const QString &path)
{
    QStringList rows;
    Database db = Database::open(path);
    // Ordering by address keeps the rows comparable whatever order they were written in.
    for (Recordset r = db.openRecordset("SELECT EAddress, FirstName, LastName FROM AddressList ORDER BY EAddress");
         !r.eof(); r.moveNext())
        rows << r.value("EAddress").toString() + "|" + r.value("FirstName").toString() + "|" +
                    r.value("LastName").toString();
    return rows;
}

MailboxTest::MailboxTest()
{
    // Reply time-outs of 30 s run in 300 ms.
    setTimeScale(0.01);
    home.makeDataFolders();
    MailingFixture::makeSystemDatabase();
}

MailboxTest::~MailboxTest()
{
    // Restores the real pace so the scaling does not carry over into later tests.
    setTimeScale(1.0);
}

void MailboxTest::scriptLogin(ScriptedServer &to, const QList<QByteArray> &mails)
{
    qsizetype total = 0;
    QString listing = "+OK " + QString::number(mails.size()) + " messages";
    for (qsizetype i = 0; i < mails.size(); ++i) {
        total += mails[i].size();
        listing += "\r\n" + QString::number(i + 1) + " " + QString::number(mails[i].size());
    }
    // Mails of 100 and 250 bytes give STAT "+OK 2 350" and a listing "+OK 2 messages", "1 100", "2
    // 250", ".".
    to.reply("+OK POP3 ready").reply("+OK user").reply("+OK logged in");
    to.reply("+OK " + QString::number(mails.size()) + " " + QString::number(total)).reply(listing + "\r\n.");
}

std::unique_ptr<MailboxTest::RealPop3> MailboxTest::startRealPop3(const QList<QByteArray> &mails, const QString &user)
{
    // A missing dovecot returns nullptr without a failure, so the caller can skip the test.
    if (!DovecotPop3::installed())
        return nullptr;
    auto real = std::make_unique<RealPop3>(user);
    for (const QByteArray &mail : mails)
        real->pop.addMessage(mail);
    if (!real->pop.start()) {
        ADD_FAILURE() << real->pop.failure().toStdString();
        return nullptr;
    }
    // A real server's replies take real time, so the constructor's scaling of 0.01 is undone here.
    setTimeScale(1.0);
    return real;
}

const QList<NamedSender> &sendersWithAddressesInTheirNames()
{
    static const QList<NamedSender> senders = {
        {"\"h12fake@subs12.test\" <h12s12@subs12.test>", "h12s12@subs12.test", "h12fake@subs12.test"},
        {"h12v2fake@subs12.test <h12v2@subs12.test>", "h12v2@subs12.test", "h12v2fake@subs12.test"},
        {"=?utf-8?Q?h12v3fake=40subs12.test?= <h12v3@subs12.test>", "h12v3@subs12.test", "h12v3fake@subs12.test"},
        {"\"Anna (h12v4fake@subs12.test)\" <h12v4@subs12.test>", "h12v4@subs12.test", "h12v4fake@subs12.test"},
        {"\"MAILER-DAEMON@subs12.test\" <h12v7@subs12.test>", "h12v7@subs12.test", "MAILER-DAEMON@subs12.test"},
        {"\"Anna Bell via h12v8fake@subs12.test\" <h12v8@subs12.test>", "h12v8@subs12.test", "h12v8fake@subs12.test"},
        {"\"old: h12v9old@subs12.test\" <h12v9@subs12.test>", "h12v9@subs12.test", "h12v9old@subs12.test"},
    };
    return senders;
}

QByteArray namedSenderLetter(const NamedSender &sender, const QByteArray &subject)
{
    return "From: " + sender.from + "\r\nTo: news@shop.example.test\r\nSubject: " + subject + "\r\nMessage-ID: <" +
           sender.address.toLatin1() + ".1@subs12.test>\r\n\r\nPlease.\r\n";
}
