#include "socketevents.h"

#include "platform/vberror.h"

namespace {

class SmtpTest : public SocketTest
{
  protected:
    // MAIL FROM accepted, until SENDTo / SENDToArray.
    void startMessage(bool group)
    {
        if (group)
            sock.SendGroupMessage();
        else
            sock.SendPersonalizedMessage();
        ASSERT_TRUE(log.waitFor("SENDFrom"));
        sock.MessageFrom("<sender@example.test>");
        ASSERT_TRUE(log.waitFor(group ? "SENDToArray" : "SENDTo"));
    }
};

TEST_F(SmtpTest, PersonalMessageGoesThroughTheWholeDialogue)
{
    openSmtpSession();
    server.reply("250 sender ok").reply("250 rcpt ok").reply("354 go ahead").reply("250 queued").reply("221 bye");
    startMessage(false);
    sock.MessageTo({"<to@example.test>", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("Subject: hi\r\n\r\nHello there.");
    ASSERT_TRUE(log.waitFor("Ready"));
    sock.SayQUIT();
    ASSERT_TRUE(log.waitFor("Disconnected"));

    EXPECT_EQ(log.events, (QStringList{"Connected", "Ready", "SENDFrom", "SENDTo", "SENDBody",
                                       "SENT <to@example.test>=1", "Ready", "Disconnected"}));
    EXPECT_EQ(server.received(),
              (QStringList{"HELO client.test", "MAIL FROM:<sender@example.test>", "RCPT TO:<to@example.test>", "DATA",
                           "Subject: hi\r\n\r\nHello there.", "QUIT"}));
    EXPECT_FALSE(sock.IsConnected());
    EXPECT_TRUE(server.waitForClientClose());
}

// Each arrival names the command it answers, and the reply as it arrived.
TEST_F(SmtpTest, DataRecievedCarriesTheCommandAndTheReply)
{
    openSmtpSession();
    EXPECT_EQ(log.arrivalCmds, (QStringList{"CNCT", "HELO client.test\r\n"}));
    EXPECT_EQ(log.arrivals, (QStringList{"220 scripted ready\r\n", "250 hello\r\n"}));
    EXPECT_EQ(sock.Data(), "250 hello\r\n");
    EXPECT_EQ(sock.GetLastCmd(), "HELO client.test\r\n");
}

TEST_F(SmtpTest, RefusedGreetingHeloAndMailFrom)
{
    server.reply("554 go away");
    open();
    ASSERT_TRUE(log.waitFor("Failure CNCT|554 go away\r\n"));

    SocketEvents helo(sock);
    server.reply("220 again").reply("501 bad helo");
    sock.connect();
    ASSERT_TRUE(helo.waitFor("Connected"));
    sock.SayHELO("x");
    ASSERT_TRUE(helo.waitFor("Failure HELO x\r\n|501 bad helo\r\n"));

    server.reply("553 not you");
    sock.SendPersonalizedMessage();
    sock.MessageFrom("<bad@example.test>");
    ASSERT_TRUE(helo.waitFor("MAILADDRRejected 553 not you\r\n"));
    // Nothing more goes out and no time-out follows a refused sender.
    letLoopRun(700);
    EXPECT_EQ(server.received().last(), "MAIL FROM:<bad@example.test>");
    EXPECT_FALSE(helo.events.contains("Timeout MAIL FROM:<bad@example.test>\r\n"));
}

TEST_F(SmtpTest, GroupWithSecondRecipientRefused)
{
    openSmtpSession();
    server.reply("250 ok").reply("250 ok").reply("550 no such user").reply("251 forwarded");
    server.reply("354 go").reply("250 queued");
    startMessage(true);
    sock.MessageToArray(recipients({"a@x", "b@x", "c@x"}));
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("Subject: group\r\n\r\nbody");
    ASSERT_TRUE(log.waitFor("Ready"));

    EXPECT_EQ(server.received().mid(2, 4), (QStringList{"RCPT TO:a@x", "RCPT TO:b@x", "RCPT TO:c@x", "DATA"}));
    EXPECT_TRUE(log.events.contains("SENTBlock a@x=1 b@x=0 c@x=1"));
}

// The server that will not take DATA or the message itself delivered it to
// nobody, whatever the recipients' answers were; the transaction is reset.
TEST_F(SmtpTest, RefusedDataOrBodyMarksEveryRecipientUnsent)
{
    openSmtpSession();
    server.reply("250 ok").reply("250 ok").reply("250 ok").reply("554 no data").reply("250 reset");
    startMessage(true);
    sock.MessageToArray(recipients({"a@x", "b@x"}));
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(log.events.mid(log.events.size() - 3),
              (QStringList{"Failure DATA\r\n|554 no data\r\n", "SENTBlock a@x=0 b@x=0", "Ready"}));
    EXPECT_EQ(server.received().last(), "RSET");

    server.reply("250 ok").reply("250 ok").reply("354 go").reply("552 too big").reply("250 reset");
    sock.SendGroupMessage();
    sock.MessageFrom("<s@x>");
    ASSERT_TRUE(log.waitFor("SENDToArray"));
    sock.MessageToArray(recipients({"d@x"}));
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("body");
    ASSERT_TRUE(log.waitFor("Ready"));
    // A refused end of body raises no Failure.
    EXPECT_EQ(log.events.mid(log.events.size() - 2), (QStringList{"SENTBlock d@x=0", "Ready"}));
    EXPECT_EQ(server.received().last(), "RSET");
}

// A block whose every recipient was refused is not offered: no DATA, the
// outcome with every flag False, then a reset and the next message.
TEST_F(SmtpTest, AllRecipientsRefusedSendsNoDataAndResets)
{
    openSmtpSession();
    server.reply("250 ok").reply("550 no").reply("550 no").reply("250 reset");
    startMessage(true);
    sock.MessageToArray(recipients({"a@x", "b@x"}));
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(log.events.mid(log.events.size() - 2), (QStringList{"SENTBlock a@x=0 b@x=0", "Ready"}));
    EXPECT_FALSE(server.received().contains("DATA"));
    EXPECT_EQ(server.received().mid(server.received().size() - 3),
              (QStringList{"RCPT TO:a@x", "RCPT TO:b@x", "RSET"}));
}

TEST_F(SmtpTest, SingleRecipientRefusedOrAccepted)
{
    struct Case
    {
        QString rcptReply;
        QString dataReply;
        QStringList expected; // the events after SENDTo
    };
    const QList<Case> cases = {
        {"550 unknown", {}, {"SENT r@x=0", "Ready"}},
        {"252 cannot verify", {}, {"SENT r@x=0", "Ready"}},
        {"251 forwarded", "554 no", {"Failure DATA\r\n|554 no\r\n", "SENT r@x=0", "Ready"}},
        {"250 ok", "451 later", {"Failure DATA\r\n|451 later\r\n", "SENT r@x=0", "Ready"}},
    };
    openSmtpSession();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rcptReply.toStdString());
        server.reply("250 ok").reply(c.rcptReply);
        if (!c.dataReply.isEmpty())
            server.reply(c.dataReply);
        server.reply("250 reset");
        startMessage(false);
        const qsizetype from = log.events.size();
        sock.MessageTo({"r@x", true});
        ASSERT_TRUE(log.waitFor("Ready"));
        EXPECT_EQ(log.since(from), c.expected);
        EXPECT_EQ(server.received().last(), "RSET");
    }
}

TEST_F(SmtpTest, RsetAndQuitRefusals)
{
    openSmtpSession();
    server.reply("500 no quit for you");
    sock.SayQUIT();
    ASSERT_TRUE(log.waitFor("Failure QUIT\r\n|500 no quit for you\r\n"));
    EXPECT_TRUE(sock.IsConnected());

    server.reply("354 odd but fine");
    sock.SayRSET();
    ASSERT_TRUE(log.waitFor("Ready"));

    // A refused RSET closes the connection.
    server.reply("421 closing");
    sock.SayRSET();
    ASSERT_TRUE(log.waitFor("Failure RSET\r\n|421 closing\r\n"));
    EXPECT_FALSE(sock.IsConnected());
    EXPECT_TRUE(server.waitForClientClose());
}

TEST_F(SmtpTest, BodyIsDotStuffedTrimmedAndEndedWithADot)
{
    struct Case
    {
        QString body;
        QString wire; // what the server reads before CR LF "." CR LF
    };
    const QList<Case> cases = {
        {"first\r\n.\r\n..two", "first\r\n..\r\n...two"},
        {"  header\r\nbody  ", "header\r\nbody"},
        {"ends with a break\r\n", "ends with a break\r\n"},
        // Lone LF and CR become CR LF before stuffing, so a "." line cannot hide.
        {"a\n.\nQUIT\rb", "a\r\n..\r\nQUIT\r\nb"},
        // The first line is stuffed as well: a lone "." would end the message.
        {".\r\nRSET", "..\r\nRSET"},
        // Only dots that open a line: not those inside or at the end of one.
        {"a.b\r\nend.\r\n.x.", "a.b\r\nend.\r\n..x."},
    };
    openSmtpSession();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.reply("250 ok").reply("250 ok").reply("354 go").reply("250 queued");
        startMessage(false);
        sock.MessageTo({"r@x", false});
        ASSERT_TRUE(log.waitFor("SENDBody"));
        // The bytes of the message as they went out, to its closing "." line.
        EXPECT_EQ(sock.MessageBody(c.body), c.wire.size() + 2);
        ASSERT_TRUE(log.waitFor("Ready"));
        EXPECT_EQ(server.received().last(), c.wire);
        EXPECT_EQ(sock.GetLastCmd(), "\r\n.\r\n");
    }
}

