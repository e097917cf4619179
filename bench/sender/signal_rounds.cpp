// Not a benchmark but a soak run: signals during sends, as a session's end
// brings them. A stored mailing that marks what it sends and goes only to
// the addresses not yet marked is sent by courlane to a mail server on
// loopback that takes every message at its end of data and sometimes holds
// its answer for a while, as a server that checks a message does. Each round
// starts courlane and ends it with SIGTERM (every fourth with SIGHUP and
// SIGTERM 50 ms apart, as a session manager does): every other round while
// the server holds an answer, the others at a random moment while it answers
// at once. After each round the marks
// are compared with what the server took; after the last, one run without
// signals resumes the unmarked, and every address is counted by how often
// the server took it.
//
//   build/bin/signal_rounds [rounds [recipients [courlane]]]
//
// The exit code is 0 when no address was taken twice or left out, and the
// marks equalled what the server had taken after every round.
#include "benchhome.h"
#include "support/storedmailing.h"

#include "platform/timescale.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>

namespace {

// A mail server that commits a message when its end of data arrives (so a
// message whose answer never reaches the client is taken all the same), and
// answers that end at once or after a hold.
class HoldingServer : public QObject
{
  public:
    HoldingServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &HoldingServer::onConnection);
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    void setHoldChance(double chance) { m_holdChance = chance; }
    // An answer is held on a connection still open.
    bool holding() const
    {
        return std::any_of(m_sessions.cbegin(), m_sessions.cend(),
                           [](const std::shared_ptr<Session> &session) { return session->answering; });
    }
    // Address -> how many times a message to it was taken.
    const QMap<QString, int> &taken() const { return m_taken; }

  private:
    struct Session
    {
        QByteArray incoming;
        bool inData = false;
        bool answering = false; // a held answer is due: nothing more is read
        QStringList recipients;
    };

    void onConnection()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sessions.insert(socket, std::make_shared<Session>());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_sessions.remove(socket);
                socket->deleteLater();
            });
            socket->write("220 rounds ready\r\n");
        }
    }

    void read(QTcpSocket *socket)
    {
        // Held by the read: the socket's end removes it from the map.
        const std::shared_ptr<Session> held = m_sessions.value(socket);
        if (!held)
            return;
        Session &session = *held;
        session.incoming += socket->readAll();
        while (!session.answering) {
            if (session.inData) {
                const qsizetype end = session.incoming.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                session.incoming.remove(0, end + 5);
                session.inData = false;
                endOfData(socket, session);
                continue;
            }
            const qsizetype end = session.incoming.indexOf("\r\n");
            if (end < 0)
                return;
            const QByteArray line = session.incoming.left(end);
            session.incoming.remove(0, end + 2);
            command(socket, session, line);
        }
    }

    void command(QTcpSocket *socket, Session &session, const QByteArray &line)
    {
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "MAIL") {
            session.recipients.clear();
            socket->write("250 sender ok\r\n");
        } else if (verb == "RCPT") {
            QString address = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
            session.recipients << address.remove('<').remove('>');
            socket->write("250 recipient ok\r\n");
        } else if (verb == "DATA") {
            session.inData = true;
            socket->write("354 go ahead\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 bye\r\n");
            socket->disconnectFromHost();
        } else {
            socket->write("250 ok\r\n");
        }
    }

    // The message is taken now, whatever becomes of its answer.
    void endOfData(QTcpSocket *socket, Session &session)
    {
        for (const QString &address : std::as_const(session.recipients))
            ++m_taken[address];
        if (QRandomGenerator::global()->generateDouble() >= m_holdChance) {
            socket->write("250 queued\r\n");
            return;
        }
        session.answering = true;
        const int holdMs = QRandomGenerator::global()->bounded(300, 3000);
        QPointer<QTcpSocket> to(socket);
        QTimer::singleShot(holdMs, this, [this, to] {
            if (!to || !m_sessions.contains(to))
                return;
            to->write("250 queued after a hold\r\n");
            m_sessions.value(to)->answering = false;
            read(to);
        });
    }

    QMap<QTcpSocket *, std::shared_ptr<Session>> m_sessions;
    QMap<QString, int> m_taken;
    double m_holdChance = 0.25;
    // Last: its connections, which it ends as it goes, leave the map above.
    QTcpServer m_server;
};

