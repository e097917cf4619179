#include "mailbox/reportreading.h"

#include "common/addressfield.h"
#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "mailbox/noticeaddresses.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// "\x{F6}" -> "ö": how an address of type utf-8 writes a character that its
// report cannot carry as it is.
QString withUnicodeEscapesDecoded(const QString &text)
{
    static const QRegularExpression Escape(QStringLiteral("\\\\x\\{([0-9A-Fa-f]{1,6})\\}"));
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = Escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const char32_t c = m.captured(1).toUInt(nullptr, 16);
        out += text.mid(done, m.capturedStart() - done);
        out += c > 0 && c <= 0x10FFFF ? QString::fromUcs4(&c, 1) : m.captured();
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

// "rfc822; peggy@example.com (Peggy Hill)" or "rfc822; Peggy Hill
// <peggy@example.com>" -> "peggy@example.com"; the address type, the name
// and the comment may be missing. An internationalised address
// (type utf-8) is taken like any other.
QString recipientAddress(const QString &value)
{
    const bool typed = value.contains(QLatin1Char(';'));
    QString address = mailboxValueAddress(typed ? value.section(QLatin1Char(';'), 1) : value);
    if (typed && headerToken(value) == QLatin1String("utf-8"))
        address = withUnicodeEscapesDecoded(address);
    return address;
}

// Whether a recipient's field group reports a failure: its Action says so,
// or, flattened without an Action, its Status ("5.1.1") or else its
// Diagnostic-Code ("smtp; 550 ...") is permanent. Nothing for a group that
// tells neither.
std::optional<bool> reportsFailure(const QString &group)
{
    if (const std::optional<QString> action = headerField(group, QStringLiteral("Action")))
        return headerToken(*action) == QLatin1String("failed");
    static const QRegularExpression Status(QStringLiteral("^([245])\\.\\d{1,3}\\.\\d{1,3}(?!\\d)"));
    static const QRegularExpression Diagnostic(QStringLiteral("^[^;]*;[ \\t]*([245])\\d\\d(?!\\d)"));
    const std::pair<const char *, const QRegularExpression *> fields[] = {{"Status", &Status},
                                                                          {"Diagnostic-Code", &Diagnostic}};
    for (const auto &[name, code] : fields) {
        const QRegularExpressionMatch m = code->match(headerField(group, QLatin1String(name)).value_or(QString()));
        if (m.hasMatch())
            return m.captured(1) == QLatin1String("5");
    }
    return std::nullopt;
}

// What a recipient's field group says of its failure: its Status and its
// Diagnostic-Code without the code's type ("5.1.1", "550 5.1.1 User
// unknown"), and the command it answered where the notice's text gives it
// for one of the group's recipients. The other fields name hosts and
// addresses.
RecipientFailure reportedFailure(const QString &group, const QStringList &recipients,
                                 const QSet<QString> &refusedBeforeRecipient)
{
    RecipientFailure failure;
    failure.status = headerField(group, QStringLiteral("Status")).value_or(QString());
    if (const std::optional<QString> diagnostic = headerField(group, QStringLiteral("Diagnostic-Code")))
        failure.answer =
            diagnostic->contains(QLatin1Char(';')) ? diagnostic->section(QLatin1Char(';'), 1) : *diagnostic;
    if (std::any_of(recipients.cbegin(), recipients.cend(),
                    [&](const QString &recipient) { return refusedBeforeRecipient.contains(mailboxKey(recipient)); }))
        failure.stage = SmtpStage::BeforeRecipient;
    return failure;
}

} // namespace

std::optional<QStringList> failedAddresses(const QString &report, const OurAddresses &ours, bool refused,
                                           const QSet<QString> &refusedBeforeRecipient, QList<FailureCause> &causes)
{
    static const QRegularExpression GroupEnd(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    // Each recipient's field names it so: a text without it is not cut.
    if (!report.contains(QLatin1String("recipient"), Qt::CaseInsensitive))
        return std::nullopt;
    std::optional<MailboxList> failed;
    for (const QString &group : report.split(GroupEnd)) {
        const std::optional<QString> finalRecipient = headerField(group, QStringLiteral("Final-Recipient"));
        const std::optional<QString> originalRecipient = headerField(group, QStringLiteral("Original-Recipient"));
        const std::optional<bool> failure = reportsFailure(group);
        if (!failure || !(finalRecipient || originalRecipient))
            continue;
        if (!failed)
            failed.emplace();
        if (!*failure)
            continue;
        QStringList recipients;
        for (const std::optional<QString> &recipient : {originalRecipient, finalRecipient})
            if (const QString address = recipientAddress(recipient.value_or(QString())); IsValidEmailAddress(address))
                recipients << address;
        const FailureCause cause = causeOf(reportedFailure(group, recipients, refusedBeforeRecipient), ours);
        if ((cause == FailureCause::RecipientsOwn) == refused)
            continue;
        if (refused)
            addCause(causes, cause);
        for (const QString &address : std::as_const(recipients))
            failed->add(address);
    }
    if (!failed)
        return std::nullopt;
    return failed->addresses();
}
