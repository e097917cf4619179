#include "mailings/mailevent.h"

#include "common/programfolders.h"
#include "common/stores/deliveryoptionsstore.h"
#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QFile>

void MailEvent::GetMEPFromDB(const QString &TheProfileName, Loader loader)
{
    try {
        DeliveryOptionsStore().load(TheProfileName, *this, loader);
    } catch (const VbError &) {
        // The loader reports nothing; the fields keep what they held.
    }
}

ProfileFormValues MailEvent::LoadProfileWizard() const
{
    return DeliveryOptionsFormValues(*this);
}

void MailEvent::storeMEP(const ProfileFormValues &values)
{
    DeliveryOptionsStore().store(values);
}

void MailEvent::MakeDefaultMEP(const QString &senderAddress, const QString &mailServer)
{
    AddressListName = QStringLiteral("YourList.ISD");
    MessageName = QStringLiteral("YourMsg");
    MailEventName = QString::fromLatin1(DefaultMailEventName);
    From = senderAddress;
    ReplyTo.clear();
    ErrorsTo.clear();
    X_URL = QStringLiteral("http://www.yourcompany.example");
    bIfNoNameGenericName = true;
    GenericName = QStringLiteral("Our Valued Customers");
    bUseSalutation = true;
    Dear = QStringLiteral("Dear");
    bFirstNameOnly = false;
    bListAllInGroup = true;
    bUseGroupSalutation = true;
    GroupSalutation = QStringLiteral("Dear Valued Customer,");
    bInfoMsg = false;
    bInfoBeforeAfter = true;
    bRemoveMsg = false;
    bRemoveBeforeAfter = true;
    bSendFiltered = false;
    bAndOrFlag = false;
    bFilterOnSource = false;
    SourceFilterText = QStringLiteral("ListSource");
    bFilterOnKey = false;
    KeyFilterText = QStringLiteral("AKey");
    bFilterOnDate = false;
    DateFilter = QDate(1997, 9, 30);
    nBeforeOnAfter = 0;
    bFlagSends = true;
    SentFlagToPut = QStringLiteral("SentOct10");
    bSendInBlocks = false;
    SendBlockSize = 2000;
    bIfNotYetFlagged = true;
    SentFlagToCheck = QStringLiteral("SentSep30");
    bTimedBlocks = false;
    TimedBlockSize = 500;
    TimeIncrement = 5;
    SmtpServer = mailServer;
    WriteDeliveryOptionsFile(*this, dataFolder(AppNames::MailEventProfiles) + QLatin1String(DefaultMailEventName));
}

bool EnsureDefaultMailEventProfile(const QString &senderAddress, const QString &mailServer)
{
    if (QFile::exists(dataFolder(AppNames::MailEventProfiles) + QLatin1String(DefaultMailEventName)))
        return false;
    MailEvent().MakeDefaultMEP(senderAddress, mailServer);
    return true;
}
