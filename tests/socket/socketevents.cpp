#include "socketevents.h"

namespace {
QString flag(bool sent)
{
    return sent ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

SocketEvents::SocketEvents(clsSocket &sock)
{
    auto add = [this](const QString &line) { events << line; };
    auto plain = [&, this](void (clsSocket::*signal)(), const char *name) {
        QObject::connect(&sock, signal, &m_context, [add, name] { add(QString::fromLatin1(name)); });
    };
    plain(&clsSocket::Connected, "Connected");
    plain(&clsSocket::Disconnected, "Disconnected");
    plain(&clsSocket::Ready, "Ready");
    plain(&clsSocket::SENDFrom, "SENDFrom");
    plain(&clsSocket::SENDTo, "SENDTo");
    plain(&clsSocket::SENDToArray, "SENDToArray");
    plain(&clsSocket::SENDBody, "SENDBody");
    QObject::connect(&sock, &clsSocket::Failure, &m_context,
                     [add](const QString &cmd, const QString &reply) { add("Failure " + cmd + "|" + reply); });
    QObject::connect(&sock, &clsSocket::MAILADDRRejected, &m_context,
                     [add](const QVariant &reply) { add("MAILADDRRejected " + reply.toString()); });
    QObject::connect(&sock, &clsSocket::Timeout, &m_context, [add](const QString &cmd) { add("Timeout " + cmd); });
    QObject::connect(&sock, &clsSocket::State, &m_context,
                     [add](int state) { add("State " + QString::number(state)); });
    QObject::connect(&sock, &clsSocket::error, &m_context, [add](short number, const QString &, const QString &) {
        add("error " + QString::number(number));
    });
    QObject::connect(&sock, &clsSocket::SENT, &m_context,
                     [add](const udtAddressList &r) { add("SENT " + r.sAddress + "=" + flag(r.bSent)); });
    QObject::connect(&sock, &clsSocket::SENTBlock, &m_context, [add](const QList<udtAddressList> &block) {
        QStringList parts;
        for (const udtAddressList &r : block)
            parts << r.sAddress + "=" + flag(r.bSent);
        add("SENTBlock " + parts.join(' '));
    });
    QObject::connect(&sock, &clsSocket::POPStatus, &m_context,
                     [this, add](const QString &cmd, int code, const QString &text) {
                         popCommands << cmd;
                         popTexts << text;
                         add("POPStatus " + QString::number(code));
                     });
    QObject::connect(&sock, &clsSocket::DataRecieved, &m_context, [this](const QString &cmd, const QString &data) {
        arrivalCmds << cmd;
        arrivals << data;
    });
}

bool SocketEvents::waitFor(const QString &event, int limitMs)
{
    const bool found = waitUntil([&] { return events.indexOf(event, m_seen) >= 0; }, limitMs);
    if (found)
        m_seen = events.indexOf(event, m_seen) + 1;
    return found;
}

QList<int> SocketEvents::popCodes() const
{
    QList<int> codes;
    for (const QString &event : events)
        if (event.startsWith(QLatin1String("POPStatus ")))
            codes << event.mid(10).toInt();
    return codes;
}

SocketTest::SocketTest()
{
    // Reply time-outs of 10 to 60 s run in 100 to 600 ms.
    setTimeScale(0.01);
    sock.setHostName(QStringLiteral("127.0.0.1"));
    sock.setPort(server.portText());
    sock.setTimeoutLength(60);
}

SocketTest::~SocketTest()
{
    setTimeScale(1.0);
}

void SocketTest::open(int commandSet)
{
    sock.setCommandSet(commandSet);
    sock.connect();
}

void SocketTest::openSmtpSession()
{
    server.reply("220 scripted ready").reply("250 hello");
    open(CS_SMTP);
    ASSERT_TRUE(log.waitFor("Connected"));
    sock.SayHELO("client.test");
    ASSERT_TRUE(log.waitFor("Ready"));
}

QList<udtAddressList> recipients(const QStringList &addresses)
{
    QList<udtAddressList> list;
    for (const QString &address : addresses)
        list.append({address, false});
    return list;
}
