#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

// The one TCP connection and the one reply timer that every clsSocket of the
// process shares. Arriving bytes are gathered here and announced from the
// event loop (a zero timer), never from within the socket's readyRead, so
// replies keep coming while a handler waits in a nested loop.
class SocketTransport : public QObject
{
    Q_OBJECT

  public:
    // The process's transport, made on first use in the program's thread;
    // nullptr when asked from another thread or before the application exists.
    static SocketTransport *shared();
    ~SocketTransport() override;

    // Connects to the host, given by its address or its name. A name is
    // looked up on a worker of the process's shared pool (which the
    // unattended sender starts and keeps from its start), never on a thread
    // of its own that the system could refuse. A lookup still waiting for a
    // worker, or still unanswered, when the reply timer runs out fails
    // saying so.
    void connectTo(const QString &host, quint16 port);
    // Connects to each address in turn until one takes the connection; the
    // failure of the last is the one reported.
    void connectTo(const QList<QHostAddress> &addresses, quint16 port);
    // True while a name's lookup runs on a worker, even one the transport
    // has left: that worker is held until the name servers answer or give up.
    static bool lookupUnderWay();
    void close();
    // Raw text, one byte per character, held until flush() (the bytes
    // shared, not copied). Throws VbError 40006 unless connected.
    void send(QStringView text) { send(text.toLatin1()); }
    void send(const QByteArray &bytes);
    // Hands everything sent so far to the network: a command is complete and
    // its reply awaited. Small pieces go in one write; a large one (an
    // attachment) goes by itself, so it is never copied into another.
    void flush();

    // The connection state numbered as the Winsock control numbered it.
    int state() const;
    qintptr handle() const { return m_socket.socketDescriptor(); }

    // Waits until the deadline, without the event loop, for bytes to arrive,
    // and announces them at once; false when none came, or when more
    // signals asking the program to end have come than signalsBefore.
    bool waitForArrival(QDeadlineTimer deadline, int signalsBefore);

    QString peek() const { return QString::fromLatin1(m_waiting); }
    QString take();
    // The waiting bytes themselves, shared rather than turned into text.
    const QByteArray &peekBytes() const { return m_waiting; }
    QByteArray takeBytes() { return std::exchange(m_waiting, {}); }
    qsizetype bytesWaiting() const { return m_waiting.size(); }

    // The reply timer: tick comes once the interval has passed since the
    // last startTimer, unless stopTimer came first; an interval of 0 never
    // ticks. A wait is begun at every command, so the timer is not restarted
    // for each: it keeps running and compares the wait's deadline when it fires.
    void setTimerInterval(int milliseconds) { m_timerInterval = milliseconds; }
    void startTimer();
    void stopTimer() { m_replyAwaited = false; }

  signals:
    void arrived();
    void failed(short number, const QString &description, const QString &source);
    void tick();

  private:
    SocketTransport();

    // Where the answer of a name's lookup goes from its worker: this
    // transport, until it closes or goes.
    struct LookupReply;

    void lookUp(const QString &name);
    void lookedUp(const QHostInfo &found);
    // The lookup under way is left: its answer, should it come, goes nowhere.
    void forgetLookup();
    // The reply timer ran out before the lookup answered.
    void lookupOverdue();
    void connectToNextAddress();
    void onReadyRead();
    void onTimer();
    void onError(QAbstractSocket::SocketError socketError);

    QTcpSocket m_socket;
    QTimer m_timer;
    int m_timerInterval = 0;
    bool m_replyAwaited = false; // until m_replyDeadline
    QDeadlineTimer m_replyDeadline;
    QDeadlineTimer m_timerDue; // when m_timer, while active, fires
    QTimer m_announce;
    QByteArray m_waiting;
    QList<QByteArray> m_outgoing;
    std::shared_ptr<LookupReply> m_lookup; // the name's lookup under way
    QList<QHostAddress> m_addresses;       // those not yet tried
    quint16 m_port = 0;
    QTimer m_nextAddress; // the next address is tried once the failed attempt has ended
    bool m_closingHere = false;
    bool m_opened = false; // connected since the last local close
    bool m_failed = false;
};
