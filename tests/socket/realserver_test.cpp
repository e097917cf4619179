#include "socketevents.h"

#include "support/mailservers.h"

#include <QTemporaryDir>

namespace {

// A client that answers the socket's events as the send engine does, from
// inside the events: it sends each queued message in turn, then QUIT.
class SmtpClient
{
  public:
    struct Message
    {
        QStringList to; // one address: a personal message; more: a group
        QString body;
    };

    SmtpClient(clsSocket &sock, QList<Message> messages)
        : m_sock(sock)
        , m_messages(std::move(messages))
    {
        QObject::connect(&sock, &clsSocket::Connected, &m_context, [this] { m_sock.SayHELO("client.test"); });
        QObject::connect(&sock, &clsSocket::Ready, &m_context, [this] { next(); });
        QObject::connect(&sock, &clsSocket::SENDFrom, &m_context,
                         [this] { m_sock.MessageFrom("<sender@example.test>"); });
        QObject::connect(&sock, &clsSocket::SENDTo, &m_context, [this] {
            m_sock.MessageTo({m_current.to.first(), false});
        });
        QObject::connect(&sock, &clsSocket::SENDToArray, &m_context,
                         [this] { m_sock.MessageToArray(recipients(m_current.to)); });
        QObject::connect(&sock, &clsSocket::SENDBody, &m_context, [this] { m_sock.MessageBody(m_current.body); });
        QObject::connect(&sock, &clsSocket::SENT, &m_context, [this](const udtAddressList &r) { m_sent += r.bSent; });
        QObject::connect(&sock, &clsSocket::SENTBlock, &m_context, [this](const QList<udtAddressList> &block) {
            for (const udtAddressList &r : block)
                m_sent += r.bSent;
        });
    }

    int sent() const { return m_sent; }

  private:
    void next()
    {
        if (m_messages.isEmpty()) {
            m_sock.SayQUIT();
            return;
        }
        m_current = m_messages.takeFirst();
        if (m_current.to.size() == 1)
            m_sock.SendPersonalizedMessage();
        else
            m_sock.SendGroupMessage();
    }

    clsSocket &m_sock;
    QList<Message> m_messages;
    Message m_current;
    int m_sent = 0;
    QObject m_context;
};

TEST(RealServers, MessagesReachSmtpSinkWhole)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink (postfix) is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();

    const QString personal = "Subject: one\r\n\r\nDear reader,\r\n.\r\n..a line with dots\r\nend";
    const QString group = "Subject: two\r\n\r\nTo you both.\r\n";
    clsSocket sock;
    SocketEvents log(sock);
    SmtpClient client(sock, {{{"<one@example.test>"}, personal}, {{"<a@example.test>", "<b@example.test>"}, group}});
    sock.setHostName("127.0.0.1");
    sock.setPort(sink.portText());
    sock.setTimeoutLength(30);
    sock.connect();
    ASSERT_TRUE(log.waitFor("Disconnected", 20000)) << log.events.join(", ").toStdString();
    EXPECT_EQ(client.sent(), 3);

    ASSERT_TRUE(waitUntil([&] { return sink.dumpedMessages().size() == 2; }, 10000));
    const QString dumped = sink.dumpedMessages().join("\n").replace("\r\n", "\n");
    QString wantPersonal = personal;
    QString wantGroup = group;
    EXPECT_TRUE(dumped.contains(wantPersonal.replace("\r\n", "\n"))) << dumped.toStdString();
    EXPECT_TRUE(dumped.contains(wantGroup.replace("\r\n", "\n"))) << dumped.toStdString();
    EXPECT_TRUE(dumped.contains("X-Rcpt-Args: <a@example.test>")) << dumped.toStdString();
    EXPECT_TRUE(dumped.contains("X-Rcpt-Args: <b@example.test>"));
}

class DovecotTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!DovecotPop3::installed())
            GTEST_SKIP() << "dovecot (POP3) is not installed";
        pop.addMessage(first);
        pop.addMessage(second);
        ASSERT_TRUE(pop.start()) << pop.failure().toStdString();
        sock.setCommandSet(CS_POP);
        sock.setHostName("127.0.0.1");
        sock.setPort(pop.portText());
        sock.setTimeoutLength(30);
        sock.setUsername("tester");
    }

    const QByteArray first = "From: a@example.test\r\nSubject: first\r\n\r\nThe first message.\r\n";
    const QByteArray second = "From: b@example.test\r\nSubject: second\r\n\r\n.dotted line\r\n";
    QTemporaryDir folder;
    DovecotPop3 pop{folder.path(), "tester", "s3cret"};
    clsSocket sock;
    SocketEvents log{sock};
};

TEST_F(DovecotTest, LoginFetchDeleteAndQuit)
{
    sock.setPassword("s3cret");
    sock.connect();
    ASSERT_TRUE(log.waitFor("Connected", 10000)) << pop.log().toStdString();
    EXPECT_EQ(log.popCodes(),
              (QList<int>{POP_CONNECTED, POP_USERSUCCESS, POP_PASSWORDACCEPTED, POP_STATSUCCESS, POP_LISTRETRIEVED}));
    EXPECT_EQ(sock.MessageCount(), 2);
    EXPECT_EQ(sock.MessageSize(1), QVariant(int(first.size())));
    EXPECT_EQ(sock.MessageSize(2), QVariant(int(second.size())));

    sock.GetMessage(2);
    ASSERT_TRUE(log.waitFor("POPStatus 14", 10000));
    EXPECT_TRUE(sock.ReturnedMessage().startsWith("+OK"));
    // The server's dot-stuffing stays in place.
    EXPECT_TRUE(sock.ReturnedMessage().endsWith("\r\n\r\n..dotted line\r\n.\r\n"))
        << sock.ReturnedMessage().toStdString();

    sock.GetHeader(1);
    ASSERT_TRUE(log.waitFor("POPStatus 21", 10000));
    EXPECT_TRUE(sock.ReturnedHeader().contains("Subject: first\r\n"));
    EXPECT_FALSE(sock.ReturnedHeader().contains("The first message."));

    sock.DeleteMail(1);
    ASSERT_TRUE(log.waitFor("POPStatus 3", 10000));
    sock.SayQUIT();
    ASSERT_TRUE(log.waitFor("POPStatus 12", 10000));
    EXPECT_FALSE(sock.IsConnected());
    EXPECT_TRUE(waitUntil([&] { return pop.messagesLeft() == 1; }, 5000));
}

TEST_F(DovecotTest, WrongPasswordIsRefused)
{
    sock.setPassword("wrong");
    sock.connect();
    ASSERT_TRUE(log.waitFor("POPStatus 11", 15000)) << pop.log().toStdString();
    EXPECT_FALSE(log.events.contains("Connected"));
}

} // namespace
