#pragma once

#include "platform/timescale.h"
#include "socket/clssocket.h"
#include "support/scriptedserver.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

// Every signal of a clsSocket as one line of text, in order:
// "Connected", "Failure DATA\r\n|554 no", "SENT a@x=1", "SENTBlock a=1 b=0",
// "POPStatus 5", "Timeout CNCT", "State 7", "error 10061", ...
// DataRecieved goes to its own list, POPStatus texts to theirs.
class SocketEvents
{
  public:
    explicit SocketEvents(clsSocket &sock);

    QStringList events;
    QStringList arrivals;    // DataRecieved: the text waiting
    QStringList arrivalCmds; // DataRecieved: the command it answers
    QStringList popTexts;    // POPStatus: the description
    QStringList popCommands; // POPStatus: the command it answers

    // Runs the loop until `event` has come after the events waited for so far.
    bool waitFor(const QString &event, int limitMs = 5000);
    // Events that came since the last waitFor, or all of them.
    QStringList since(qsizetype from) const { return events.mid(from); }
    // The POPStatus codes received so far.
    QList<int> popCodes() const;

  private:
    QObject m_context; // ends the connections with this object
    qsizetype m_seen = 0;
};

// A scripted server and a socket on it, time-outs in milliseconds.
class SocketTest : public ::testing::Test
{
  protected:
    SocketTest();
    ~SocketTest() override;

    // Connects (time-out 60 s, scaled) and waits for the greeting's outcome.
    void open(int commandSet = CS_SMTP);
    // SMTP: greeting 220 and HELO 250, until Ready.
    void openSmtpSession();

    ScriptedServer server;
    clsSocket sock;
    SocketEvents log{sock};
};

QList<udtAddressList> recipients(const QStringList &addresses);

// Lets the event loop run for a while: to show that nothing more comes.
inline void letLoopRun(int ms)
{
    waitUntil([] { return false; }, ms);
}
