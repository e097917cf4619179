#pragma once

#include "engine/clslistmgr.h"

#include <QDate>
#include <QString>

// The values of the delivery-options wizard's controls that a stored set is
// made of: texts as typed, check boxes and option buttons as Booleans, and
// the numeric boxes as their text.
struct ProfileFormValues
{
    QString txtPVProfile; // the set's name
    QString txtMEDescription;
    QString txtFromField;
    QString txtReplyTo;
    QString txtErrorsTo;
    QString txtXURL;
    bool optSendFiltered = false;
    QString StrSQLQuery; // the selection criterion
    bool chkSentFlag = false;
    QString txtSentFlag;
    bool optBlockSendToN = false;
    QString txtBlockSendNumber;
    bool chkWhoAreNotFlagged = false;
    QString txtSentFlagToCheck;
    bool chkSSTimedBlocks = false;
    QString txtTimedBlockSize;
    QString txtTimeIncr;
    bool chkSSInsertDelay = false;
    QString txtMsgDelay;
    QString txtSMTPServer;
};

// One set of delivery options (a mail event profile) in public fields,
// loaded from and stored to a row of table Profile of the system database.
class MailEvent
{
  public:
    // The main program loads the set's name and description too.
    enum class Loader { MainProgram, UnattendedSender };

    QString AddressListName;
    QString MessageName;
    QString MailEventName;
    QString Description;
    QString From;
    QString ReplyTo;
    QString ErrorsTo;
    QString X_URL;
    bool bIfNoNameGenericName = false;
    QString GenericName;
    bool bUseSalutation = false;
    QString Dear;
    bool bFirstNameOnly = false;
    bool bListAllInGroup = false;
    bool bUseGroupSalutation = false;
    QString GroupSalutation;
    bool bInfoMsg = false;
    bool bInfoBeforeAfter = false;
    QString InfoMsgTxt;
    bool bRemoveMsg = false;
    bool bRemoveBeforeAfter = false;
    bool bSendFiltered = false;
    QString SQLFilterText;
    bool bAndOrFlag = false;
    bool bFilterOnSource = false;
    QString SourceFilterText;
    bool bFilterOnKey = false;
    QString KeyFilterText;
    bool bFilterOnDate = false;
    QDate DateFilter;
    qint16 nBeforeOnAfter = 0;
    bool bFlagSends = false;
    QString SentFlag;
    QString SentFlagToPut;
    bool bSendInBlocks = false;
    qint32 SendBlockSize = 0;
    bool bIfNotYetFlagged = false;
    QString SentFlagToCheck;
    bool bTimedBlocks = false;
    qint32 TimedBlockSize = 0;
    qint16 TimeIncrement = 0;
    bool bInsertTimeDelay = false;
    qint32 TimeDelay = 0;
    QString SmtpServer;

    // Loads the Profile row of that name from the system database. A field
    // whose column cannot be read (no such row, a Null yes/no column, a
    // TimeIncrement beyond 16 bits) keeps its value; nothing is reported.
    void GetMEPFromDB(const QString &TheProfileName, Loader loader = Loader::MainProgram);

    // The values the delivery-options wizard shows for this set.
    ProfileFormValues LoadProfileWizard() const;

    // Replaces the stored set named in the values, in one transaction: when
    // a value cannot be stored (a numeric box that holds no whole number, a
    // failing write) the old set stays as it was, false is returned and
    // error (when given) says why.
    static bool storeMEP(const ProfileFormValues &values, QString *error = nullptr);

    // Sets the built-in default options and writes them to the default
    // profile file "Default Mail Event" in the MailEventProfiles folder.
    // senderAddress and mailServer are the settings' sender address and mail server.
    void MakeDefaultMEP(const QString &senderAddress, const QString &mailServer);

    // What the list manager reads of the set.
    ListSelectionOptions listSelection() const;

  private:
    void WriteProfileIniFile(const QString &path) const;
};
