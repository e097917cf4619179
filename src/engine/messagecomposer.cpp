#include "engine/messagecomposer.h"

#include "engine/enginehost.h"
#include "engine/headerblock.h"
#include "engine/headertext.h"
#include "engine/imagediscovery.h"
#include "engine/mimeassembly.h"
#include "engine/wordwrap.h"

#include "common/generalprocedures.h"
#include "common/stringfunctions.h"
#include "platform/textcodec.h"

#include <optional>


namespace {

QString textOf(const FieldRecord &row, const char *column)
{
    return NullToString(row.value(QLatin1String(column)));
}

int numberOf(const FieldRecord &row, const char *column)
{
    return NullToLong(row.value(QLatin1String(column)));
}

// The sender, reply or error address of a mailing as headers and the
// envelope carry it (brackets off, the domain in ASCII form); none when it
// fails the address check or its local part is not ASCII. A blank reply or
// error address is not checked.
std::optional<QString> headerAddress(const QString &address, bool blankAllowed)
{
    const QString mailbox = mailboxAddress(address);
    if (blankAllowed && mailbox.isEmpty())
        return QString();
    const QString ascii = IsValidEmailAddress(mailbox) ? asciiDomainAddress(mailbox) : QString();
    if (ascii.isEmpty() || !isAscii(ascii))
        return std::nullopt;
    return ascii;
}

QStringList withoutEmptyEntries(const QStringList &list)
{
    QStringList kept;
    for (const QString &entry : list) {
        if (!entry.isEmpty())
            kept.append(entry);
    }
    return kept;
}

// Found by its first character: Qt's search for one character is
// vectorised, while a search for the whole marker walks the message
// character by character, and a message holds few asterisks.
bool holdsEndMarker(QStringView text)
{
    constexpr QStringView marker = u"*EOF*";
    for (qsizetype at = text.indexOf(marker.front()); at >= 0; at = text.indexOf(marker.front(), at + 1)) {
        if (text.sliced(at).startsWith(marker))
            return true;
    }
    return false;
}

MergeSegments cutAtMergeFields(const QString &text, const QStringList &listColumns, QStringList &invalid)
{
    QStringList found;
    MergeSegments segments = BuildMessageArray(text, listColumns, MergeMarkers(), found);
    MarkHeaderSegments(segments);
    invalid += withoutEmptyEntries(found);
    return segments;
}

} // namespace

MessageContent messageContentFromRow(const FieldRecord &message)
{
    MessageContent c;
    c.subject = textOf(message, "Subject");
    c.fromName = textOf(message, "From");
    c.plainText = textOf(message, "MessageText");
    c.html = textOf(message, "HTMLText");
    c.attachments = textOf(message, "Attachments").trimmed();
    c.sendType = numberOf(message, "SendType");
    c.addressType = numberOf(message, "AddressType");
    c.greetingType = numberOf(message, "GreetingType");
    c.greeting = InitGreetingManager(message);
    return c;
}

MessageComposer::Start MessageComposer::refuse(EngineNotice::Kind refusal) const
{
    if (m_notices)
        m_notices({refusal});
    return Start::AddressRefused;
}

