#include "mailings/mailevent.h"

#include "common/inifilesobject.h"
#include "common/programfolders.h"
#include "common/stringfunctions.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "platform/vberror.h"

#include <limits>
#include <optional>

namespace {

QString boolWord(bool value)
{
    return CStr(QVariant(value));
}

// Reads one column of the current row into a field; a column that cannot
// be read leaves the field as it was.
template <typename Assign> void readColumn(const Recordset &rs, const char *column, Assign assign)
{
    try {
        assign(rs.value(QLatin1String(column)));
    } catch (const VbError &) {
    }
}

void readText(const Recordset &rs, const char *column, QString &field)
{
    readColumn(rs, column, [&](const QVariant &v) { field = NullToString(v); });
}

void readFlag(const Recordset &rs, const char *column, bool &field)
{
    readColumn(rs, column, [&](const QVariant &v) {
        if (!v.isNull())
            field = v.toBool();
    });
}

void readLong(const Recordset &rs, const char *column, qint32 &field)
{
    readColumn(rs, column, [&](const QVariant &v) { field = NullToLong(v); });
}

void readShort(const Recordset &rs, const char *column, qint16 &field)
{
    readColumn(rs, column, [&](const QVariant &v) {
        const qint32 value = NullToLong(v);
        if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max())
            field = qint16(value);
    });
}

// A numeric box's text as a 32-bit number, or nothing when it holds none.
std::optional<qint32> boxNumber(const QString &text)
{
    if (trimBlanks(text).isEmpty())
        return std::nullopt;
    try {
        return CLng(QVariant(text));
    } catch (const VbError &) {
        return std::nullopt;
    }
}

