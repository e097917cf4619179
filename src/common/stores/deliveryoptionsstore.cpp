#include "common/stores/deliveryoptionsstore.h"

#include "common/inifilesobject.h"
#include "common/stringfunctions.h"
#include "platform/conversions.h"
#include "platform/vberror.h"

#include <QStringList>

#include <array>
#include <limits>

namespace {

using D = DeliveryOptions;
using F = ProfileFormValues;

// The settings file's order; the columns only the database keeps sit beside
// their neighbours.
const std::array<DeliveryOptionColumn, 43> Columns{{
    {&D::AddressListName, nullptr, "AddressList", {}},
    {&D::MessageName, nullptr, "MessageFile", {}},
    {&D::MailEventName, "ProfileName", "MailEventName", &F::txtPVProfile, true},
    {&D::Description, "ProfileDescription", nullptr, &F::txtMEDescription, true},
    {&D::From, "From", "From", &F::txtFromField},
    {&D::ReplyTo, "ReplyTo", "ReplyTo", &F::txtReplyTo},
    {&D::ErrorsTo, "ErrorsTo", "ErrorsTo", &F::txtErrorsTo},
    {&D::X_URL, "X_URL", "X_URL", &F::txtXURL},
    {&D::bIfNoNameGenericName, nullptr, "IfNoNameGenericName", {}},
    {&D::GenericName, nullptr, "GenericName", {}},
    {&D::bUseSalutation, nullptr, "UseSalutation", {}},
    {&D::Dear, nullptr, "Salutation", {}},
    {&D::bFirstNameOnly, nullptr, "FirstNameOnly", {}},
    {&D::bListAllInGroup, nullptr, "ListAllInGroup", {}},
    {&D::bUseGroupSalutation, nullptr, "UseGroupSalutation", {}},
    {&D::GroupSalutation, nullptr, "GroupSalutation", {}},
    {&D::bInfoMsg, nullptr, "IfInfoMsg", {}},
    {&D::bInfoBeforeAfter, nullptr, "InfoBeforeAfter", {}},
    {&D::bRemoveMsg, nullptr, "IfRemoveMsg", {}},
    {&D::bRemoveBeforeAfter, nullptr, "RemoveBeforeAfter", {}},
    {&D::bSendFiltered, "bSendFiltered", "IfSendFiltered", &F::optSendFiltered},
    {&D::SQLFilterText, "SQLFilter", nullptr, &F::StrSQLQuery},
    {&D::bAndOrFlag, nullptr, "AndOrFlag", {}},
    {&D::bFilterOnSource, nullptr, "IfFilterOnSource", {}},
    {&D::SourceFilterText, nullptr, "SourceFilterText", {}},
    {&D::bFilterOnKey, nullptr, "IfFilterOnKey", {}},
    {&D::KeyFilterText, nullptr, "KeyFilterText", {}},
    {&D::bFilterOnDate, nullptr, "IfFilterOnDate", {}},
    {&D::DateFilter, nullptr, "DateFilter", {}},
    {&D::nBeforeOnAfter, nullptr, "BeforeOnAfterDate", {}},
    {&D::bFlagSends, "bFlagSends", "IfFlagSends", &F::chkSentFlag},
    {&D::SentFlag, "SentFlag", nullptr, &F::txtSentFlag},
    {&D::SentFlagToPut, nullptr, "SentFlagToPut", {}},
    {&D::bSendInBlocks, "bSendInBlocks", "IfSendInBlocks", &F::optBlockSendToN},
    {&D::SendBlockSize, "SendBlockSize", "SendBlockSize", &F::txtBlockSendNumber},
    {&D::bIfNotYetFlagged, "bIfNotYetFlagged", "IfNotYetFlagged", &F::chkWhoAreNotFlagged},
    {&D::SentFlagToCheck, "SentFlagToCheck", "SentFlagToCheck", &F::txtSentFlagToCheck},
    {&D::SmtpServer, "SmtpServer", "SMTPServer", &F::txtSMTPServer},
    {&D::bTimedBlocks, "bTimedBlocks", "IfTimedBlocks", &F::chkSSTimedBlocks},
    {&D::TimedBlockSize, "TimedBlockSize", "TimedBlockSize", &F::txtTimedBlockSize},
    {&D::TimeIncrement, "TimeIncrement", "TimeIncrement", &F::txtTimeIncr},
    {&D::bInsertTimeDelay, "bInsertTimeDelay", nullptr, &F::chkSSInsertDelay},
    {&D::TimeDelay, "TimeDelay", nullptr, &F::txtMsgDelay},
}};

template <typename... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

// A stored value into a field; a value that does not fit leaves the field.
struct ReadInto
{
    D &options;
    const QVariant &value;
    void operator()(QString D::*field) const { options.*field = NullToString(value); }
    void operator()(bool D::*field) const
    {
        if (!value.isNull())
            options.*field = value.toBool();
    }
    void operator()(qint32 D::*field) const { options.*field = NullToLong(value); }
    void operator()(qint16 D::*field) const
    {
        const qint32 number = NullToLong(value);
        if (number >= std::numeric_limits<qint16>::min() && number <= std::numeric_limits<qint16>::max())
            options.*field = qint16(number);
    }
    void operator()(QDate D::*) const {}
};

// A field as the wizard's control shows it: numbers as their text.
QString controlText(const D &options, const DeliveryOptionColumn::Field &field)
{
    return std::visit(Overloaded{[&](QString D::*f) { return options.*f; },
                                 [&](qint32 D::*f) { return QString::number(options.*f); },
                                 [&](qint16 D::*f) { return QString::number(options.*f); },
                                 [&](auto) { return QString(); }},
                      field);
}

// A field as the settings file holds it.
QString settingText(const D &options, const DeliveryOptionColumn::Field &field)
{
    return std::visit(Overloaded{[&](bool D::*f) { return CStr(QVariant(options.*f)); },
                                 [&](QDate D::*f) { return formatShortDate(options.*f); },
                                 [&](auto f) { return controlText(options, f); }},
                      field);
}

// A numeric box's text as a 32-bit number (13 when it holds none).
qint32 boxNumber(const QString &text)
{
    const auto refuse = [] {
        raiseError(VbErr::TypeMismatch, QStringLiteral("A number of the delivery options is not a whole number."));
    };
    if (trimBlanks(text).isEmpty())
        refuse();
    try {
        return CLng(QVariant(text));
    } catch (const VbError &) {
        refuse();
    }
    return 0;
}

// A control's value as stored: an empty text box as Null, since several
// columns refuse the empty text while the loader reads Null back as empty
// text; a numeric box as its number.
QVariant storedValue(const F &values, const DeliveryOptionColumn &c)
{
    return std::visit(Overloaded{[&](bool F::*control) { return QVariant(values.*control); },
                                 [&](QString F::*control) {
                                     const QString &text = values.*control;
                                     const bool number = std::holds_alternative<qint32 D::*>(c.field) ||
                                                         std::holds_alternative<qint16 D::*>(c.field);
                                     if (number)
                                         return QVariant(boxNumber(text));
                                     return text.isEmpty() ? QVariant() : QVariant(text);
                                 },
                                 [](std::monostate) { return QVariant(); }},
                      c.control);
}

// Where the row holds the column (names compare without regard to case); -1
// when it does not.
qsizetype columnIndex(const DbRow &row, const char *column)
{
    for (qsizetype i = 0; i < row.names.size(); ++i) {
        if (row.names.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QString ProfileByName = QStringLiteral(" FROM [Profile] WHERE [ProfileName] = ?");

} // namespace

std::span<const DeliveryOptionColumn> DeliveryOptionColumns()
{
    return Columns;
}

void DeliveryOptionsStore::load(const QString &profileName, DeliveryOptions &options, DeliveryOptionsReader reader)
{
    const DbRow row = db().firstRow(QStringLiteral("SELECT *") + ProfileByName, {profileName});
    for (const DeliveryOptionColumn &c : Columns) {
        if (!c.column || (c.nameOrDescription && reader != DeliveryOptionsReader::MainProgram))
            continue;
        const qsizetype at = columnIndex(row, c.column);
        if (at < 0)
            continue;
        try {
            std::visit(ReadInto{options, row.values.at(at)}, c.field);
        } catch (const VbError &) {
            // A value of the wrong kind leaves the field as it was.
        }
    }
}

void DeliveryOptionsStore::store(const ProfileFormValues &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList stored;
    for (const DeliveryOptionColumn &c : Columns) {
        if (!c.column)
            continue;
        columns << QLatin1Char('[') + QLatin1String(c.column) + QLatin1Char(']');
        marks << QStringLiteral("?");
        stored << storedValue(values, c);
    }
    Transaction transaction(db());
    db().execute(QStringLiteral("DELETE") + ProfileByName, {values.txtPVProfile});
    db().execute(QStringLiteral("INSERT INTO [Profile] (") + columns.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 stored);
    transaction.commit();
}

bool DeliveryOptionsStore::exists(const QString &profileName)
{
    return db().scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [Profile] WHERE [ProfileName] = ? COLLATE NOCASE)"),
                       {profileName})
        .toBool();
}

QStringList DeliveryOptionsStore::names()
{
    QStringList names;
    for (Recordset rows = db().openTable(QStringLiteral("Profile")); !rows.eof(); rows.moveNext())
        names << rows.value(QStringLiteral("ProfileName")).toString();
    return names;
}

QStringList DeliveryOptionsStore::senderAddresses()
{
    QStringList addresses;
    for (Recordset rows = db().openRecordset(QStringLiteral("SELECT [From], [ReplyTo], [ErrorsTo] FROM [Profile]"));
         !rows.eof(); rows.moveNext())
        for (const char *column : {"From", "ReplyTo", "ErrorsTo"})
            if (const QString text = NullToString(rows.value(QLatin1String(column))); !text.trimmed().isEmpty())
                addresses << text;
    return addresses;
}

bool DeliveryOptionsStore::remove(const QString &profileName)
{
    return db().execute(QStringLiteral("DELETE FROM [Profile] WHERE [ProfileName] = ?"), {profileName}) > 0;
}

std::optional<QString> DeliveryOptionsStore::selectionFilter(const QString &profileName)
{
    const DbRow row = db().firstRow(QStringLiteral("SELECT [bSendFiltered], [SQLFilter]") + ProfileByName, {profileName});
    if (row.values.isEmpty())
        return std::nullopt;
    if (NullToLong(row.values.at(0)) == 0)
        return QString();
    return NullToString(row.values.at(1));
}

std::optional<QString> DeliveryOptionsStore::sentFlag(const QString &profileName)
{
    const DbRow row = db().firstRow(QStringLiteral("SELECT [SentFlag]") + ProfileByName, {profileName});
    if (row.values.isEmpty())
        return std::nullopt;
    return row.values.at(0).toString();
}

bool DeliveryOptionsStore::setSentFlags(const QString &profileName, const QString &flag)
{
    return db().execute(QStringLiteral("UPDATE [Profile] SET [SentFlag] = ?, [SentFlagToCheck] = ? WHERE "
                                       "[ProfileName] = ?"),
                        {flag, flag, profileName}) > 0;
}

ProfileFormValues DeliveryOptionsFormValues(const DeliveryOptions &options)
{
    ProfileFormValues values;
    for (const DeliveryOptionColumn &c : Columns) {
        std::visit(Overloaded{[&](bool F::*control) {
                                  if (auto field = std::get_if<bool D::*>(&c.field))
                                      values.*control = options.**field;
                              },
                              [&](QString F::*control) { values.*control = controlText(options, c.field); },
                              [](std::monostate) {}},
                   c.control);
    }
    return values;
}

void WriteDeliveryOptionsFile(const DeliveryOptions &options, const QString &path)
{
    IniFilesObject ini;
    ini.InitializationFileName(path);
    for (const DeliveryOptionColumn &c : Columns) {
        if (c.settingKey)
            ini.WriteKeyName(QStringLiteral("Profile"), QLatin1String(c.settingKey), settingText(options, c.field));
    }
}
