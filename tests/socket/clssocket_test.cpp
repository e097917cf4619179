#include "heldlookups.h"
#include "socketevents.h"

#include "mailings/engineprompts.h"
#include "socket/sockettransport.h"
#include "support/mailservers.h"
#include "support/scriptedprompts.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <thread>

namespace {

TEST(SocketTimeout, LengthIsClampedAndReadBackInSeconds)
{
    const QList<std::pair<short, short>> cases = {{5, 10}, {75, 60}, {45, 45}, {10, 10}, {60, 60}, {-3, 10}};
    for (const auto &[given, kept] : cases) {
        clsSocket sock;
        sock.setTimeoutLength(given);
        EXPECT_EQ(sock.TimeoutLength(), kept) << given;
    }
    clsSocket fresh;
    EXPECT_EQ(fresh.TimeoutLength(), 0);
}

using TransportTest = SocketTest;

TEST_F(TransportTest, NoTimeoutUntilTheLengthIsSet)
{
    clsSocket untimed;
    SocketEvents events(untimed);
    untimed.setHostName("127.0.0.1");
    untimed.setPort(server.portText());
    server.silent();
    EXPECT_FALSE(untimed.connect());
    letLoopRun(1000);
    EXPECT_TRUE(untimed.IsConnected());
    EXPECT_TRUE(events.events.isEmpty());
}

TEST_F(TransportTest, ConnectReturnsFalseAlsoWhenItSucceeds)
{
    server.reply("220 hi");
    EXPECT_FALSE(sock.connect());
    ASSERT_TRUE(log.waitFor("Connected"));
    EXPECT_EQ(sock.GetLastCmd(), "CNCT");
    sock.SocketState();
    EXPECT_EQ(log.events.last(), "State 7");
}

TEST_F(TransportTest, CommandBeforeConnectSendsAndRaisesNothing)
{
    sock.SayHELO("me");
    sock.SayQUIT();
    sock.GetHeader(1);
    letLoopRun(700);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(sock.GetLastCmd(), "");
    EXPECT_EQ(server.connectionCount(), 0);
    sock.SocketState();
    EXPECT_EQ(log.events, QStringList{"State 0"});
}

// A refused connection is an error at once and a time-out later, in the
// protocol's own way.
TEST_F(TransportTest, RefusedConnectionGivesErrorThenTimeout)
{
    const QString closedPort = QString::number(freeLoopbackPort());
    struct Case
    {
        int commandSet;
        QString timeoutEvent;
    };
    for (const Case &c : {Case{CS_SMTP, "Timeout CNCT"}, Case{CS_POP, "POPStatus 27"}}) {
        SCOPED_TRACE(c.commandSet);
        clsSocket refused;
        SocketEvents events(refused);
        refused.setHostName("127.0.0.1");
        refused.setPort(closedPort);
        refused.setTimeoutLength(10);
        refused.setCommandSet(c.commandSet);
        refused.connect();
        ASSERT_TRUE(events.waitFor("error 10061"));
        ASSERT_TRUE(events.waitFor(c.timeoutEvent));
        refused.SocketState();
        EXPECT_EQ(events.events.last(), "State 9");
        if (c.commandSet == CS_POP) {
            EXPECT_EQ(events.popCommands.last(), "CNCT");
        }
    }
}

TEST_F(TransportTest, OtherProtocolsSeeEverythingSinceTheConnectionOpened)
{
    server.reply("first line").replyInPieces({"second ", "line"}, 80);
    open(CS_HTTP);
    ASSERT_TRUE(waitUntil([&] { return log.arrivals.size() >= 1; }, 5000));
    sock.SayRSET();
    ASSERT_TRUE(waitUntil([&] { return log.arrivals.size() >= 3; }, 5000));
    EXPECT_EQ(log.arrivals, (QStringList{"first line\r\n", "first line\r\nsecond ", "first line\r\nsecond line\r\n"}));
    EXPECT_EQ(sock.Data(), "first line\r\nsecond line\r\n");
}

// Replies keep arriving while a handler waits in a nested event loop, as
// the send engine's handlers do.
TEST_F(TransportTest, RepliesArriveWhileAHandlerWaits)
{
    server.reply("220 hi").reply("250 hello");
    bool ready = false;
    QObject::connect(&sock, &clsSocket::Ready, [&] { ready = true; });
    QObject::connect(&sock, &clsSocket::Connected, [&] {
        sock.SayHELO("nested");
        EXPECT_TRUE(waitUntil([&] { return ready; }, 5000));
    });
    open(CS_SMTP);
    EXPECT_TRUE(log.waitFor("Ready"));
}

// The objects of a process share one connection: every object hears its
// arrivals, and the release of any of them closes it.
TEST_F(TransportTest, ObjectsShareOneConnection)
{
    server.reply("220 hi");
    open(CS_SMTP);
    ASSERT_TRUE(log.waitFor("Connected"));
    {
        clsSocket other;
        EXPECT_TRUE(other.IsConnected());
    }
    EXPECT_FALSE(sock.IsConnected());
}

// A server given by its name is reached; of several addresses the first
// that takes the connection is kept, and only the last one's refusal is told.
TEST_F(TransportTest, AServerIsReachedAtTheFirstOfItsAddressesThatTakesTheConnection)
{
    server.reply("220 by name").reply("220 second address");
    sock.setHostName("localhost");
    open(CS_SMTP);
    ASSERT_TRUE(log.waitFor("Connected"));
    EXPECT_EQ(log.arrivals, QStringList{"220 by name\r\n"});

    SocketTransport &transport = *SocketTransport::shared();
    const QHostAddress refusing("127.0.0.2"); // loopback, where the server does not listen
    transport.connectTo({refusing, QHostAddress(QHostAddress::LocalHost)}, server.port());
    ASSERT_TRUE(waitUntil([&] { return log.arrivals.size() == 2; }, 5000));
    EXPECT_EQ(log.arrivals.last(), "220 second address\r\n");
    EXPECT_EQ(transport.state(), 7);

    const quint16 closedPort = freeLoopbackPort();
    transport.connectTo({refusing, QHostAddress(QHostAddress::LocalHost)}, closedPort);
    ASSERT_TRUE(log.waitFor("error 10061"));
    EXPECT_EQ(transport.state(), 9);
    EXPECT_EQ(log.events.count("error 10061"), 1);
}

// A name whose lookup no worker takes, or whose lookup has not answered, when
// the reply limit runs out fails saying so, not as a silent server; the
// answer that comes later goes nowhere.
TEST_F(TransportTest, ALookupNotDoneAtTheReplyLimitFailsSayingWhy)
{
    QStringList descriptions;
    QObject::connect(&sock, &clsSocket::error, &sock,
                     [&](short, const QString &description, const QString &) { descriptions << description; });
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore busy;
    pool.start([&busy] { busy.acquire(); }); // the pool's one worker, taken
    sock.setHostName("localhost");
    open(CS_SMTP);
    sock.SocketState();
    EXPECT_EQ(log.events.last(), "State 4");
    const bool failed = log.waitFor("error 10055");
    busy.release();
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
    ASSERT_TRUE(failed) << log.events.join(", ").toStdString();
    EXPECT_EQ(descriptions.last(),
              "The server's name could not be looked up: no thread was free or could be started for "
              "its lookup (too many processes or threads for this user, or too little memory).");

    // A worker takes the lookup well before the limit, however busy the machine.
    setTimeScale(0.05);
    HeldLookups::hold();
    sock.setHostName("mail.held.test");
    sock.connect();
    ASSERT_TRUE(waitUntil([] { return HeldLookups::waiting() == 1; }, 5000));
    ASSERT_TRUE(log.waitFor("error 11002"));
    EXPECT_EQ(descriptions.last(), "The server's name was not found in time: its lookup has not answered.");
    EXPECT_FALSE(log.events.contains("Timeout CNCT"));

    server.reply("220 next");
    sock.setHostName("127.0.0.1");
    sock.connect();
    ASSERT_TRUE(log.waitFor("Connected"));
    HeldLookups::release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.events.contains("error 11001")) << log.events.join(", ").toStdString();
    EXPECT_TRUE(sock.IsConnected());
}

TEST(SocketSetUp, FailureShowsItsMessageAndTearDownItsOwnOnceBackInTheLoop)
{
    bindEnginePrompts();
    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK);
    // The shared connection belongs to the program's thread; an object made
    // on another thread cannot bind it.
    std::thread([] {
        clsSocket stray;
        EXPECT_FALSE(stray.IsConnected());
    }).join();
    EXPECT_EQ(prompts.messages(), QStringList{"429\r\nActiveX component can't create object"})
        << "no dialog inside the destructor";
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages(),
              (QStringList{"429\r\nActiveX component can't create object", "Error WL91004 Terminating Socket."}));
}

} // namespace
