#pragma once

#include <QString>

// The sending settings of section ApplicationDefaults of Plenvox.ini,
// read once per run (main program's start-up, unattended sender's SendMail)
// and handed to the engine with every start (MailingStart).
struct SendSettings
{
    qint32 WordWrapSize = 76; // 0 or less: no wrapping
    quint16 SMTPPort = 25;    // any TCP port, also those above 32767
    qint32 GroupMailBlockSize = 10;
    // RFC 5321 wants the recipient in angle brackets; strict servers refuse
    // the bare form, so only a setting that says so leaves them out.
    bool ServerWantsBracket = true;
    bool BracketOnFrom = true;
    bool CheckIfDomainWantsTextOnly = false;
    QString DomainsToCheck; // domains separated by ";"
    // Seconds the delivery options' selection criterion may run before the
    // mailing gives it up; 0: until the user stops it. The unattended sender
    // has no one to press Stop and reads SelectionTimeout (default 30).
    qint32 SelectionTimeout = 0;
};
