#pragma once

#include <QString>

// What sets the main program's engine apart from the unattended sender's:
// a few texts, held as one profile per process so that both
// programs run the same engine code.
struct EngineHost
{
    // The whole X-Mailer header line, without its line break.
    QString xMailerLine;
    // The version text of the send log's start banner.
    QString productVersion;
    // Whether a mailing whose list another mailing is being sent to waits
    // for it (the unattended sender: nobody is there to start it later)
    // instead of being refused at once.
    bool waitsForBusyList = false;
};

// The main program's profile: its version texts and its error log.
EngineHost mainProgramEngineHost();

// The unattended sender's profile.
EngineHost unattendedSenderEngineHost(int major, int minor, int revision);

// The profile of this process (the unattended sender's until one is set).
const EngineHost &engineHost();
void setEngineHost(const EngineHost &host);
