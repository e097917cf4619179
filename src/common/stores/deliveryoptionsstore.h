#pragma once

#include "common/stores/systemstore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <variant>

// The name of the default set of delivery options.
inline constexpr auto DefaultProfileName = "Default Delivery Options";
// The delivery options file the main program writes at its first start (in
// folder MailEventProfiles) and names in setting MailEventProfile.
inline constexpr auto DefaultMailEventName = "Default Mail Event";

// One set of delivery options (a mail event profile): the fields a row of
// table Profile holds, and those its settings-file copy adds.
struct DeliveryOptions
{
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
};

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

    bool operator==(const ProfileFormValues &) const = default;
};

// One field of the delivery options and where it goes: its column of table
// Profile, its key in the settings-file copy, its control in the wizard.
// Reading, the wizard's values, storing and the settings file are all
// driven from the one table of these (DeliveryOptionColumns).
struct DeliveryOptionColumn
{
    using Field = std::variant<QString DeliveryOptions::*, bool DeliveryOptions::*, qint32 DeliveryOptions::*,
                               qint16 DeliveryOptions::*, QDate DeliveryOptions::*>;
    using Control = std::variant<std::monostate, QString ProfileFormValues::*, bool ProfileFormValues::*>;

    Field field;
    const char *column = nullptr;     // none: kept only in the settings file
    const char *settingKey = nullptr; // none: not written to the settings file
    Control control;                  // none: the wizard does not show it
    bool nameOrDescription = false;   // read only by the main program
};

// The fields in the settings file's order.
std::span<const DeliveryOptionColumn> DeliveryOptionColumns();

// Who loads a set: the main program loads its name and description too.
enum class DeliveryOptionsReader { MainProgram, UnattendedSender };

// The sets of delivery options: the rows of table Profile.
class DeliveryOptionsStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // Loads the row of that name into options. A field whose column cannot
    // be read (no such row, a Null yes/no column, a TimeIncrement beyond 16
    // bits) keeps its value.
    void load(const QString &profileName, DeliveryOptions &options, DeliveryOptionsReader reader);

    // Replaces the set named in the values, in one transaction. A numeric box
    // that holds no whole number raises 13 (type mismatch) before anything is
    // written; a failing write leaves the old set as it was.
    void store(const ProfileFormValues &values);

    // Whether a set of that name exists (without regard to case).
    bool exists(const QString &profileName);
    // The names of the sets, in stored order.
    QStringList names();
    // The From, Reply-To and Errors-To texts of every set that has them: the
    // addresses the program sends as.
    QStringList senderAddresses();
    // Deletes the set; false when there was none.
    bool remove(const QString &profileName);

    // The selection criterion of the set when it sends filtered, otherwise
    // the empty text; nothing when the set does not exist.
    std::optional<QString> selectionFilter(const QString &profileName);

    // The sent mark of the set; nothing when the set does not exist.
    std::optional<QString> sentFlag(const QString &profileName);
    // Sets both the mark written and the mark checked; false when no such set.
    bool setSentFlags(const QString &profileName, const QString &flag);
};

// The wizard's values for a set.
ProfileFormValues DeliveryOptionsFormValues(const DeliveryOptions &options);

// Writes the settings-file copy of a set (section "Profile") to path.
void WriteDeliveryOptionsFile(const DeliveryOptions &options, const QString &path);