// Prepared pieces after the text (a message's encoded attachments) go out
// in order; a large one is written by itself, and each is stuffed as well.
TEST_F(SmtpTest, BodyWithPreparedPiecesArrivesWhole)
{
    openSmtpSession();
    server.reply("250 ok").reply("250 ok").reply("354 go").reply("250 queued");
    startMessage(false);
    sock.MessageTo({"r@x", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    QByteArray large;
    for (int line = 0; large.size() < 600 * 1024; ++line)
        large += QByteArray::number(line).rightJustified(76, 'A') + "\r\n";
    const QList<QByteArray> tail{large, ".a line with a dot\r\n", "--end--\r\n"};
    const qint64 sent = sock.MessageBody(" Subject: x\r\n\r\nhello\r\n", tail);
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(server.received().last(),
              "Subject: x\r\n\r\nhello\r\n" + QString::fromLatin1(large) + "..a line with a dot\r\n--end--\r\n");
    EXPECT_EQ(sent, server.received().last().size() + 2);
}

TEST_F(SmtpTest, LongBodyArrivesWhole)
{
    openSmtpSession();
    server.reply("250 ok").reply("250 ok").reply("354 go").reply("250 queued");
    startMessage(false);
    sock.MessageTo({"r@x", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    QString body;
    for (int line = 0; body.size() < 5000; ++line)
        body += QStringLiteral("line %1 of a long body\r\n").arg(line, 4, 10, QLatin1Char('0'));
    body.truncate(5000);
    sock.MessageBody(body);
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(server.received().last(), body);
}

TEST_F(SmtpTest, CommandWithALineBreakIsNotSent)
{
    openSmtpSession();
    server.reply("250 ok");
    sock.MessageFrom("<a@x>\r\nRCPT TO: <victim@y>");
    EXPECT_TRUE(log.events.contains("error 5"));
    sock.SayHELO("again");
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(server.received(), (QStringList{"HELO client.test", "HELO again"}));
}

// A reply split over several reads, or spread over several lines, is one reply.
TEST_F(SmtpTest, SplitAndMultiLineRepliesAreJudgedWhole)
{
    server.replyInPieces({"220-smtp.example.test", "\r\n220-welcome\r\n", "220 ready"}, 60);
    open();
    ASSERT_TRUE(log.waitFor("Connected"));
    server.replyInPieces({"25", "0-first\r\n250 la", "st"}, 60);
    sock.SayHELO("me");
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(log.events, (QStringList{"Connected", "Ready"}));
    EXPECT_EQ(log.arrivals.last(), "250-first\r\n250 last\r\n");
}

// A server may check a whole message before it answers its end: that reply
// is waited for ten minutes, every other one for the client's time-out.
// The wait without the event loop (a program whose display has gone) reads
// what comes into the reply: a reply half in waits for its rest, ending
// false at its deadline, never at once for bytes it has seen already; a
// reply whole at last is handled as its arrival in the loop is. Each cut:
// a line in two, a multi-line reply whose last line comes later.
TEST_F(SmtpTest, TheWaitWithoutTheLoopWaitsForTheRestOfAReply)
{
    const struct
    {
        const char *head;
        const char *rest;
        const char *whole;
    } cuts[] = {{"250 sen", "der ok", "250 sender ok\r\n"}, {"250-first\r\n", "250 last", "250-first\r\n250 last\r\n"}};
    setTimeScale(1.0); // no time-out while the reply is held
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.whole);
        server.reply("220 ready").reply("250 hello");
        open();
        ASSERT_TRUE(log.waitFor("Connected"));
        sock.SayHELO("client.test");
        ASSERT_TRUE(log.waitFor("Ready"));
        server.replyCutUntilReleased(cut.head, cut.rest);
        sock.SendPersonalizedMessage();
        ASSERT_TRUE(log.waitFor("SENDFrom"));
        sock.MessageFrom("<sender@example.test>");
        ASSERT_TRUE(waitUntil([&] { return server.holding(); }, 5000));

        const qsizetype from = log.events.size();
        int returns = 0;
        while (sock.WaitForReply(200))
            ASSERT_LT(++returns, 50) << "the wait ends again and again with nothing new";
        EXPECT_FALSE(log.since(from).contains("SENDTo"));

        server.release();
        ASSERT_TRUE(sock.WaitForReply(60000));
        EXPECT_EQ(log.arrivals.last(), cut.whole);
        EXPECT_EQ(log.events.last(), "SENDTo");
        sock.DisConnect();
    }
}

TEST_F(SmtpTest, TheEndOfAMessageIsWaitedForTenMinutes)
{
    setTimeScale(0.002); // the time-out of 60 s runs in 120 ms, ten minutes in 1.2 s
    openSmtpSession();
    server.reply("250 ok").reply("250 ok").reply("354 go").replyAfter(500, "250 queued");
    startMessage(false);
    sock.MessageTo({"a@x", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("first");
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(log.events.mid(log.events.size() - 3), (QStringList{"SENDBody", "SENT a@x=1", "Ready"}));

    // The wait is long, not endless.
    server.reply("250 ok").reply("250 ok").reply("354 go").silent();
    startMessage(false);
    sock.MessageTo({"b@x", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("second");
    ASSERT_TRUE(log.waitFor("Timeout \r\n.\r\n"));
    EXPECT_FALSE(log.events.contains("SENT b@x=1"));

    // The next command has the usual wait again.
    server.silent();
    sock.SayRSET();
    EXPECT_TRUE(log.waitFor("Timeout RSET\r\n", 900));
}

// The time-out runs from each command: a slow server whose every reply comes
// well within it is never timed out, however long the whole message takes.
TEST_F(SmtpTest, EachReplyIsWaitedForFromItsOwnCommand)
{
    openSmtpSession(); // time-out 600 ms
    server.replyAfter(250, "250 ok").replyAfter(250, "250 ok").replyAfter(250, "354 go").replyAfter(250, "250 queued");
    startMessage(false);
    sock.MessageTo({"a@x", false});
    ASSERT_TRUE(log.waitFor("SENDBody"));
    sock.MessageBody("slow");
    ASSERT_TRUE(log.waitFor("Ready"));
    EXPECT_EQ(log.events.mid(log.events.size() - 3), (QStringList{"SENDBody", "SENT a@x=1", "Ready"}));
    EXPECT_FALSE(log.events.join(' ').contains("Timeout"));
}

TEST_F(SmtpTest, SilentServerTimesOutWithTheLastCommand)
{
    openSmtpSession();
    server.silent();
    sock.SayRSET();
    ASSERT_TRUE(log.waitFor("Timeout RSET\r\n"));
    // State comes first; the connection stays as it was.
    EXPECT_EQ(log.events.mid(log.events.size() - 2), (QStringList{"State 7", "Timeout RSET\r\n"}));
    EXPECT_TRUE(sock.IsConnected());
    // The timer stays off until the next command.
    letLoopRun(800);
    EXPECT_EQ(log.events.count("Timeout RSET\r\n"), 1);
}

TEST_F(SmtpTest, ServerThatHangsUpLeavesStateClosingUntilClosedHere)
{
    openSmtpSession();
    server.hangUp();
    sock.SayRSET();
    // No reply comes: the time-out reports the closing state.
    ASSERT_TRUE(log.waitFor("Timeout RSET\r\n"));
    EXPECT_EQ(log.events.mid(log.events.size() - 2), (QStringList{"State 8", "Timeout RSET\r\n"}));
    EXPECT_FALSE(sock.IsConnected());
    // Nothing goes out and nothing is raised for a command on a closed line.
    const qsizetype before = log.events.size();
    sock.SayQUIT();
    EXPECT_EQ(sock.GetLastCmd(), "RSET\r\n");
    EXPECT_THROW(sock.MessageBody("body"), VbError);
    letLoopRun(700);
    EXPECT_EQ(log.events.size(), before);
    EXPECT_TRUE(sock.DisConnect());
    sock.SocketState();
    EXPECT_EQ(log.events.last(), "State 0");
}

} // namespace
