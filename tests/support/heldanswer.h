#pragma once

// A stored mailing of three recipients sent to a mail server of the test's
// own that takes the first message and holds its answer to the second's end
// of data until the test releases it: the message in flight when a program
// is ended. The mailing's run, once ended, and its resume by the unattended
// sender are checked against what the server accepted.
#include "support/scriptedserver.h"
#include "support/testhome.h"

#include <QString>

class HeldSecondAnswer
{
  public:
    // Makes the mailing in the current program folder, sending to the server.
    HeldSecondAnswer();

    // The second message's end of data has reached the server.
    bool secondMessageSent() const;
    // The run, stopped, waits for the server's answer to it.
    static bool awaited();
    // Every message the server took is marked and counted in the run's one
    // end, whose reason is `reason`, and in the mailing's row; no run is left
    // to be recorded.
    void expectTheRunRecorded(int taken, const QString &reason) const;
    // The unattended sender run again on the mailing offers another server
    // only the recipient the first never took, and all are marked.
    void expectTheResumeToMailTheRestOnce(const TestHome &home) const;

    ScriptedServer server;
    qint32 mailingNumber = 0;
};
