#pragma once

#include <QString>

// The seven sending settings of section ApplicationDefaults of Plenvox.ini,
// read once per run (main program's start-up, unattended sender's SendMail)
// and used by the engine for every mailing.
struct SendSettings
{
    qint32 WordWrapSize = 76; // 0 or less: no wrapping
    qint16 SMTPPort = 25;
    qint32 GroupMailBlockSize = 10;
    bool ServerWantsBracket = false;
    bool BracketOnFrom = true;
    bool CheckIfDomainWantsTextOnly = false;
    QString DomainsToCheck; // domains separated by ";"
};

// The settings of this process (the defaults until a program sets them).
const SendSettings &sendSettings();
void setSendSettings(const SendSettings &settings);
