#pragma once

#include "support/mailservers.h"
#include "support/scriptedprompts.h"
#include "support/scriptedserver.h"
#include "support/testhome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fixture mail of tests/fixtures/mailbox, as the file holds it.
QByteArray fixtureMail(const QString &name);
// The server's replies to "TOP n 0" and "RETR n" for a mail.
QString topReply(const QByteArray &mail);
QString retrReply(const QByteArray &mail);
// The server's reply to "UIDL": message i + 1 has ids[i].
QString uidlReply(const QStringList &ids);
// The rows of a list database's AddressList as "address|first|last", by address.
QStringList listRows(const QString &path);

// A sender whose From field shows another address in its display name, as
// clients and forwarding services write it: the address that must be
// taken, and the one shown that must not.
struct NamedSender
{
    QByteArray from;
    QString address;
    QString shown;
};
const QList<NamedSender> &sendersWithAddressesInTheirNames();
// A letter from the sender with that subject.
QByteArray namedSenderLetter(const NamedSender &sender, const QByteArray &subject);

// A program folder, a scripted POP3 server and prompts; time-outs in
// milliseconds.
class MailboxTest : public HomeTest
{
  protected:
    MailboxTest();
    ~MailboxTest() override;

    // Greeting, USER, PASS, STAT and LIST for these mails.
    void scriptLogin(const QList<QByteArray> &mails) { scriptLogin(server, mails); }
    static void scriptLogin(ScriptedServer &to, const QList<QByteArray> &mails);

    // A dovecot POP3 server in a folder of its own.
    struct RealPop3
    {
        explicit RealPop3(const QString &user)
            : pop{folder.path(), user, "s3cret"}
        {}
        QTemporaryDir folder;
        DovecotPop3 pop;
    };
    // A real server holding the mails for the user (password "s3cret"),
    // started, with time at its real pace; nullptr when dovecot is not
    // installed, or when it did not start (a failure then).
    std::unique_ptr<RealPop3> startRealPop3(const QList<QByteArray> &mails, const QString &user = "tester");

    ScriptedServer server;
    ScriptedPrompts prompts;
};
