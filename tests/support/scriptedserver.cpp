#include "support/scriptedserver.h"

#include "platform/timescale.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
const QByteArray CrLf("\r\n");
const QByteArray EndOfBody("\r\n.\r\n");
} // namespace

ScriptedServer::ScriptedServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer()
{
    if (m_client)
        m_client->abort();
}

ScriptedServer &ScriptedServer::reply(const QString &text)
{
    return replyInPieces({text}, 0);
}

ScriptedServer &ScriptedServer::replyInPieces(const QStringList &pieces, int pauseMs)
{
    Step step;
    for (const QString &piece : pieces)
        step.pieces.append(piece.toLatin1());
    step.pieces.last().append(CrLf);
    step.pauseMs = pauseMs;
    m_steps.push_back(step);
    return *this;
}

ScriptedServer &ScriptedServer::replyTrickling(const QString &head, const QString &rest, int pauseMs)
{
    QStringList pieces{head};
    for (const QChar c : rest)
        pieces << QString(c);
    return replyInPieces(pieces, pauseMs);
}

ScriptedServer &ScriptedServer::replyAfter(int delayMs, const QString &text)
{
    // An empty first piece: the reply itself follows after the pause.
    return replyInPieces({QString(), text}, delayMs);
}

ScriptedServer &ScriptedServer::replyWhenReleased(const QString &text)
{
    return replyCutUntilReleased(QString(), text);
}

ScriptedServer &ScriptedServer::replyCutUntilReleased(const QString &head, const QString &rest)
{
    Step step{Step::Held, {}, 0, {rest.toLatin1() + CrLf}};
    if (!head.isEmpty())
        step.pieces = {head.toLatin1()};
    m_steps.push_back(step);
    return *this;
}

void ScriptedServer::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    writePieces(m_client, asWritten(std::exchange(m_held, {})), 0);
}

ScriptedServer &ScriptedServer::replyEndless(const QString &head, const QString &line)
{
    m_steps.push_back(Step{Step::Endless, {head.toLatin1(), line.toLatin1()}, 0});
    return *this;
}

ScriptedServer &ScriptedServer::greet()
{
    return reply("220 test ready").reply("250 hello");
}

ScriptedServer &ScriptedServer::accept(int messages)
{
    for (int i = 0; i < messages; ++i)
        reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").reply("250 queued");
    return *this;
}

ScriptedServer &ScriptedServer::silent()
{
    m_steps.push_back(Step{Step::Silent, {}, 0});
    return *this;
}

ScriptedServer &ScriptedServer::hangUp()
{
    m_steps.push_back(Step{Step::HangUp, {}, 0});
    return *this;
}

ScriptedServer &ScriptedServer::replyAndHangUp(const QString &text)
{
    reply(text);
    m_steps.back().kind = Step::ReplyAndHangUp;
    return *this;
}

void ScriptedServer::hangUpNow()
{
    if (m_client)
        m_client->disconnectFromHost();
}

bool ScriptedServer::waitForReceived(int count, int limitMs) const
{
    return waitUntil([&] { return m_received.size() >= count; }, limitMs);
}

bool ScriptedServer::waitForClientClose(int limitMs) const
{
    return waitUntil([&] { return !m_client || m_client->state() == QAbstractSocket::UnconnectedState; }, limitMs);
}

void ScriptedServer::onNewConnection()
{
    while (QTcpSocket *next = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->abort();
        m_client = next;
        ++m_connections;
        m_incoming.clear();
        m_inBody = false;
        m_writing = false; // a reply still being written went with the old connection
        m_held.clear();
        m_holding = false;
        connect(next, &QTcpSocket::readyRead, this, &ScriptedServer::onReadyRead);
        answer(); // the greeting
    }
}

void ScriptedServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    const QByteArray bytes = socket->readAll();
    if (socket != m_client)
        return;
    m_incoming += bytes;
    processIncoming();
}

// One line, or one body, per step; a reply still being written in pieces
// holds the next one back.
void ScriptedServer::processIncoming()
{
    while (!m_writing && m_client) {
        const QByteArray &end = m_inBody ? EndOfBody : CrLf;
        // A body may be empty: then its closing "." line follows at once.
        const bool emptyBody = m_inBody && m_incoming.startsWith(".\r\n");
        const qsizetype at = emptyBody ? 0 : m_incoming.indexOf(end);
        if (at < 0)
            return;
        const qsizetype used = emptyBody ? 3 : at + end.size();
        const QString unit = QString::fromLatin1(m_incoming.left(at));
        m_incoming.remove(0, used);
        m_received.append(unit);
        const bool wasData = !m_inBody && unit.compare(QLatin1String("DATA"), Qt::CaseInsensitive) == 0;
        m_inBody = false;
        const bool replyIsGoAhead = !m_steps.empty() &&
                                    (m_steps.front().kind == Step::Reply || m_steps.front().kind == Step::Held) &&
                                    m_steps.front().firstByte() == '3';
        m_inBody = wasData && replyIsGoAhead;
        answer();
    }
}

void ScriptedServer::answer()
{
    if (m_steps.empty() || !m_client)
        return;
    const Step step = m_steps.front();
    m_steps.pop_front();
    switch (step.kind) {
    case Step::Silent:
        break;
    case Step::HangUp:
        m_client->disconnectFromHost();
        break;
    case Step::ReplyAndHangUp:
        m_client->write(step.pieces.first());
        m_client->disconnectFromHost(); // once the reply is written
        break;
    case Step::Reply:
        writePieces(m_client, asWritten(step.pieces), step.pauseMs);
        break;
    case Step::Held:
        m_writing = true; // nothing later is answered before it
        m_held = step.held;
        if (step.pieces.isEmpty())
            m_holding = true;
        else
            writePieces(m_client, asWritten(step.pieces), 0);
        break;
    case Step::Endless:
        writeEndless(m_client, step.pieces.first(), step.pieces.last());
        break;
    }
}

void ScriptedServer::writePieces(QPointer<QTcpSocket> to, QList<QByteArray> pieces, int pauseMs)
{
    if (!to || to != m_client)
        return;
    to->write(pieces.takeFirst());
    to->flush();
    if (pieces.isEmpty()) {
        if (!m_held.isEmpty()) {
            m_holding = true; // the rest waits for release()
            return;
        }
        if (m_writing) {
            m_writing = false;
            processIncoming();
        }
        return;
    }
    m_writing = true;
    QTimer::singleShot(pauseMs, this, [this, to, pieces, pauseMs] { writePieces(to, pieces, pauseMs); });
}

QList<QByteArray> ScriptedServer::asWritten(const QList<QByteArray> &pieces) const
{
    if (!m_byteAtATime)
        return pieces;
    QList<QByteArray> bytes;
    for (const QByteArray &piece : pieces)
        for (const char byte : piece)
            bytes.append(QByteArray(1, byte));
    return bytes.isEmpty() ? pieces : bytes;
}

void ScriptedServer::writeEndless(QPointer<QTcpSocket> to, const QByteArray &head, const QByteArray &line)
{
    m_writing = true; // the reply never ends, so no later line is answered
    to->write(head);
    const QByteArray block = line.repeated(std::max<qsizetype>(1, 64 * 1024 / std::max<qsizetype>(line.size(), 1)));
    // Written as the client takes it, so the server's own memory stays small.
    const auto more = [this, to, block] {
        while (to && to == m_client && to->bytesToWrite() < 4 * block.size())
            to->write(block);
    };
    connect(to, &QTcpSocket::bytesWritten, this, more);
    more();
}
