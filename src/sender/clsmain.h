#pragma once

#include "engine/clslistmgr.h"
#include "engine/sendlog.h"
#include "engine/sendsettings.h"
#include "mailings/mailingsendsetup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class frmSendMail;

// The sending settings of the unattended sender and the default server
// (MailServer), from section ApplicationDefaults of the settings file, read
// by the rule the main program reads them by.
MailingSettings readSenderSettings(const QString &settingsFile);

// The public class of the unattended sender: SendMail loads a stored mailing
// and sends it through the sender's own send window.
class clsMain : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;
    // Closes the send window before the mailing it sends goes.
    ~clsMain() override;

    // Loads the mailing nMailEventID, shows the send window and starts it.
    // sPVAppDir is the program folder, which AppPath() already names (every
    // data path follows it). False when nothing was started (the reason has
    // been told through the prompt seam).
    bool SendMail(qint32 nMailEventID, const QString &sPVAppDir);

    // Ends the run of mailing nMailEventID before anything is sent, for the
    // reason given, showing no window: the send log says why between the
    // mailing's start and end blocks, and the run is recorded as a failed
    // attempt. False when the mailing cannot be loaded (told through the
    // prompt seam).
    bool EndBeforeStart(qint32 nMailEventID, const QString &reason);

    // The send window of the running mailing, while it is open.
    frmSendMail *sendWindow() const;

  signals:
    // The mailing could not open the system database (the error's number):
    // the program ends on it.
    void SystemDatabaseUnavailable(qint32 number);

  private:
    // Loads the mailing and the settings; false when it cannot be (told).
    bool load(qint32 nMailEventID);
    bool loadMailing(qint32 nMailEventID);
    // The send log's names of the loaded mailing: its server and sender as
    // its delivery options give them, when they can be read.
    SendLogMailing logHeading();

    MailingSettings m_settings; // read from the settings file as the mailing loads
    // The current-mailing object of the process, and the send window.
    std::unique_ptr<clsListMgr> m_mailing;
    QPointer<frmSendMail> m_window;
};
