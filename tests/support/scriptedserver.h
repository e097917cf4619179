#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>

// A mail server on 127.0.0.1 for tests, answering as the test scripts it.
// It listens on a free port from construction to destruction.
//
// Steps are queued in order and each answers the next thing the client does:
// the first step answers the connection (the greeting), each further step
// answers the next command line, or, after a "DATA" answered with a 3xx
// reply, the message body up to its closing "." line. A command that finds
// no step left is recorded and gets no answer.
//
//   ScriptedServer server;
//   server.reply("220 ready").reply("250 hello").reply("550 no such user");
//   sock.setPort(server.portText()); ...
//   server.waitForReceived(2);   // "HELO me", "RCPT TO: x"
//
// A reply holds one or several lines joined by CR LF; CR LF is added after
// the last. Lines of a multi-line reply are written as given ("250-a\r\n250 b").
class ScriptedServer : public QObject
{
  public:
    ScriptedServer();
    ~ScriptedServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    // Answer with this reply (accept or refuse, by the code the test writes).
    ScriptedServer &reply(const QString &text);
    // Answer with one reply written in several pieces, pauseMs apart; CR LF
    // is added after the last piece.
    ScriptedServer &replyInPieces(const QStringList &pieces, int pauseMs = 100);
    // Answer with head at once, then the rest one character every pauseMs, so
    // the client never waits long for the next byte; CR LF follows the rest.
    ScriptedServer &replyTrickling(const QString &head, const QString &rest, int pauseMs);
    // Answer with this reply delayMs after the client's line arrived.
    ScriptedServer &replyAfter(int delayMs, const QString &text);
    // Answer with this reply once the test calls release(): a server as slow
    // as the test needs, whatever the machine's speed.
    ScriptedServer &replyWhenReleased(const QString &text);
    // Answer with head written at once, then hold: rest (and CR LF) is
    // written once the test calls release(). A line cut in two, the pause
    // between as long as the test needs.
    ScriptedServer &replyCutUntilReleased(const QString &head, const QString &rest);
    // Whether a held reply waits for release(), all written before it.
    bool holding() const { return m_holding; }
    // Writes the reply held by replyWhenReleased or replyCutUntilReleased,
    // if its line has come and its head is out.
    void release();
    // From now on every reply goes a byte at a time, each byte in a write of
    // its own, in its own turn of the server's loop.
    void answerByteAtATime() { m_byteAtATime = true; }
    // Answer with head, then the line again and again for as long as the
    // client reads: a reply that never ends. Nothing after it is answered.
    ScriptedServer &replyEndless(const QString &head, const QString &line);
    // Do not answer: the client's time-out runs out.
    ScriptedServer &silent();
    // Close the connection instead of answering.
    ScriptedServer &hangUp();
    // Answer with this reply and close the connection right behind it, as a
    // server that sends "421 ... closing" does.
    ScriptedServer &replyAndHangUp(const QString &text);
    // Closes the connection now, whatever the script holds.
    void hangUpNow();
    // The replies of an SMTP conversation's opening (greeting and HELO).
    ScriptedServer &greet();
    // The replies that accept this many whole messages, one recipient each.
    ScriptedServer &accept(int messages);

    // What the client sent, in order: each command line without its CR LF,
    // and each message body as one entry, as it came over the wire (dot-
    // stuffing kept) without the closing CR LF "." CR LF.
    QStringList received() const { return m_received; }
    int connectionCount() const { return m_connections; }
    // Runs the event loop until `count` entries have been received or
    // limitMs has passed; true when they have.
    bool waitForReceived(int count, int limitMs = 5000) const;
    // Runs the event loop until the client has closed its connection.
    bool waitForClientClose(int limitMs = 5000) const;

  private:
    struct Step
    {
        enum Kind { Reply, Held, Endless, Silent, HangUp, ReplyAndHangUp } kind = Reply;
        QList<QByteArray> pieces;
        int pauseMs = 0;
        QList<QByteArray> held; // written at release(), after the pieces

        char firstByte() const
        {
            const QByteArray &first = pieces.isEmpty() ? held.value(0) : pieces.first();
            return first.isEmpty() ? '\0' : first.front();
        }
    };

    void onNewConnection();
    void onReadyRead();
    void processIncoming();
    void answer();
    void writePieces(QPointer<QTcpSocket> to, QList<QByteArray> pieces, int pauseMs);
    QList<QByteArray> asWritten(const QList<QByteArray> &pieces) const;
    void writeEndless(QPointer<QTcpSocket> to, const QByteArray &head, const QByteArray &line);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    std::deque<Step> m_steps;
    QByteArray m_incoming;
    QStringList m_received;
    int m_connections = 0;
    bool m_inBody = false;
    bool m_writing = false;
    QList<QByteArray> m_held; // the pieces of a reply waiting for release()
    bool m_holding = false;   // all before them is written
    bool m_byteAtATime = false;
};
