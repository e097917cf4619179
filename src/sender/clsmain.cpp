/*
 * Drives one run of the unattended sender for a stored mailing. Both entry points first call load,
 * which makes a fresh clsListMgr, reads the sending settings and looks the mailing up in the
 * system database. SendMail then builds a frmSendMail from the mailing setup and starts it once
 * the window is shown. EndBeforeStart instead records a failed run and writes a whole send-log
 * block, with no window. m_window is a QPointer to a window deleted on close, so it reads null
 * once the user closes it.
 */
#include "sender/clsmain.h"

#include "sender/senderstartup.h"

#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/headerblock.h"
#include "engine/sendlog.h"
#include "engine/sendsettings.h"
#include "mailings/frmsendmail.h"
#include "mailings/mailingrecord.h"
#include "mailings/mailingsendsetup.h"

#include "common/errorlog.h"
#include "common/settingssection.h"
#include "common/stores/mailingstore.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

#include <memory>

namespace {

// Runs a step again once after clearing the read-only mark of the system
// database, when the step could not open it for that reason.
template <typename Step> auto retryIfReadOnly(const QString &path, Step step)
{
    try {
        return step();
    } catch (const VbError &error) {
        QFile file(path);
        // A retry happens only for the two Jet errors for a database that cannot be opened or is
        // read-only, and only on a file that exists and lacks the owner's write bit; any other
        // case rethrows the original error.
        const bool readOnly = file.exists() && !(file.permissions() & QFileDevice::WriteOwner);
        if ((error.number() != JetErr::CannotOpen && error.number() != JetErr::ReadOnly) || !readOnly)
            throw;
        // If the write bits cannot be added, the original error is rethrown. The second attempt
        // has no catch of its own, so a second failure propagates to the caller.
        if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser))
            throw;
        return step();
    }
}

// Every run goes to the mailing's row as the main program records it, dated
// by its start; the scheduler's launch mark stays, so a failed run is not
// started twice, and the mailing can be scheduled again.
const RunRecordRule SenderRunRecord{QStringLiteral("Courlane"), false};

} // namespace

MailingSettings readSenderSettings(const QString &settingsFile)
{
    const SettingsSection section(settingsFile, QStringLiteral("ApplicationDefaults"));
    SendSettings s;
    // A key that is missing falls back to the default given here, for example 76 for word wrap and
    // port 25; ServerWantsBracket keeps the SendSettings default.
    s.WordWrapSize = section.number("WordWrapSize", 76);
    s.SMTPPort = section.port("SMTPPort", 25);
    s.GroupMailBlockSize = section.number("GroupMailBlockSize", 10);
    s.ServerWantsBracket = section.flag("ServerWantsBracket", s.ServerWantsBracket);
    s.BracketOnFrom = section.flag("BracketOnFrom", true);
    s.CheckIfDomainWantsTextOnly = section.flag("CheckIfDomainWantsTextOnly", false);
    s.DomainsToCheck = section.text("DomainsToCheck");
    s.SelectionTimeout = section.number("SelectionTimeout", 30);
    return {s, section.text("MailServer")};
}

clsMain::~clsMain()
{
    // Deleting a null QPointer does nothing once the window has closed and deleted itself; the
    // window goes before the members, m_mailing among them, are destroyed.
    delete m_window;
}

frmSendMail *clsMain::sendWindow() const
{
    return m_window;
}

bool clsMain::SendMail(qint32 nMailEventID, const QString &)
{
    // load has already told the user why it failed, so a false here needs no further message.
    if (!load(nMailEventID))
        return false;
    MailingReports reports;
    reports.record = SenderRunRecord;
    // Engine failures are kept as the main program keeps them.
    reports.logError = [](const QString &location, qint32 number, const QString &description) {
        LogError(location, number, description);
    };
    // A system database failure inside the engine becomes this signal; the sender's main answers
    // it with a box and an exit code of 1.
    reports.systemDatabaseUnavailable = [this](qint32 number) { emit SystemDatabaseUnavailable(number); };
    reports.noAddresses = [] {
        MsgBox(
            QStringLiteral("There do not appear to be any addresses in this list, or they have already been sent to."));
    };
    m_window = new frmSendMail(mailingSendSetup(
        *m_mailing, true, [this] { return m_settings; }, reports));
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    m_window->raise();
    // DoEvents lets the window paint and handle pending events first. If a close request deleted
    // or hid the window during that pass, Start is skipped and SendMail still returns true.
    DoEvents();
    if (m_window && m_window->isVisible())
        m_window->Start();
    return true;
}