// A text box's value as stored: an empty box as Null, since several columns
// refuse the empty text while the loader reads Null back as empty text.
QVariant storedText(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void MailEvent::GetMEPFromDB(const QString &TheProfileName, Loader loader)
{
    try {
        Database db = Database::open(SystemDatabasePath());
        Recordset rs =
            db.openRecordset(QStringLiteral("SELECT * FROM [Profile] WHERE [ProfileName] = ?"), {TheProfileName});
        if (loader == Loader::MainProgram) {
            readText(rs, "ProfileName", MailEventName);
            readText(rs, "ProfileDescription", Description);
        }
        readText(rs, "From", From);
        readText(rs, "ReplyTo", ReplyTo);
        readText(rs, "ErrorsTo", ErrorsTo);
        readText(rs, "X_URL", X_URL);
        readFlag(rs, "bSendFiltered", bSendFiltered);
        readText(rs, "SQLFilter", SQLFilterText);
        readFlag(rs, "bFlagSends", bFlagSends);
        readText(rs, "SentFlag", SentFlag);
        readFlag(rs, "bSendInBlocks", bSendInBlocks);
        readLong(rs, "SendBlockSize", SendBlockSize);
        readFlag(rs, "bIfNotYetFlagged", bIfNotYetFlagged);
        readText(rs, "SentFlagToCheck", SentFlagToCheck);
        readFlag(rs, "bTimedBlocks", bTimedBlocks);
        readLong(rs, "TimedBlockSize", TimedBlockSize);
        readShort(rs, "TimeIncrement", TimeIncrement);
        readFlag(rs, "bInsertTimeDelay", bInsertTimeDelay);
        readLong(rs, "TimeDelay", TimeDelay);
        readText(rs, "SmtpServer", SmtpServer);
    } catch (const VbError &) {
        // The loader reports nothing; the fields keep what they held.
    }
}

ProfileFormValues MailEvent::LoadProfileWizard() const
{
    ProfileFormValues v;
    v.txtPVProfile = MailEventName;
    v.txtMEDescription = Description;
    v.txtFromField = From;
    v.txtReplyTo = ReplyTo;
    v.txtErrorsTo = ErrorsTo;
    v.txtXURL = X_URL;
    v.optSendFiltered = bSendFiltered;
    v.StrSQLQuery = SQLFilterText;
    v.chkSentFlag = bFlagSends;
    v.txtSentFlag = SentFlag;
    v.optBlockSendToN = bSendInBlocks;
    v.txtBlockSendNumber = QString::number(SendBlockSize);
    v.chkWhoAreNotFlagged = bIfNotYetFlagged;
    v.txtSentFlagToCheck = SentFlagToCheck;
    v.chkSSTimedBlocks = bTimedBlocks;
    v.txtTimedBlockSize = QString::number(TimedBlockSize);
    v.txtTimeIncr = QString::number(TimeIncrement);
    v.chkSSInsertDelay = bInsertTimeDelay;
    v.txtMsgDelay = QString::number(TimeDelay);
    v.txtSMTPServer = SmtpServer;
    return v;
}

bool MailEvent::storeMEP(const ProfileFormValues &v, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const std::optional<qint32> blockSize = boxNumber(v.txtBlockSendNumber);
    const std::optional<qint32> timedBlockSize = boxNumber(v.txtTimedBlockSize);
    const std::optional<qint32> timeIncrement = boxNumber(v.txtTimeIncr);
    const std::optional<qint32> timeDelay = boxNumber(v.txtMsgDelay);
    if (!blockSize || !timedBlockSize || !timeIncrement || !timeDelay)
        return fail(QStringLiteral("A number of the delivery options is not a whole number."));
    try {
        Database db = Database::open(SystemDatabasePath());
        Transaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM [Profile] WHERE [ProfileName] = ?"), {v.txtPVProfile});
        db.execute(QStringLiteral("INSERT INTO [Profile] ([ProfileName], [ProfileDescription], [From], [ReplyTo], "
                                  "[ErrorsTo], [X_URL], [bSendFiltered], [SQLFilter], [bFlagSends], [SentFlag], "
                                  "[bSendInBlocks], [SendBlockSize], [bIfNotYetFlagged], [SentFlagToCheck], "
                                  "[bTimedBlocks], [TimedBlockSize], [TimeIncrement], [bInsertTimeDelay], "
                                  "[TimeDelay], [SmtpServer]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?)"),
                   {storedText(v.txtPVProfile),
                    storedText(v.txtMEDescription),
                    storedText(v.txtFromField),
                    storedText(v.txtReplyTo),
                    storedText(v.txtErrorsTo),
                    storedText(v.txtXURL),
                    v.optSendFiltered,
                    storedText(v.StrSQLQuery),
                    v.chkSentFlag,
                    storedText(v.txtSentFlag),
                    v.optBlockSendToN,
                    *blockSize,
                    v.chkWhoAreNotFlagged,
                    storedText(v.txtSentFlagToCheck),
                    v.chkSSTimedBlocks,
                    *timedBlockSize,
                    *timeIncrement,
                    v.chkSSInsertDelay,
                    *timeDelay,
                    storedText(v.txtSMTPServer)});
        transaction.commit();
        return true;
    } catch (const VbError &e) {
        return fail(e.description());
    }
}

void MailEvent::MakeDefaultMEP(const QString &senderAddress, const QString &mailServer)
{
    AddressListName = QStringLiteral("YourList.ISD");
    MessageName = QStringLiteral("YourMsg");
    MailEventName = QStringLiteral("Default Mail Event");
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
    InfoMsgTxt = QStringLiteral("If you'd like further information about our product, service, cause, or event,\r\n"
                                "just check out our website at http://www.yourcompany.example/info");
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
    WriteProfileIniFile(dataFolder(AppNames::MailEventProfiles) + QStringLiteral("Default Mail Event"));
}

void MailEvent::WriteProfileIniFile(const QString &path) const
{
    IniFilesObject ini;
    ini.InitializationFileName(path);
    const auto write = [&](const char *key, const QString &value) {
        ini.WriteKeyName(QStringLiteral("Profile"), QLatin1String(key), value);
    };
    write("AddressList", AddressListName);
    write("MessageFile", MessageName);
    write("MailEventName", MailEventName);
    write("From", From);
    write("ReplyTo", ReplyTo);
    write("ErrorsTo", ErrorsTo);
    write("X_URL", X_URL);
    write("IfNoNameGenericName", boolWord(bIfNoNameGenericName));
    write("GenericName", GenericName);
    write("UseSalutation", boolWord(bUseSalutation));
    write("Salutation", Dear);
    write("FirstNameOnly", boolWord(bFirstNameOnly));
    write("ListAllInGroup", boolWord(bListAllInGroup));
    write("UseGroupSalutation", boolWord(bUseGroupSalutation));
    write("GroupSalutation", GroupSalutation);
    write("IfInfoMsg", boolWord(bInfoMsg));
    write("InfoBeforeAfter", boolWord(bInfoBeforeAfter));
    write("IfRemoveMsg", boolWord(bRemoveMsg));
    write("RemoveBeforeAfter", boolWord(bRemoveBeforeAfter));
    write("IfSendFiltered", boolWord(bSendFiltered));
    write("AndOrFlag", boolWord(bAndOrFlag));
    write("IfFilterOnSource", boolWord(bFilterOnSource));
    write("SourceFilterText", SourceFilterText);
    write("IfFilterOnKey", boolWord(bFilterOnKey));
    write("KeyFilterText", KeyFilterText);
    write("IfFilterOnDate", boolWord(bFilterOnDate));
    write("DateFilter", formatShortDate(DateFilter));
    write("BeforeOnAfterDate", QString::number(nBeforeOnAfter));
    write("IfFlagSends", boolWord(bFlagSends));
    write("SentFlagToPut", SentFlagToPut);
    write("IfSendInBlocks", boolWord(bSendInBlocks));
    write("SendBlockSize", QString::number(SendBlockSize));
    write("IfNotYetFlagged", boolWord(bIfNotYetFlagged));
    write("SentFlagToCheck", SentFlagToCheck);
    write("SMTPServer", SmtpServer);
    write("IfTimedBlocks", boolWord(bTimedBlocks));
    write("TimedBlockSize", QString::number(TimedBlockSize));
    write("TimeIncrement", QString::number(TimeIncrement));
}

ListSelectionOptions MailEvent::listSelection() const
{
    return {bSendInBlocks, bIfNotYetFlagged, SendBlockSize, SentFlagToCheck, SentFlag};
}
