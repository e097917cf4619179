#pragma once

#include "engine/clssocketcommunicator.h"
#include "mailings/sendwindowcontroller.h"

class clsListMgr;

// The send window's setup for the current mailing: at every start it loads
// the mailing's delivery options afresh into a new delivery-options object,
// hands the list manager its selection rules, and creates the engine that
// reads the options while it sends. fallbackMailServer is the main program's
// MailServer setting (the unattended sender has none); results takes the
// counts of every completed mailing.
SendWindowSetup mailingSendSetup(clsListMgr &mailing, bool unattended, const QString &fallbackMailServer = {},
                                 MailingResultsStep results = {});