bool clsMain::EndBeforeStart(qint32 nMailEventID, const QString &reason)
{
    if (!load(nMailEventID))
        return false;
    SendStatistics stats;
    // The run has zero length: start and end are the same moment, and that moment also dates the
    // run record.
    stats.start = QDateTime::currentDateTime();
    stats.end = stats.start;
    const QString dateSent = StartDateText(stats.start);
    // Recorded before the log's end block, which tells a watcher it is all done.
    mailingRunRecorder().record({nMailEventID, MailingOutcome::Failed, 0, 0, dateSent, reason}, dateSent,
                                SenderRunRecord.program);
    // The reason is a line of its own between the start and end blocks, which share the same
    // stats.
    SendLog().writeLines(sendLogStartBlock(logHeading(), stats.start)
                         << logValue(QStringLiteral("Reason: ") + reason) << sendLogEndBlock(stats));
    return true;
}

bool clsMain::load(qint32 nMailEventID)
{
    try {
        // Each call replaces any earlier mailing object. Both reads run inside the try, so a
        // VbError from either one becomes a message box and false.
        m_mailing = std::make_unique<clsListMgr>();
        m_settings = readSenderSettings(appFile(QString::fromLatin1(AppNames::SettingsFile)));
        return loadMailing(nMailEventID);
    } catch (const VbError &error) {
        // A mailing that cannot be loaded is told, never dropped in silence.
        MsgBox(startupErrorMessage(error), vbOKOnly);
        return false;
    }
}

SendLogMailing clsMain::logHeading()
{
    SendLogMailing heading{m_mailing->Plenvox(), m_mailing->MsgName(), m_mailing->AddrListName(),
                           m_mailing->MailOptionsName()};
    // The settings file's port is the fallback; when the mailing's delivery options can be read,
    // their server, port and sender replace it.
    heading.port = m_settings.send.SMTPPort;
    heading.productVersion = engineHost().productVersion;
    try {
        // A second setup is built here with no reports, only to read the start data.
        const MailingStart start = mailingSendSetup(*m_mailing, true, [this] { return m_settings; }).loadMailingStart();
        heading.server = start.MailServer;
        heading.port = start.settings.SMTPPort;
        heading.from = start.FromAddress;
    } catch (const VbError &) {
        // Delivery options that cannot be read leave their lines empty.
    }
    return heading;
}

bool clsMain::loadMailing(qint32 nMailEventID)
{
    const QString path = appFile(QString::fromLatin1(AppNames::SystemDatabase));
    // The open goes through retryIfReadOnly, and an error it rethrows reaches the catch in load.
    Database systemDb = retryIfReadOnly(path, [&] { return Database::open(path); });
    const std::optional<Mailing> row = MailingStore(systemDb).find(nMailEventID);
    // An unknown number is reported with that number and gives false, which load passes on without
    // a second box.
    if (!row) {
        MsgBox(QStringLiteral("This MailEvent does not exist:  ") + QString::number(nMailEventID), vbOKOnly);
        return false;
    }
    // The stored row's names become the current-mailing object's fields, which logHeading and the
    // send setup read.
    m_mailing->setMailEventID(row->MailEventName);
    m_mailing->setPlenvox(row->PlenvoxName);
    m_mailing->setAddrListName(row->ListName);
    m_mailing->setMsgName(row->MessageName);
    m_mailing->setMailOptionsName(row->Profile);
    return true;
}
