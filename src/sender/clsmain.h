#pragma once

#include "engine/clslistmgr.h"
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

    // The send window of the running mailing, while it is open.
    frmSendMail *sendWindow() const;

  signals:
    // The mailing could not open the system database (the error's number):
    // the program ends on it.
    void SystemDatabaseUnavailable(qint32 number);

  private:
    bool loadMailing(qint32 nMailEventID);

    MailingSettings m_settings; // read from the settings file by SendMail
    // The current-mailing object of the process, and the send window.
    std::unique_ptr<clsListMgr> m_mailing;
    QPointer<frmSendMail> m_window;
};