QSet<QString> markedAddresses()
{
    QSet<QString> marked;
    const QMap<QString, QString> marks = StoredMailing::sentMarks();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (!it.value().isEmpty())
            marked.insert(it.key());
    return marked;
}

QSet<QString> takenAddresses(const HoldingServer &server)
{
    const QList<QString> keys = server.taken().keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

void signalProcess(const QProcess &process, int signal)
{
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), signal);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 400;
    const QString courlanePath =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(PLENVOX_BIN_DIR "/courlane");

    HoldingServer server;
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(recipients));
    StoredMailing::useServer(server.port());
    StoredMailing::setOptions({{QStringLiteral("bInsertTimeDelay"), 0},
                               {QStringLiteral("bSendInBlocks"), -1},
                               {QStringLiteral("SendBlockSize"), recipients},
                               {QStringLiteral("bIfNotYetFlagged"), -1},
                               {QStringLiteral("SentFlagToCheck"), QStringLiteral("SentNov5")}});
    const QString argument = QStringLiteral("  ;%1;plenvox.pvf;Errors.log;pvx").arg(mailingNumber);
    const auto startCourlane = [&](QProcess &courlane) {
        courlane.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        courlane.start(courlanePath, {argument});
        courlane.waitForStarted();
    };

    int mismatchedRounds = 0;
    int inHold = 0;
    for (int round = 1; round <= rounds; ++round) {
        QProcess courlane;
        startCourlane(courlane);
        const bool duringHold = round % 2 == 0;
        if (duringHold) {
            waitUntil([&] { return server.holding() || courlane.state() == QProcess::NotRunning; }, 30000);
        } else { // a moment at full speed, between holds
            waitUntil([] { return false; }, QRandomGenerator::global()->bounded(200, 2500));
            waitUntil([&] { return !server.holding(); }, 10000);
        }
        const bool held = server.holding();
        inHold += held ? 1 : 0;
        const bool sessionManager = round % 4 == 0;
        if (sessionManager) {
            signalProcess(courlane, SIGHUP);
            waitUntil([] { return false; }, 50);
        }
        signalProcess(courlane, SIGTERM);
        const bool ended = waitUntil([&] { return courlane.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            courlane.kill();
            courlane.waitForFinished();
        }
        const QSet<QString> marked = markedAddresses();
        const QSet<QString> taken = takenAddresses(server);
        const bool equal = marked == taken;
        mismatchedRounds += equal ? 0 : 1;
        std::printf("round %2d: %-14s %-22s exit %s, marked %4lld, taken %4lld%s\n", round,
                    sessionManager ? "SIGHUP+SIGTERM" : "SIGTERM", held ? "while an answer held" : "at another moment",
                    ended ? qPrintable(QString::number(courlane.exitCode())) : "none (killed)",
                    static_cast<long long>(marked.size()), static_cast<long long>(taken.size()),
                    equal ? "" : "  MARKS DIFFER FROM WHAT WAS TAKEN");
    }

    // The resume: the addresses not yet marked, without signals or holds.
    server.setHoldChance(0);
    const qsizetype endsBefore = StoredMailing::sendLog().count(QStringLiteral("*** MAILING ENDS HERE"));
    QProcess resume;
    startCourlane(resume);
    waitUntil([&] { return StoredMailing::sendLog().count(QStringLiteral("*** MAILING ENDS HERE")) > endsBefore; },
              10 * 60 * 1000);
    resume.kill(); // its window stays open with its results
    resume.waitForFinished();

    int twice = 0;
    int missing = 0;
    for (int i = 0; i < recipients; ++i) {
        const int times = server.taken().value(QStringLiteral("r%1@example.com").arg(i, 3, 10, QLatin1Char('0')));
        twice += times > 1 ? 1 : 0;
        missing += times == 0 ? 1 : 0;
    }
    std::printf("%d rounds (%d with the signal while an answer was held), %d recipients: "
                "%d taken twice, %d never taken, %d rounds whose marks differed from what was taken\n",
                rounds, inHold, recipients, twice, missing, mismatchedRounds);
    return twice == 0 && missing == 0 && mismatchedRounds == 0 ? 0 : 1;
}
