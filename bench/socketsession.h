#pragma once

#include "socket/clssocket.h"
#include "support/mailservers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Sends `count` one-recipient messages over one clsSocket session to the
// sink, answering each event with the next command as the send engine does,
// then QUIT. `body(n)` gives the n-th message. Returns the messages accepted
// per second; `accepted` counts them.
inline double socketSendRate(const SmtpSink &sink, int count, const std::function<QString(int)> &body,
                             int &accepted)
{
    clsSocket sock;
    int started = 0;
    int next = 0;
    bool done = false;
    accepted = 0;
    QObject::connect(&sock, &clsSocket::Connected, [&] { sock.SayHELO(QStringLiteral("bench.test")); });
    QObject::connect(&sock, &clsSocket::Ready, [&] {
        if (started++ < count)
            sock.SendPersonalizedMessage();
        else
            sock.SayQUIT();
    });
    QObject::connect(&sock, &clsSocket::SENDFrom, [&] { sock.MessageFrom(QStringLiteral("<sender@bench.test>")); });
    QObject::connect(&sock, &clsSocket::SENDTo, [&] { sock.MessageTo({QStringLiteral("<rcpt@bench.test>"), false}); });
    QObject::connect(&sock, &clsSocket::SENDBody, [&] { sock.MessageBody(body(next++)); });
    QObject::connect(&sock, &clsSocket::SENT, [&](const udtAddressList &r) { accepted += r.bSent; });
    const auto finish = [&] { done = true; };
    QObject::connect(&sock, &clsSocket::Disconnected, finish);
    QObject::connect(&sock, &clsSocket::Failure, finish);
    QObject::connect(&sock, &clsSocket::Timeout, finish);
    QObject::connect(&sock, &clsSocket::error, finish);
    sock.setHostName(QStringLiteral("127.0.0.1"));
    sock.setPort(sink.portText());
    sock.setTimeoutLength(30);
    QElapsedTimer clock;
    clock.start();
    sock.connect();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return accepted / (clock.nsecsElapsed() / 1e9);
}
