#pragma once

#include <QString>

// The seven sending settings, read once per run from the settings file by
// the main program's start-up or the unattended sender, and read by the
// engine for every mailing.
struct SendSettings
{
    int WordWrapSize = 76; // 0 or less: no wrapping
    int SMTPPort = 25;
    int GroupMailBlockSize = 10;
    bool ServerWantsBracket = false;
    bool BracketOnFrom = true;
    bool CheckIfDomainWantsTextOnly = false;
    QString DomainsToCheck; // domains separated by ";"
};
