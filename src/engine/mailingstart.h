#pragma once

#include "engine/clslistmgr.h"
#include "engine/sendpacer.h"
#include "engine/sendsettings.h"

#include <QString>

struct DeliveryOptions;

// What a mailing starts with, taken at the start from its set of delivery
// options (the addresses and server it is sent with, whether accepted
// addresses are marked, its pacing and which list addresses it selects) and
// from the program's sending settings.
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
    SendSettings settings;
};

// The start values of a set of delivery options with the sending settings.
// fallbackMailServer, the MailServer setting of both programs, serves a set
// that names no server.
MailingStart mailingStartFrom(const DeliveryOptions &options, const SendSettings &settings = {},
                              const QString &fallbackMailServer = {});
