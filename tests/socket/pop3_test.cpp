#include "socketevents.h"

namespace {

class Pop3Test : public SocketTest
{
  protected:
    Pop3Test()
    {
        sock.setUsername("tester");
        sock.setPassword("s3cret");
    }

    // Greeting, USER and PASS accepted; the rest as the test queues it.
    void scriptLogin() { server.reply("+OK POP3 ready").reply("+OK user").reply("+OK logged in"); }

    void loginWithTwoMessages()
    {
        scriptLogin();
        server.reply("+OK 2 320").reply("+OK 2 messages\r\n1 120\r\n2 200\r\n.");
        open(CS_POP);
        ASSERT_TRUE(log.waitFor("Connected"));
    }

    void loginWithOneMessage(qsizetype size)
    {
        const QString octets = QString::number(size);
        scriptLogin();
        server.reply("+OK 1 " + octets).reply("+OK 1 messages\r\n1 " + octets + "\r\n.");
        open(CS_POP);
        ASSERT_TRUE(log.waitFor("Connected"));
    }

    // A LIST or UIDL answer that never ends is read up to a limit far above
    // any real listing (32 MB); then the conversation ends with a status
    // that says why, instead of the answer taking memory until the time-out.
    void expectListingLimitEnds(int failedCode, const QString &why)
    {
        constexpr int FarAboveTheLimitMs = 120000; // 32 MB over loopback on a busy machine
        ASSERT_TRUE(log.waitFor("POPStatus " + QString::number(failedCode), FarAboveTheLimitMs));
        EXPECT_EQ(log.popTexts.last(), why);
        EXPECT_FALSE(sock.IsConnected());
        EXPECT_TRUE(server.waitForClientClose());
    }
};

TEST_F(Pop3Test, LoginReadsCountAndListing)
{
    loginWithTwoMessages();
    EXPECT_EQ(log.events,
              (QStringList{"POPStatus 1", "POPStatus 24", "POPStatus 10", "POPStatus 19", "POPStatus 5", "Connected"}));
    EXPECT_EQ(log.popTexts,
              (QStringList{"Connected to Host 127.0.0.1.  Sending UserName", "User Accepted. Sending Password",
                           "The Password was accepted, Geting MailDrop Info.", "Retrieved MailDrop Information.",
                           "Finished retrieving the list of available messages."}));
    EXPECT_EQ(server.received(), (QStringList{"USER tester", "PASS s3cret", "STAT", "LIST"}));
    EXPECT_EQ(sock.MessageCount(), 2);
    EXPECT_EQ(sock.MessageSize(1), QVariant(120));
    EXPECT_EQ(sock.MessageSize(2), QVariant(200));
    EXPECT_FALSE(sock.MessageSize(3).isValid());
    EXPECT_FALSE(sock.MessageSize(0).isValid());
}

// The password goes to the server only: what the class reports shows stars.
TEST_F(Pop3Test, PasswordNeverLeavesTheClassInClear)
{
    server.reply("+OK POP3 ready").reply("+OK user").silent();
    open(CS_POP);
    ASSERT_TRUE(log.waitFor("POPStatus 27"));
    EXPECT_EQ(sock.GetLastCmd(), "PASS ****\r\n");
    EXPECT_EQ(log.popCommands.last(), "PASS ****\r\n");
    EXPECT_EQ(log.popTexts.last(), "");
    for (const QString &text : log.popCommands + log.arrivalCmds + log.popTexts)
        EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_EQ(server.received().last(), "PASS s3cret");
}

TEST_F(Pop3Test, ListingInTwoPiecesRaisesConnectedAtTheFirst)
{
    scriptLogin();
    server.reply("+OK 2 320").replyInPieces({"+OK 2 messages\r\n1 120\r\n", "2 200\r\n."}, 150);
    open(CS_POP);
    ASSERT_TRUE(log.waitFor("POPStatus 5"));
    EXPECT_EQ(log.since(4), (QStringList{"POPStatus 6", "Connected", "POPStatus 5"}));
    EXPECT_EQ(log.popTexts.at(4), "Currently retrieving message Listing.");
    EXPECT_EQ(sock.MessageSize(2), QVariant(200));
}

TEST_F(Pop3Test, EmptyMailDrop)
{
    scriptLogin();
    server.reply("+OK 0 0").reply("+OK 0 messages\r\n.");
    open(CS_POP);
    ASSERT_TRUE(log.waitFor("Connected"));
    EXPECT_EQ(sock.MessageCount(), 0);
    EXPECT_FALSE(sock.MessageSize(1).isValid());
    sock.GetMessage(1);
    sock.GetHeader(1);
    letLoopRun(300);
    EXPECT_EQ(server.received().last(), "LIST");
}

TEST_F(Pop3Test, LoginRefusals)
{
    struct Case
    {
        QStringList replies;
        int lastCode;
        QString lastText;
        qsizetype commandsSent;
    };
    const QList<Case> cases = {
        {{"-ERR busy"}, POP_CONNECTFAILED, "Connection to Host 127.0.0.1 FAILED.", 0},
        {{"+OK", "-ERR who?"}, POP_USERFAILED, "The User was Rejected. Quiting...", 1},
        {{"+OK", "+OK", "-ERR wrong"}, POP_PASSWORDFAILED, "The password was incorrect.  Quiting.", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastText.toStdString());
        ScriptedServer refusing;
        for (const QString &reply : c.replies)
            refusing.reply(reply);
        sock.setPort(refusing.portText());
        SocketEvents events(sock);
        open(CS_POP);
        ASSERT_TRUE(events.waitFor("POPStatus " + QString::number(c.lastCode)));
        letLoopRun(300);
        EXPECT_EQ(events.popCodes().last(), c.lastCode);
        EXPECT_EQ(events.popTexts.last(), c.lastText);
        EXPECT_EQ(refusing.received().size(), c.commandsSent); // no QUIT of our own
        EXPECT_FALSE(events.events.contains("Connected"));
        EXPECT_TRUE(sock.IsConnected());
    }
}

TEST_F(Pop3Test, RefusedStatOrListStillEndsTheLogin)
{
    scriptLogin();
    server.reply("-ERR no stat").reply("-ERR no list");
    open(CS_POP);
    ASSERT_TRUE(log.waitFor("Connected"));
    EXPECT_EQ(log.popCodes().mid(3), (QList<int>{POP_STATFAILED, POP_FAILEDLISTRETRIEVE}));
    EXPECT_EQ(sock.MessageCount(), 0);
}

TEST_F(Pop3Test, MessageInThreePiecesReportsBytesSoFar)
{
    loginWithTwoMessages();
    const QByteArray status = "+OK 10000 octets\r\n";
    QByteArray message;
    while (message.size() < 10000)
        message += "Line of a long message ....................................................\r\n";
    const QByteArray whole = status + message + ".\r\n";
    const QString text = QString::fromLatin1(whole.left(whole.size() - 2)); // the server adds CR LF
    server.replyInPieces({text.left(4000), text.mid(4000, 4000), text.mid(8000)}, 150);
    sock.GetMessage(2);
    ASSERT_TRUE(log.waitFor("POPStatus 14"));
    EXPECT_EQ(log.popCodes().mid(5), (QList<int>{POP_RETRIEVINGMESSAGE, POP_RETRIEVINGMESSAGE, POP_RETRIEVEDMESSAGE}));
    EXPECT_EQ(log.popTexts.mid(5), (QStringList{"Message Bytes Recieved: 4000", "Message Bytes Recieved: 8000",
                                                "Retrieved the message n."}));
    EXPECT_EQ(sock.ReturnedMessage(), QString::fromLatin1(whole));
    EXPECT_EQ(server.received().last(), "RETR 2");
}

// A reply sent in one write but larger than the socket gives in one read is
// gathered whole before it is judged.
TEST_F(Pop3Test, MessageLargerThanOneReadArrivesWhole)
{
    QByteArray message;
    while (message.size() < 200000)
        message += "Line of a message far longer than one read of the socket ................\r\n";
    loginWithOneMessage(message.size());
    const QByteArray whole = "+OK message follows\r\n" + message + ".\r\n";
    server.reply(QString::fromLatin1(whole.left(whole.size() - 2))); // the server adds CR LF
    sock.GetMessage(1);
    ASSERT_TRUE(log.waitFor("POPStatus 14"));
    EXPECT_EQ(sock.ReturnedMessage(), QString::fromLatin1(whole));
    EXPECT_EQ(log.popCodes().last(), POP_RETRIEVEDMESSAGE);
}

TEST_F(Pop3Test, HeaderDeleteResetAndQuit)
{
    loginWithTwoMessages();
    const qsizetype from = log.events.size();
    const qsizetype fromCode = log.popCodes().size();
    server.reply("+OK\r\nSubject: one\r\n\r\n.").reply("-ERR no such message");
    sock.GetHeader(1);
    ASSERT_TRUE(log.waitFor("POPStatus 21"));
    EXPECT_EQ(sock.ReturnedHeader(), "+OK\r\nSubject: one\r\n\r\n.\r\n");
    sock.GetHeader(3); // out of range: nothing
    sock.GetHeader(2);
    ASSERT_TRUE(log.waitFor("POPStatus 23"));

    server.reply("+OK deleted").reply("-ERR gone").reply("-ERR no such message");
    sock.DeleteMail(1);
    ASSERT_TRUE(log.waitFor("POPStatus 3"));
    sock.DeleteMail(7); // no range check
    ASSERT_TRUE(log.waitFor("POPStatus 4"));
    sock.GetMessage(1);
    ASSERT_TRUE(log.waitFor("POPStatus 16"));

    // RSET, good or bad, reads the count again, without a listing.
    server.reply("+OK reset").reply("+OK 5 900").reply("-ERR no").reply("+OK 4 800");
    sock.SayRSET();
    ASSERT_TRUE(log.waitFor("POPStatus 19"));
    EXPECT_EQ(sock.MessageCount(), 5);
    sock.SayRSET();
    ASSERT_TRUE(log.waitFor("POPStatus 19"));
    EXPECT_EQ(sock.MessageCount(), 4);

    server.reply("-ERR not now").reply("+OK bye");
    sock.SayQUIT();
    ASSERT_TRUE(log.waitFor("POPStatus 13"));
    EXPECT_TRUE(sock.IsConnected());
    sock.SayQUIT();
    ASSERT_TRUE(log.waitFor("POPStatus 12"));
    EXPECT_FALSE(sock.IsConnected());

    EXPECT_EQ(log.popCodes().mid(fromCode),
              (QList<int>{POP_RETRIEVEDHEADER, POP_HEADERFAILED, POP_MESSAGEDELETED, POP_MESSAGENOTDELETED,
                          POP_FAILEDMESSAGERETRIEVE, POP_RESETSUCCESS, POP_STATSUCCESS, POP_RSETFAIL, POP_STATSUCCESS,
                          POP_QUITFAILED, POP_QUITSUCCESS}));
    EXPECT_EQ(log.popTexts.last(), "Successfully Disconnected from Host 127.0.0.1.");
    EXPECT_EQ(server.received().mid(4), (QStringList{"TOP 1 0", "TOP 2 0", "DELE 1", "DELE 7", "RETR 1", "RSET", "STAT",
                                                     "RSET", "STAT", "QUIT", "QUIT"}));
    EXPECT_LT(log.events.indexOf("Connected", from), 0);
}

TEST_F(Pop3Test, UniqueIdsInPiecesAndARefusal)
{
    loginWithTwoMessages();
    const qsizetype fromCode = log.popCodes().size();
    server.replyInPieces({"+OK\r\n1 whq", "tT0\r\n2 QhdPYR:00WBw1Ph7x7\r\n."}, 150).reply("-ERR not supported");
    sock.GetUniqueIDs();
    ASSERT_TRUE(log.waitFor("POPStatus " + QString::number(POP_UIDLRETRIEVED)));
    EXPECT_EQ(sock.UniqueIDs(), (QMap<int, QString>{{1, "whqtT0"}, {2, "QhdPYR:00WBw1Ph7x7"}}));
    sock.GetUniqueIDs();
    ASSERT_TRUE(log.waitFor("POPStatus " + QString::number(POP_UIDLFAILED)));
    EXPECT_TRUE(sock.UniqueIDs().isEmpty());
    EXPECT_EQ(log.popCodes().mid(fromCode), (QList<int>{POP_RETRIEVINGUIDL, POP_UIDLRETRIEVED, POP_UIDLFAILED}));
    EXPECT_EQ(server.received().mid(4), (QStringList{"UIDL", "UIDL"}));
}

TEST_F(Pop3Test, SilentServerReportsTimeoutAndStaysConnected)
{
    loginWithTwoMessages();
    server.silent();
    sock.DeleteMail(2);
    ASSERT_TRUE(log.waitFor("POPStatus 27"));
    EXPECT_EQ(log.popCommands.last(), "DELE 2\r\n");
    EXPECT_TRUE(sock.IsConnected());
}

// With a limit, a long message keeps only its first whole lines and the
// closing line; the rest is read, counted and dropped.
TEST_F(Pop3Test, LimitKeepsTheStartOfALongMessage)
{
    loginWithTwoMessages();
    sock.setReplyLimit(110);
    QString body;
    for (int line = 0; body.size() < 3000; ++line)
        body += QString("Line %1 of a long message\r\n").arg(line, 3, 10, QChar('0'));
    const QString status = "+OK 3000 octets\r\n";
    const QString text = status + body + ".";
    // A piece without a line break counts as it comes.
    server.replyInPieces({text.left(50), text.mid(50, 1000), text.mid(1050)}, 150);
    sock.GetMessage(2);
    ASSERT_TRUE(log.waitFor("POPStatus 14"));
    EXPECT_EQ(log.popTexts.mid(5, 2), (QStringList{"Message Bytes Recieved: 50", "Message Bytes Recieved: 1050"}));
    EXPECT_TRUE(sock.ReturnedCut());
    EXPECT_EQ(sock.ReturnedMessage(), status + "Line 000 of a long message\r\nLine 001 of a long message\r\n"
                                               "Line 002 of a long message\r\n.\r\n");

    // The next reply, within the limit, is whole again.
    const QString header = "+OK\r\nFrom: a@b.example.test\r\nSubject: hi\r\n\r\n.";
    server.reply(header);
    sock.GetHeader(1);
    ASSERT_TRUE(log.waitFor("POPStatus 21"));
    EXPECT_FALSE(sock.ReturnedCut());
    EXPECT_EQ(sock.ReturnedHeader(), header + "\r\n");
}

// A line longer than mail allows (a body of HTML written as one line) is
// kept up to the limit, cut back to its last blank or tag's edge so that no
// word is cut; a line with neither is dropped whole, as a cut word could
// read as another.
TEST_F(Pop3Test, LimitKeepsTheStartOfALineLongerThanMailAllows)
{
    struct Case
    {
        const char *name;
        QString unit;
        qsizetype kept;
    };
    const QList<Case> cases = {
        {"words", "abcd ", 1994},     // 1995 bytes fit, the last of them a blank
        {"tags", "<i>abc</i>", 1993}, // "...<i>ab" fit: "ab" is part of a word
        {"no edge", "x", 0},
    };
    constexpr int LineSize = 20000;
    scriptLogin();
    server.reply("+OK 3 60006").reply("+OK 3 messages\r\n1 20002\r\n2 20002\r\n3 20002\r\n.");
    open(CS_POP);
    ASSERT_TRUE(log.waitFor("Connected"));
    sock.setReplyLimit(2000);
    for (qint32 number = 1; number <= cases.size(); ++number) {
        const Case &c = cases[number - 1];
        SCOPED_TRACE(c.name);
        const QString line = c.unit.repeated(LineSize / c.unit.size());
        server.reply("+OK\r\n" + line + "\r\n.");
        sock.GetMessage(number);
        ASSERT_TRUE(log.waitFor("POPStatus 14"));
        EXPECT_TRUE(sock.ReturnedCut());
        EXPECT_EQ(sock.ReturnedMessage(), "+OK\r\n" + line.left(c.kept) + (c.kept ? "\r\n.\r\n" : ".\r\n"));
    }
}

// LIST gave the message 120 bytes: a reply that runs far past that is from a
// server out of step (or one that never ends the message); the client stops
// reading and ends the conversation instead of taking memory without end.
TEST_F(Pop3Test, ReplyFarPastItsAnnouncedSizeEndsTheConversation)
{
    loginWithTwoMessages();
    sock.setReplyLimit(1000);
    const QString endless = QString(40000, 'x');
    server.replyInPieces({"+OK\r\n" + endless, endless, endless, endless}, 100);
    sock.GetMessage(1);
    ASSERT_TRUE(log.waitFor("POPStatus 16"));
    EXPECT_EQ(log.popTexts.last(),
              "The server sent more than the 120 bytes it gave as the size of message 1; the connection was closed.");
    EXPECT_FALSE(sock.IsConnected());
    EXPECT_TRUE(server.waitForClientClose());
}

// A status line that never ends is judged once it is longer than any status
// line can be, instead of being waited for while it grows.
TEST_F(Pop3Test, StatusLineThatNeverEndsIsJudged)
{
    loginWithTwoMessages();
    const QString endless = QString(40000, 'x');
    server.replyInPieces({endless, endless}, 100);
    sock.GetMessage(1);
    ASSERT_TRUE(log.waitFor("POPStatus 16"));
    EXPECT_EQ(log.popTexts.last(), "Failed Message Retrival.");
}

// However a message is listed, at 0 bytes or far above the bound, a reply
// that never ends is read no further than the largest message the client
// takes (lowered here to 256 KB, so little travels); then the conversation
// ends with words that say which message ran past it.
TEST_F(Pop3Test, MessageThatNeverEndsStopsAtTheLargestMessage)
{
    constexpr qint64 Bound = 256 * 1024;
    struct Case
    {
        const char *name;
        qint64 listed;
        bool header;
        int failedCode;
    };
    const QList<Case> cases = {
        {"WholeMessageListedAtZero", 0, false, POP_FAILEDMESSAGERETRIEVE},
        {"HeaderListedAtZero", 0, true, POP_HEADERFAILED},
        {"WholeMessageListedAboveTheBound", 4 * Bound, false, POP_FAILEDMESSAGERETRIEVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString listed = QString::number(c.listed);
        ScriptedServer hostile;
        hostile.reply("+OK POP3 ready").reply("+OK user").reply("+OK logged in");
        hostile.reply("+OK 1 " + listed).reply("+OK 1 messages\r\n1 " + listed + "\r\n.");
        hostile.replyEndless("+OK\r\n", QString(70, 'x') + "\r\n");
        sock.setPort(hostile.portText());
        sock.setReplyLimit(1000);
        sock.setMessageLimit(Bound);
        open(CS_POP);
        ASSERT_TRUE(log.waitFor("Connected"));
        if (c.header)
            sock.GetHeader(1);
        else
            sock.GetMessage(1);
        ASSERT_TRUE(log.waitFor("POPStatus " + QString::number(c.failedCode)));
        EXPECT_EQ(log.popTexts.last(),
                  "The server's message 1 ran past 262144 bytes without its end; the connection was closed.");
        EXPECT_FALSE(sock.IsConnected());
        EXPECT_TRUE(hostile.waitForClientClose());
    }
}

TEST_F(Pop3Test, ListingThatNeverEndsEndsTheConversation)
{
    scriptLogin();
    server.reply("+OK 2 320").replyEndless("+OK listing follows\r\n", "1 120\r\n");
    open(CS_POP);
    expectListingLimitEnds(POP_FAILEDLISTRETRIEVE,
                           "The server's list of messages ran past 33554432 bytes without its end; the connection "
                           "was closed.");
}

TEST_F(Pop3Test, UniqueIdsThatNeverEndEndTheConversation)
{
    loginWithTwoMessages();
    server.replyEndless("+OK\r\n", "1 whqtswO00WBw418f9t5JxYwZ\r\n");
    sock.GetUniqueIDs();
    expectListingLimitEnds(POP_UIDLFAILED,
                           "The server's list of unique ids ran past 33554432 bytes without its end; the connection "
                           "was closed.");
    EXPECT_TRUE(sock.UniqueIDs().isEmpty());
}

} // namespace
