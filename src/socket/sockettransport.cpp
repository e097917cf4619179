#include "socket/sockettransport.h"

#include "platform/terminationsignal.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkProxy>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace {

// The Winsock control's error numbers and texts for what the socket reports.
struct WinsockError
{
    short number;
    const char *description;
};

WinsockError winsockError(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        return {10061, "Connection is forcefully rejected"};
    case QAbstractSocket::HostNotFoundError:
        return {11001, "Authoritative answer: Host not found"};
    case QAbstractSocket::SocketTimeoutError:
        return {10060, "Connection timed out"};
    case QAbstractSocket::NetworkError:
        return {10051, "The network cannot be reached from this host at this time"};
    case QAbstractSocket::AddressInUseError:
        return {10048, "Address in use"};
    case QAbstractSocket::SocketAddressNotAvailableError:
        return {10049, "Address not available from the local machine"};
    case QAbstractSocket::SocketAccessError:
        return {10013, "Permission denied"};
    default:
        return {10053, "Connection is aborted due to timeout or other failure"};
    }
}

constexpr int BadState = 40006;
// The Winsock numbers of a lookup that could not start (no resources) and of
// one that did not answer (no answer yet from the name servers).
constexpr short NoLookupThread = 10055;
constexpr short LookupUnanswered = 11002;
// A piece of this size or more is written by itself rather than gathered
// with the small pieces beside it.
constexpr qsizetype LargePiece = 256 * 1024;
constexpr auto TransportName = "Winsock1";
// The most read from the network in one turn of the event loop.
constexpr qsizetype ReadPerTurn = 1024 * 1024;

// Lookups running on a worker now, in the whole process.
std::atomic_int lookupsRunning = 0;

} // namespace

struct SocketTransport::LookupReply
{
    QMutex mutex;
    SocketTransport *transport = nullptr; // guarded by mutex
    std::atomic_bool begun = false;       // a worker took the lookup
};

SocketTransport *SocketTransport::shared()
{
    static SocketTransport *transport = nullptr;
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!transport) {
        // Outlives every clsSocket, as the shared control did; goes with the application.
        transport = new SocketTransport;
        transport->setParent(app);
        QObject::connect(transport, &QObject::destroyed, [] { transport = nullptr; });
    }
    return transport;
}

SocketTransport::SocketTransport()
{
    // The servers are reached directly, as the Winsock control reached them.
    // Asking for the system's proxy would run its lookup on a thread of Qt's
    // own, started then: refused by the system (a limit on the user's
    // processes), the program would end on the spot.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_timer.setSingleShot(true);
    // A zero timer fires in the same turn of the loop that read the bytes:
    // unlike a posted call it costs no wake-up of the loop.
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    QObject::connect(&m_announce, &QTimer::timeout, this, &SocketTransport::arrived);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, this, &SocketTransport::onReadyRead);
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, this, &SocketTransport::onError);
    QObject::connect(&m_timer, &QTimer::timeout, this, &SocketTransport::onTimer);
    m_nextAddress.setSingleShot(true);
    m_nextAddress.setInterval(0);
    QObject::connect(&m_nextAddress, &QTimer::timeout, this, &SocketTransport::connectToNextAddress);
    // One command at a time, each awaited: nothing is gained by holding a
    // short command back for more.
    QObject::connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_opened = true;
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
}

SocketTransport::~SocketTransport()
{
    forgetLookup();
}

void SocketTransport::connectTo(const QString &host, quint16 port)
{
    if (QHostAddress address; address.setAddress(host)) {
        connectTo(QList<QHostAddress>{address}, port);
        return;
    }
    close();
    m_port = port;
    lookUp(host);
}

void SocketTransport::connectTo(const QList<QHostAddress> &addresses, quint16 port)
{
    close();
    m_port = port;
    m_addresses = addresses;
    connectToNextAddress();
}

// Qt's own lookup would take a thread from a pool of its own, started then:
// refused by the system (a limit on the user's processes), the lookup never
// runs and the process's end waits for it for ever.
void SocketTransport::lookUp(const QString &name)
{
    auto reply = std::make_shared<LookupReply>();
    reply->transport = this;
    m_lookup = reply;
    QThreadPool::globalInstance()->start([reply, name] {
        reply->begun = true;
        ++lookupsRunning;
        const QHostInfo found = QHostInfo::fromName(name);
        --lookupsRunning;
        const QMutexLocker locker(&reply->mutex);
        if (SocketTransport *transport = reply->transport) {
            QMetaObject::invokeMethod(
                transport,
                [transport, reply, found] {
                    if (transport->m_lookup == reply)
                        transport->lookedUp(found);
                },
                Qt::QueuedConnection);
        }
    });
}

bool SocketTransport::lookupUnderWay()
{
    return lookupsRunning > 0;
}

void SocketTransport::lookedUp(const QHostInfo &found)
{
    m_lookup.reset();
    if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) {
        onError(QAbstractSocket::HostNotFoundError);
        return;
    }
    m_addresses = found.addresses();
    connectToNextAddress();
}

void SocketTransport::forgetLookup()
{
    if (const std::shared_ptr<LookupReply> lookup = std::exchange(m_lookup, {})) {
        const QMutexLocker locker(&lookup->mutex);
        lookup->transport = nullptr;
    }
}

