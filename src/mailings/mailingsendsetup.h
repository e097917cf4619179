#pragma once

#include "mailings/mailingrecord.h"
#include "mailings/sendwindowcontroller.h"

#include <functional>

class clsListMgr;

// What a program does with a mailing's outcome beyond the send window; each
// is connected to the engine's signal of the same meaning when given.
struct MailingReports
{
    // How the program's runs are recorded (every run is, however it ends).
    RunRecordRule record;
    // How every run ended: completed, stopped or failed, with its counts,
    // once its record has been kept.
    std::function<void(const MailingOutcome &)> ended;
    // The system database could not be opened at a start (the error's number).
    std::function<void(qint32)> systemDatabaseUnavailable;
    // The selection was empty when the walk began.
    std::function<void()> noAddresses;
    // A failure the engine stepped over: location, number, description.
    std::function<void(const QString &, qint32, const QString &)> logError;
};

// The settings-file values a start takes: the sending settings and the
// MailServer setting for sets that name no server.
struct MailingSettings
{
    SendSettings send;
    QString fallbackMailServer;
};

// The send window's setup for the current mailing: at every start it loads
// the mailing's delivery options afresh and builds the start values from
// them and the program's settings of that moment, and it creates the engine
// with the program's reports connected.
SendWindowSetup mailingSendSetup(clsListMgr &mailing, bool unattended, std::function<MailingSettings()> settings,
                                 MailingReports reports = {});
