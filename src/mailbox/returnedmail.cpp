#include "mailbox/returnedmail.h"

#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "import/mdlparser.h"

#include <QRegularExpression>

namespace {

// Deeper nesting than any report has is not followed.
constexpr int MaxPartDepth = 8;

struct MimePart
{
    QString type; // lower case, "text/plain" when not declared
    QString header;
    QString body;
};

QString contentType(const QString &header)
{
    return headerField(header, QStringLiteral("Content-Type")).value_or(QStringLiteral("text/plain"));
}

// The parts between the boundary lines of a multipart body.
QStringList multipartBodies(const QString &body, const QString &boundary)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    QStringList parts;
    QString current;
    bool inPart = false;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(delimiter)) {
            if (inPart)
                parts << current;
            current.clear();
            inPart = line.mid(delimiter.size()).trimmed() != QLatin1String("--");
            if (!inPart)
                break;
            continue;
        }
        if (inPart)
            current += line + QStringLiteral("\r\n");
    }
    return parts;
}

void collectParts(const QString &entity, int depth, QList<MimePart> &leaves)
{
    const QString header = headerBlock(entity);
    const QString type = contentType(header);
    MimePart part{headerToken(type), header, bodyOf(entity)};
    const QString boundary = headerParameter(type, QStringLiteral("boundary"));
    if (!part.type.startsWith(QLatin1String("multipart/")) || boundary.isEmpty() || depth >= MaxPartDepth) {
        leaves << part;
        return;
    }
    for (const QString &inner : multipartBodies(part.body, boundary))
        collectParts(inner, depth + 1, leaves);
}

QString decodedBody(const MimePart &part)
{
    const QString encoding =
        headerToken(headerField(part.header, QStringLiteral("Content-Transfer-Encoding")).value_or(QString()));
    if (encoding != QLatin1String("base64"))
        return part.body;
    return QString::fromUtf8(QByteArray::fromBase64(part.body.toLatin1()));
}

// "rfc822; peggy@example.com" -> "peggy@example.com"; the address type may
// be missing.
QString recipientAddress(const QString &value)
{
    QString address = (value.contains(QLatin1Char(';')) ? value.section(QLatin1Char(';'), 1) : value).trimmed();
    if (address.startsWith(QLatin1Char('<')) && address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    return address;
}

// The failed recipients of a report's per-recipient field groups.
QStringList failedAddresses(const QString &report)
{
    static const QRegularExpression GroupEnd(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    QStringList failed;
    for (const QString &group : report.split(GroupEnd)) {
        const std::optional<QString> action = headerField(group, QStringLiteral("Action"));
        if (!action || headerToken(*action) != QLatin1String("failed"))
            continue;
        std::optional<QString> recipient = headerField(group, QStringLiteral("Final-Recipient"));
        if (!recipient || recipientAddress(*recipient).isEmpty())
            recipient = headerField(group, QStringLiteral("Original-Recipient"));
        const QString address = recipient ? recipientAddress(*recipient) : QString();
        if (IsValidEmailAddress(address) && !failed.contains(address, Qt::CaseInsensitive))
            failed << address;
    }
    return failed;
}

// The header of the message the report returns, when it is quoted.
QString quotedOriginalHeader(const QList<MimePart> &parts)
{
    for (const MimePart &part : parts) {
        if (part.type == QLatin1String("message/rfc822") || part.type == QLatin1String("message/global"))
            return headerBlock(part.body);
        if (part.type == QLatin1String("text/rfc822-headers"))
            return part.body;
    }
    return {};
}

FoundAddress withNames(const QString &address, const QString &quotedHeader)
{
    for (const char *field : {"To", "Cc"}) {
        const std::optional<QString> value = headerField(quotedHeader, QLatin1String(field));
        for (const FoundAddress &found : addressesIn(value.value_or(QString())))
            if (found.address.compare(address, Qt::CaseInsensitive) == 0)
                return {address, found.firstName, found.lastName};
    }
    const QList<FoundAddress> alone = addressesIn(address);
    return alone.isEmpty() ? FoundAddress{address, {}, {}} : FoundAddress{address, alone[0].firstName, alone[0].lastName};
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QList<FoundAddress> addressesIn(const QString &value)
{
    const QString text = decodeEncodedWords(value);
    QList<FoundAddress> found;
    qint32 position = 1;
    while (position != 0) {
        FoundAddress next;
        next.address = FindNextEmailAddress(text, position, next.firstName, next.lastName);
        if (!next.address.isEmpty())
            found << next;
    }
    return found;
}

bool declaresDeliveryReport(const QString &header)
{
    const QString type = contentType(headerBlock(header));
    return headerToken(type) == QLatin1String("multipart/report") &&
           headerParameter(type, QStringLiteral("report-type")).compare(QLatin1String("delivery-status"),
                                                                       Qt::CaseInsensitive) == 0;
}

bool isReplyOrAutomatic(const QString &header)
{
    const QString head = headerBlock(header);
    const std::optional<QString> submitted = headerField(head, QStringLiteral("Auto-Submitted"));
    if (submitted && headerToken(*submitted) != QLatin1String("no"))
        return true;
    if (headerField(head, QStringLiteral("X-Autoreply")) || headerField(head, QStringLiteral("X-Autorespond")))
        return true;
    const std::optional<QString> precedence = headerField(head, QStringLiteral("Precedence"));
    if (precedence && headerToken(*precedence) == QLatin1String("auto_reply"))
        return true;
    const QString subject = decodeEncodedWords(headerField(head, QStringLiteral("Subject")).value_or(QString()));
    return startsWithAny(subject.trimmed(),
                         {"Re:", "AW:", "SV:", "Antw:", "Automatic reply", "Auto:", "Out of Office"});
}

std::optional<QList<FoundAddress>> failedRecipients(const QString &message)
{
    QList<MimePart> parts;
    collectParts(message, 0, parts);
    std::optional<QList<FoundAddress>> failed;
    const QString quoted = quotedOriginalHeader(parts);
    for (const MimePart &part : parts) {
        if (part.type != QLatin1String("message/delivery-status") &&
            part.type != QLatin1String("message/global-delivery-status"))
            continue;
        if (!failed)
            failed.emplace();
        for (const QString &address : failedAddresses(decodedBody(part)))
            failed->append(withNames(address, quoted));
    }
    return failed;
}
