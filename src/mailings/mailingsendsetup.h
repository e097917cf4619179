#pragma once

#include "engine/clssocketcommunicator.h"
#include "mailings/sendwindowcontroller.h"

class clsListMgr;

// What a program does with a mailing's outcome beyond the send window.
struct MailingReports
{
    // The counts of every completed mailing.
    MailingResultsStep results;
    // The system database could not be opened at a start (the error's number).
    std::function<void(qint32)> systemDatabaseUnavailable;
};

// The send window's setup for the current mailing: at every start it loads
// the mailing's delivery options afresh into a new delivery-options object,
// hands the list manager its selection rules, and creates the engine that
// reads the options while it sends. fallbackMailServer is the main program's
// MailServer setting (the unattended sender has none).
SendWindowSetup mailingSendSetup(clsListMgr &mailing, bool unattended, const QString &fallbackMailServer = {},
                                 MailingReports reports = {});