void SocketTransport::lookupOverdue()
{
    const bool begun = m_lookup->begun;
    forgetLookup();
    m_failed = true;
    if (begun)
        emit failed(LookupUnanswered,
                    QStringLiteral("The server's name was not found in time: its lookup has not answered."),
                    QString::fromLatin1(TransportName));
    else
        emit failed(
            NoLookupThread,
            QStringLiteral("The server's name could not be looked up: no thread was free or could be started "
                           "for its lookup (too many processes or threads for this user, or too little memory)."),
            QString::fromLatin1(TransportName));
}

void SocketTransport::connectToNextAddress()
{
    if (m_addresses.isEmpty())
        return;
    // Unbuffered: a write goes straight to the socket instead of through
    // Qt's write buffer and notifier, which cost a turn of the loop per command.
    m_socket.connectToHost(m_addresses.takeFirst(), m_port, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void SocketTransport::close()
{
    m_closingHere = true;
    m_socket.abort();
    m_closingHere = false;
    forgetLookup();
    m_nextAddress.stop();
    m_addresses.clear();
    m_announce.stop();
    m_waiting.clear();
    m_outgoing.clear();
    m_opened = false;
    m_failed = false;
}

void SocketTransport::send(const QByteArray &bytes)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        raiseError(BadState,
                   QStringLiteral("Wrong protocol or connection state for the requested transaction or request"),
                   QString::fromLatin1(TransportName));
    if (!bytes.isEmpty())
        m_outgoing.append(bytes);
}

void SocketTransport::flush()
{
    QByteArray gathered; // the first piece gathered is shared, not copied
    const auto writeGathered = [&] {
        if (!gathered.isEmpty())
            m_socket.write(gathered);
        gathered.clear();
    };
    for (const QByteArray &piece : std::as_const(m_outgoing)) {
        if (piece.size() < LargePiece) {
            gathered += piece;
            continue;
        }
        writeGathered();
        m_socket.write(piece);
    }
    writeGathered();
    m_outgoing.clear();
}

int SocketTransport::state() const
{
    if (m_failed)
        return 9;
    if (m_lookup)
        return 4;
    if (m_nextAddress.isActive())
        return 6;
    switch (m_socket.state()) {
    case QAbstractSocket::HostLookupState:
        return 4;
    case QAbstractSocket::ConnectingState:
        return 6;
    case QAbstractSocket::ConnectedState:
        return 7;
    case QAbstractSocket::BoundState:
        return 1;
    case QAbstractSocket::ListeningState:
        return 2;
    case QAbstractSocket::ClosingState:
        return 8;
    case QAbstractSocket::UnconnectedState:
        break;
    }
    // Open once and not closed here: the peer closed it, and it stays
    // "closing" until the local close, as Winsock reported it.
    return m_opened ? 8 : 0;
}

QString SocketTransport::take()
{
    return QString::fromLatin1(takeBytes());
}

void SocketTransport::startTimer()
{
    m_replyAwaited = m_timerInterval > 0;
    if (!m_replyAwaited)
        return;
    m_replyDeadline = QDeadlineTimer(m_timerInterval, Qt::PreciseTimer);
    // A timer due before the deadline is left running: it looks again when it fires.
    if (m_timer.isActive() && m_timerDue <= m_replyDeadline)
        return;
    m_timerDue = m_replyDeadline;
    m_timer.start(m_timerInterval);
}

void SocketTransport::onTimer()
{
    if (!m_replyAwaited) {
        m_timer.stop();
        return;
    }
    const qint64 leftNs = m_replyDeadline.remainingTimeNSecs();
    if (leftNs > 0) {
        const int leftMs = int((leftNs + 999999) / 1000000);
        m_timerDue = QDeadlineTimer(leftMs, Qt::PreciseTimer);
        m_timer.start(leftMs);
        return;
    }
    m_replyAwaited = false;
    m_timer.stop();
    if (m_lookup) {
        lookupOverdue();
        return;
    }
    emit tick();
}

void SocketTransport::onReadyRead()
{
    // Reads until a read leaves room in its piece: a reply is one short read,
    // without the further read that readAll() makes to find nothing more. A
    // fast peer always has more: past a bound the rest waits in the system
    // for the next turn, once the bytes read so far have been taken.
    char piece[16384];
    qint64 got = 0;
    do {
        got = m_socket.read(piece, sizeof piece);
        if (got > 0)
            m_waiting.append(piece, got);
    } while (got == qint64(sizeof piece) && m_waiting.size() < ReadPerTurn);
    if (!m_announce.isActive())
        m_announce.start();
}

bool SocketTransport::waitForArrival(QDeadlineTimer deadline, int signalsBefore)
{
    // Bytes read but not yet announced are announced now. Those announced
    // already are the start of a reply not yet whole: only more bytes end
    // the wait, else it would end at once, again and again.
    if (!m_announce.isActive()) {
        if (!waitUntilReadable(int(m_socket.socketDescriptor()), deadline, signalsBefore))
            return false;
        onReadyRead(); // or finds the peer closed: the socket is closed then
    }
    m_announce.stop();
    emit arrived();
    return true;
}

void SocketTransport::onError(QAbstractSocket::SocketError socketError)
{
    // A peer that closes is a state (closing), not an error, as it was for Winsock.
    if (socketError == QAbstractSocket::RemoteHostClosedError || m_closingHere)
        return;
    // An address that does not take the connection gives way to the next,
    // once the socket has finished with the attempt.
    if (!m_opened && !m_addresses.isEmpty()) {
        m_nextAddress.start();
        return;
    }
    m_failed = true;
    const WinsockError e = winsockError(socketError);
    emit failed(e.number, QString::fromLatin1(e.description), QString::fromLatin1(TransportName));
}