MessageComposer::Start MessageComposer::prepare(const MailingAddresses &addresses, const MessageContent &content,
                                                const QStringList &listColumns, const SendSettings &settings,
                                                const QDateTime &startTime)
{
    m_settings = settings;
    m_content = content;
    m_textOnlyDomains =
        settings.DomainsToCheck.isEmpty() ? QStringList() : settings.DomainsToCheck.split(QLatin1Char(';'));
    m_startDateText = StartDateText(startTime);

    const std::optional<QString> from = headerAddress(addresses.FromAddress, false);
    if (!from)
        return refuse(EngineNotice::FromAddressRefused);
    m_senderAddress = *from;
    m_messageIds = MessageIds(MessageIdDomain(m_senderAddress));
    // The sender's display name is typed text and may hold line breaks.
    m_headerBlock =
        BuildHeaderBlock(engineHost().xMailerLine, m_senderAddress, content.fromName, DateStampText(startTime));
    const std::optional<QString> replyTo = headerAddress(addresses.ReplyTo, true);
    if (!replyTo)
        return refuse(EngineNotice::ReplyToAddressRefused);
    const std::optional<QString> errorsTo = headerAddress(addresses.ErrorsTo, true);
    if (!errorsTo)
        return refuse(EngineNotice::ErrorsToAddressRefused);
    const QString subjectBlock = BuildSubjectBlock(content.subject, *replyTo, *errorsTo, addresses.XURL);

    const QString plainText = normalizeCrLf(content.plainText);
    QString html = normalizeCrLf(content.html);
    m_content.greeting.htmlGreeting = normalizeCrLf(content.greeting.htmlGreeting);

    ImageList images = AssignContentIDs(GetImageFiles(html), m_senderAddress + QStringLiteral("6497657"));
    // Each picture and attachment is encoded once; the full and the text-only
    // message share the encoded attachments.
    const EncodedParts imageParts = EncodeImages(images, MimeBoundary::Related);
    Path2CID(html, images);
    const EncodedParts attachmentParts = EncodeAttachments(content.attachments, MimeBoundary::Mixed);

    m_mail = BuildMimeMessage(content.sendType, plainText, html, imageParts, attachmentParts);
    m_mail.text.prepend(subjectBlock);
    m_textOnly = BuildMimeMessage(SendType::PlainText, plainText, QString(), {}, attachmentParts);
    m_textOnly.text.prepend(subjectBlock);

    m_invalidFields.clear();
    m_bodySegments = cutAtMergeFields(m_mail.text, listColumns, m_invalidFields);
    if (content.sendType != SendType::PlainText && !html.isEmpty()) {
        // The HTML part is the last place its text stands: only the encoded
        // images and attachments of the tail come after it.
        const qsizetype htmlAt = m_mail.text.lastIndexOf(html);
        MarkHtmlSegments(m_bodySegments, htmlAt, htmlAt + html.size());
    }
    QStringList textOnlyInvalid;
    m_textOnlySegments = cutAtMergeFields(m_textOnly.text, listColumns, textOnlyInvalid);
    m_headerSegments = cutAtMergeFields(m_headerBlock, listColumns, m_invalidFields);

    m_personalized = HasMergeFields(m_headerSegments) || HasMergeFields(m_bodySegments) || content.addressType == 1 ||
                     content.greetingType == 1;
    // A group message goes out as it is now; wrapping it again per message
    // would add a blank line after every full line.
    if (!m_personalized && settings.WordWrapSize > 0)
        WrapTextPart(m_mail.text, content.sendType, settings.WordWrapSize, false);
    return Start::Ready;
}

MimeMessage MessageComposer::personalizedMessage(const FieldRecord &recipient, const QString &toName)
{
    const QString greeting = BuildGreetingText(recipient, m_content.greeting, true);
    const QString address = mailboxAddress(GetFieldText(recipient, QStringLiteral("EAddress")));
    const QString ascii = asciiDomainAddress(address);
    QString text = HasMergeFields(m_headerSegments) ? MergeMessage(m_headerSegments, recipient) : m_headerBlock;
    text += PersonalToLine(toName, ascii.isEmpty() ? address : ascii) + m_messageIds.nextLine();

    const bool textOnly =
        m_settings.CheckIfDomainWantsTextOnly && m_content.sendType != SendType::PlainText &&
        CheckDomain(m_settings.ServerWantsBracket ? QLatin1Char('<') + address + QLatin1Char('>') : address);
    const MergeSegments &body = textOnly ? m_textOnlySegments : m_bodySegments;
    const MimeMessage &built = textOnly ? m_textOnly : m_mail;
    text += HasMergeFields(body) ? MergeMessage(body, recipient) : built.text;

    const int type = m_content.sendType;
    if (type == SendType::PlainText || type == SendType::Both)
        InsertTextGreeting(text, greeting, false);
    if (type == SendType::Html || type == SendType::Both)
        InsertAfterBodyTag(text, ParseHTMLGreeting(m_content.greeting, greeting));
    if (m_settings.WordWrapSize > 0)
        WrapTextPart(text, type, m_settings.WordWrapSize, false);
    return finish(text, built.tail);
}

MimeMessage MessageComposer::groupMessage(const QString &toName)
{
    return finish(m_headerBlock + GroupToLine(toName) + m_messageIds.nextLine() + m_mail.text, m_mail.tail);
}

MimeMessage MessageComposer::finish(QString text, const QList<QByteArray> &tail) const
{
    // The tail is base64 and delimiters: it holds no marker and no character
    // to encode.
    if (m_errorLog && holdsEndMarker(text))
        m_errorLog->logEngineError(QStringLiteral("GetMsgBody in SMTPSocket -- *EOF* in message being sent out"), 0,
                                   QString());
    return {encodeForTransport(text), tail};
}

bool MessageComposer::CheckDomain(const QString &address) const
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    QString domain = at < 0 ? address : address.mid(at + 1);
    if (m_settings.ServerWantsBracket)
        domain.chop(1);
    return std::any_of(m_textOnlyDomains.cbegin(), m_textOnlyDomains.cend(),
                       [&](const QString &entry) { return entry.compare(domain, Qt::CaseInsensitive) == 0; });
}
