#pragma once

#include "engine/clslistmgr.h"
#include "engine/sendpacer.h"

#include <QString>

struct DeliveryOptions;

// What a mailing starts with, all taken from its set of delivery options at
// the start: the addresses and server it is sent with, whether accepted
// addresses are marked, its pacing and which list addresses it selects.
struct MailingStart
{
    QString FromAddress; // empty when the set names no sender
    QString ErrorsTo;
    QString ReplyTo;
    QString XURL;
    QString MailServer;
    bool bFlagSends = false; // mark every accepted address in the list
    PacingOptions pacing;
    ListSelectionOptions selection;
};

// The start values of a set of delivery options. fallbackMailServer serves a
// set that names no server (the main program's MailServer setting; the
// unattended sender has none).
MailingStart mailingStartFrom(const DeliveryOptions &options, const QString &fallbackMailServer = {});
