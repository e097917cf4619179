#include "mailbox/returnedmail.h"

#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "import/addressscan.h"
#include "import/mdlparser.h"
#include "platform/textcodec.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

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

// The report type a multipart/report declares; nothing for other mail.
std::optional<QString> declaredReportType(const QString &header)
{
    const QString type = contentType(headerBlock(header));
    if (headerToken(type) != QLatin1String("multipart/report"))
        return std::nullopt;
    return headerParameter(type, QStringLiteral("report-type")).toLower();
}

bool isMessagePart(const MimePart &part)
{
    return part.type == QLatin1String("message/rfc822") || part.type == QLatin1String("message/global");
}

// The mailbox keys of the addresses of a header's To field.
QSet<QString> toKeys(const QString &header)
{
    QSet<QString> keys;
    for (const FoundAddress &found : addressesIn(headerField(header, QStringLiteral("To")).value_or(QString())))
        keys.insert(mailboxKey(found.address));
    return keys;
}

// The delivery report an attached message is or carries: the message itself
// when it declares one, else the report that one of its parts is or carries
// (a report forwarded as an attachment, once or more). Nothing for any other
// message, such as the copy of the returned mail.
std::optional<QString> attachedReport(const QString &message, int depth)
{
    const QString header = headerBlock(message);
    if (declaresDeliveryReport(header))
        return message;
    if (depth >= MaxPartDepth)
        return std::nullopt;
    const QString type = contentType(header);
    const QString token = headerToken(type);
    if (token == QLatin1String("message/rfc822") || token == QLatin1String("message/global"))
        return attachedReport(bodyOf(message), depth + 1);
    const QString boundary = headerParameter(type, QStringLiteral("boundary"));
    if (!token.startsWith(QLatin1String("multipart/")) || boundary.isEmpty())
        return std::nullopt;
    for (const QString &inner : multipartBodies(bodyOf(message), boundary))
        if (std::optional<QString> report = attachedReport(inner, depth + 1))
            return report;
    return std::nullopt;
}

// The leaf parts of an entity. A delivery report returned or forwarded as
// an attached message (a bounce of a bounce, a forwarded bounce) is read as
// the report it is, and the address it was sent to, where the mail system
// returns our mail, joins `own`; any other attached message stays one leaf,
// the copy of the returned mail.
void collectParts(const QString &entity, int depth, QList<MimePart> &leaves, QSet<QString> &own)
{
    const QString header = headerBlock(entity);
    const QString type = contentType(header);
    MimePart part{headerToken(type), header, bodyOf(entity)};
    if (depth >= MaxPartDepth) {
        leaves << part;
        return;
    }
    if (isMessagePart(part)) {
        if (const std::optional<QString> report = attachedReport(part.body, depth + 1)) {
            own.unite(toKeys(headerBlock(*report)));
            collectParts(*report, depth + 1, leaves, own);
            return;
        }
    }
    const QString boundary = headerParameter(type, QStringLiteral("boundary"));
    if (!part.type.startsWith(QLatin1String("multipart/")) || boundary.isEmpty()) {
        leaves << part;
        return;
    }
    for (const QString &inner : multipartBodies(part.body, boundary))
        collectParts(inner, depth + 1, leaves, own);
}

// The part's text with its transfer encoding undone. The bytes of a
// base64 or quoted-printable part are read in the part's character set, or
// as the rest of the mail is read when that is missing or unknown.
QString decodedBody(const MimePart &part)
{
    const QString encoding =
        headerToken(headerField(part.header, QStringLiteral("Content-Transfer-Encoding")).value_or(QString()));
    QByteArray bytes;
    if (encoding == QLatin1String("base64"))
        bytes = QByteArray::fromBase64(part.body.toLatin1());
    else if (encoding == QLatin1String("quoted-printable"))
        bytes = quotedPrintableDecoded(part.body.toLatin1());
    else
        return part.body;
    const QString charset = headerParameter(contentType(part.header), QStringLiteral("charset"));
    QStringDecoder declared(charset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (charset.isEmpty() || !declared.isValid())
        return decodeUtf8OrWindows1252(bytes);
    return declared.decode(bytes);
}

// The address of a mailbox value ("Ann Bell <ann@x.test>", "<ann@x.test>",
// "MAILER-DAEMON (Mail Delivery System)"): the one between angle brackets,
// else the value without its comments.
QString mailboxValueAddress(const QString &value)
{
    const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = value.indexOf(QLatin1Char('>'), open + 1);
    if (open >= 0 && close > open)
        return value.mid(open + 1, close - open - 1).trimmed();
    static const QRegularExpression Comment(QStringLiteral("\\([^()]*\\)"));
    return QString(value).remove(Comment).trimmed();
}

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

bool containsMailbox(const QStringList &addresses, const QString &address)
{
    const QString key = mailboxKey(address);
    return std::any_of(addresses.cbegin(), addresses.cend(),
                       [&key](const QString &held) { return mailboxKey(held) == key; });
}

// Adds the address unless the list already holds that mailbox.
void addMailbox(QStringList &addresses, const QString &address)
{
    if (!containsMailbox(addresses, address))
        addresses << address;
}

// The failed recipients of a report's per-recipient field groups; nothing
// when the text holds no such group. A recipient's Original-Recipient is the
// address as the sender gave it, so it is the one on the sender's list; its
// Final-Recipient (a forward target, a list member) is given too.
std::optional<QStringList> failedAddresses(const QString &report)
{
    static const QRegularExpression GroupEnd(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    std::optional<QStringList> failed;
    for (const QString &group : report.split(GroupEnd)) {
        const std::optional<QString> action = headerField(group, QStringLiteral("Action"));
        const std::optional<QString> finalRecipient = headerField(group, QStringLiteral("Final-Recipient"));
        const std::optional<QString> originalRecipient = headerField(group, QStringLiteral("Original-Recipient"));
        if (!action || !(finalRecipient || originalRecipient))
            continue;
        if (!failed)
            failed.emplace();
        if (headerToken(*action) != QLatin1String("failed"))
            continue;
        for (const std::optional<QString> &recipient : {originalRecipient, finalRecipient})
            if (const QString address = recipientAddress(recipient.value_or(QString())); IsValidEmailAddress(address))
                addMailbox(*failed, address);
    }
    return failed;
}

// The header of the message the report returns, when it is quoted.
QString quotedOriginalHeader(const QList<MimePart> &parts)
{
    for (const MimePart &part : parts) {
        if (isMessagePart(part))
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
            if (mailboxKey(found.address) == mailboxKey(address))
                return {address, found.firstName, found.lastName};
    }
    const QList<FoundAddress> alone = addressesIn(address);
    return alone.isEmpty() ? FoundAddress{address, {}, {}}
                           : FoundAddress{address, alone[0].firstName, alone[0].lastName};
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString subjectOf(const QString &head)
{
    return decodeEncodedWords(headerField(head, QStringLiteral("Subject")).value_or(QString())).trimmed();
}

bool isDeliveryStatusPart(const MimePart &part)
{
    return part.type == QLatin1String("message/delivery-status") ||
           part.type == QLatin1String("message/global-delivery-status");
}

// What follows a reply code written after words: more words or an enhanced
// status code ("550 5.1.1 unknown", "550-Mailbox", "550 - 5.1.1"), or the
// line's end; never another number, as in a telephone number ("555 0100",
// "550-0199").
const QString CodeAfterWordsEnds = QStringLiteral("(?=[ \\t]*\\r?$|[ \\t]+[^\\s\\d.,]|[^\\s\\d.,-]|"
                                                  "[ \\t]+\\d\\.\\d{1,3}\\.\\d{1,3}(?!\\d)|-(?:\\d\\.\\d|\\p{L}))");

// A reply code where a reply stands: at a line's start (a transcript's
// reply line, also after the ":" that follows an address), after a
// transcript's "<<<" or "<--", after "host mx.x.test[192.0.2.1]:" and its
// like, "after <an SMTP command>:", "smtp;", in a Status or
// Diagnostic-Code field, or in the form "#550" or "#5.1.1"; or after the
// colon or quote that ends a phrase in any language ("said: 550", "Errore
// permanente: 550", "a dit : 550", "ha restituito '550"), there followed by
// words or an enhanced code, never by another number ("Tel: 555 0100"), and
// never on a line that quotes a subject ("Subject: Sale: 500 offers", "The
// subject of the message is: ..."). A number anywhere else (a price, running
// text) is none. Success (2xx) is read too: it settles a transcript's entry.
const QRegularExpression &replyCodePattern()
{
    static const QRegularExpression Reply(
        QStringLiteral("(?:^[ \\t]*>?[ \\t]*:?|<<<|<--|"
                       "\\bhost[ \\t]+[a-z0-9-]+(?:\\.[a-z0-9-]+)*[ \\t]*(?:\\[[^\\]\\n]{1,64}\\])?"
                       "(?:[ \\t]+said|[ \\t]+refused to talk to me)?[ \\t]*:|"
                       "\\bafter (?:RCPT TO|MAIL FROM|DATA|end of data|[EH][EH]LO|initial connection)"
                       "(?::[ \\t]*<[^>\\n]{0,255}>)?[ \\t]*:|smtp;|"
                       "^[ \\t]*(?:Status|Diagnostic-Code)[ \\t]*:[^\\n;]{0,64};?|#)"
                       "[ \\t]*([245])(?:\\d\\d|\\.\\d{1,3}\\.\\d{1,3})(?=[\\s:;,)'>-]|$)|"
                       "^(?![^:\\n]*(?:subject|betreff|objet|oggetto|asunto|assunto|onderwerp|temat|"
                       "\\x{0422}\\x{0435}\\x{043C}\\x{0430}|\\x{4EF6}\\x{540D}|\\x{4E3B}\\x{9898})[^:\\n]*:)"
                       "[^\\n]*?\\p{L}[ \\t]*[:\\x{FF1A}'\\x{2018}\\x{2019}\\x{201C}\\x{201E}\\x{AB}\\x{300C}\"]"
                       "[ \\t]*([245])\\d\\d") +
            CodeAfterWordsEnds,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return Reply;
}

// The class (2, 4 or 5) of a reply code that replyCodePattern matched.
QChar replyClass(const QRegularExpressionMatch &m)
{
    return m.captured(m.lastCapturedIndex()).at(0);
}

// The class (2, 4 or 5) of the first reply code in a text.
std::optional<QChar> answerClass(const QString &text)
{
    const QRegularExpressionMatch m = replyCodePattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return replyClass(m);
}

// Whether a text gives a reply code of this class (4 or 5) anywhere.
bool givesAnswerOfClass(const QString &text, QLatin1Char replyClassWanted)
{
    for (QRegularExpressionMatchIterator it = replyCodePattern().globalMatch(text); it.hasNext();)
        if (replyClass(it.next()) == replyClassWanted)
            return true;
    return false;
}

// Whether a notice says its mail system gave up on the mail after retrying
// ("Message could not be delivered for 5 days", qmail's "I'm not going to
// try again; this message has been in the queue too long.", Exchange 2003's
// "Could not deliver the message in the time limit specified"): its last
// temporary answer then ends in failure.
bool statesGivingUp(const QString &notice)
{
    static const QRegularExpression GaveUp(
        QStringLiteral("not going to try again|in the queue too long|could not be delivered for \\d+ days|"
                       "retry timeout exceeded|could not deliver the message in the time limit"),
        QRegularExpression::CaseInsensitiveOption);
    return GaveUp.match(notice).hasMatch();
}

// Whether a notice only reports a delay: the mail system goes on trying
// (Exim's "has not yet been delivered", Postfix's "Delayed Mail (still
// being retried)", Sendmail's "Will keep trying").
bool isDelayNotice(const QString &subject, const QString &notice)
{
    static const QRegularExpression Delay(
        QStringLiteral("has not yet been delivered|still being retried|delivery attempts will continue|"
                       "will keep trying|still undelivered"),
        QRegularExpression::CaseInsensitiveOption);
    return Delay.match(subject).hasMatch() || Delay.match(notice).hasMatch();
}

// A line that introduces the recipients that failed for good ("Delivery to
// the following recipient failed permanently:", "This is a permanent error.
// The following address(es) failed:"): those listed under it need no code.
bool introducesPermanentFailures(const QString &line)
{
    static const QRegularExpression Intro(QStringLiteral("permanent.*:$|failed permanently.*:$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return Intro.match(line.trimmed()).hasMatch();
}

// What a delivery transcript says of the addresses it lists: those that
// failed, and those it gives no answer for.
struct TranscriptReading
{
    QStringList failed;
    QStringList unsettled;
};

// The addresses a delivery transcript gives as failed. An entry is a line
// that begins with an address ("<ann@x.test>: host mx said: 550 ...", "
// ann@x.test", "<ann@x.test>", Exchange's "ann@x.test on <date>", "ann@x.test
// <words> 550 ...", also with a quoted local part) or that holds an SMTP
// session's "RCPT TO:<ann@x.test>", with the lines after it up to a blank
// line or the next entry; its answer is the first reply code in them. Those
// answered 5xx failed, as do the entries of a list under a statement of
// permanent failure (up to the next text between entries), and those
// answered 4xx when the notice says its mail system gave up. Nothing when
// no entry holds an answer.
std::optional<TranscriptReading> transcriptFailures(const QString &text)
{
    static const QRegularExpression Entry(
        QStringLiteral("^[ \\t]*<?((?:\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s<>\"]+)@[^\\s<>:]+)>?"
                       "(?:[ \\t]*:.*| on .*|[ \\t]+[^\\d@<>\\n]+[ \\t]([245])\\d\\d") +
        CodeAfterWordsEnds + QStringLiteral(".*)?$"));
    static const QRegularExpression Command(QStringLiteral("RCPT TO:[ \\t]*<([^<>]+)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool gaveUp = statesGivingUp(text);
    std::optional<TranscriptReading> reading;
    QStringList named;
    QStringList answered;
    const auto settle = [&](const QString &address, QChar replyClass) {
        if (!reading)
            reading.emplace();
        const bool failed = replyClass == QLatin1Char('5') || (replyClass == QLatin1Char('4') && gaveUp);
        addMailbox(failed ? reading->failed : answered, address);
    };
    QString address; // the entry whose answer is still to come
    bool inEntry = false;
    bool permanentList = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QRegularExpressionMatch entry = Entry.match(line);
        if (!entry.hasMatch())
            entry = Command.match(line);
        if (entry.hasMatch()) {
            inEntry = true;
            address = IsValidEmailAddress(entry.captured(1)) ? entry.captured(1) : QString();
            if (!address.isEmpty())
                addMailbox(named, address);
            if (permanentList && !address.isEmpty()) {
                settle(address, QLatin1Char('5'));
                address.clear();
            }
        } else if (line.trimmed().isEmpty()) {
            address.clear();
            inEntry = false;
        } else if (!inEntry) {
            permanentList = introducesPermanentFailures(line);
        }
        if (address.isEmpty())
            continue;
        // The code after an entry's address and words is its answer too.
        const QString codeAfterWords = entry.captured(2);
        const std::optional<QChar> answer = !codeAfterWords.isEmpty()
                                                ? std::optional<QChar>(codeAfterWords.at(0))
                                                : answerClass(entry.hasMatch() ? line.mid(entry.capturedEnd(1)) : line);
        if (!answer)
            continue;
        settle(address, *answer);
        address.clear();
    }
    if (reading)
        for (const QString &held : std::as_const(named))
            if (!containsMailbox(reading->failed, held) && !containsMailbox(answered, held))
                reading->unsettled << held;
    return reading;
}

bool isText(const MimePart &part)
{
    return part.type == QLatin1String("text/plain");
}

// A notice sent as HTML alone is read as the text its HTML parts show
// (tags dropped, entities decoded), as a text part is read.
void readHtmlAsText(QList<MimePart> &parts)
{
    if (std::any_of(parts.cbegin(), parts.cend(), isText))
        return;
    for (MimePart &part : parts)
        if (part.type == QLatin1String("text/html"))
            part = MimePart{QStringLiteral("text/plain"), QString(), htmlText(decodedBody(part))};
}

// What `reads` finds in the parts `picks` picks, all together; nothing when
// it finds nothing in any of them.
template <typename Picks, typename Reads>
std::optional<QStringList> gathered(const QList<MimePart> &parts, Picks picks, Reads reads)
{
    std::optional<QStringList> all;
    for (const MimePart &part : parts)
        if (picks(part))
            if (const std::optional<QStringList> found = reads(decodedBody(part)))
                all = all.value_or(QStringList()) + *found;
    return all;
}

// The notice's own words in a text: the lines before the copy of the
// returned message begins, at a line that starts a mail header or at a
// dashed line that announces the copy ("------ This is a copy of the
// message, including all the headers. ------", "--- Below this line is a
// copy of the message."). A transcript's own dashed heading is no copy.
QString ownText(const QString &text)
{
    static const QRegularExpression CopyStart(
        QStringLiteral("^(?:(?:Return-Path|Received|From|To|Cc|Subject|Date|Message-ID|MIME-Version|Reply-To|Sender)"
                       "[ \\t]*:|[ \\t]*-{2,}.*(?:copy|original|returned message|received message|message follows|"
                       "headers))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = CopyStart.match(text);
    return m.hasMatch() ? text.left(m.capturedStart()) : text;
}

// The own words of all the notice's text parts.
QString noticeText(const QList<MimePart> &parts)
{
    QString text;
    for (const MimePart &part : parts)
        if (isText(part))
            text += ownText(decodedBody(part)) + QLatin1Char('\n');
    return text;
}

// Whether a notice says its mail failed for good: it gives a permanent
// (5xx) reply code; else, when it speaks of no delay (a 4xx reply code,
// "delayed", "will be retried"), its subject or text says the mail failed.
bool statesPermanentFailure(const QString &subject, const QString &notice)
{
    static const QRegularExpression Delay(QStringLiteral("delay|retr(?:y|ied)|could not send message for past"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Failure(
        QStringLiteral("fail|undeliver|not (?:be )?delivered|unknown|rejected|returned|no such|does not exist"),
        QRegularExpression::CaseInsensitiveOption);
    if (givesAnswerOfClass(notice, QLatin1Char('5')))
        return true;
    const QString said = subject + QLatin1Char('\n') + notice;
    return !givesAnswerOfClass(notice, QLatin1Char('4')) && !Delay.match(said).hasMatch() &&
           Failure.match(said).hasMatch();
}

// The addresses of a list field such as X-Failed-Recipients, in order: each
// item between commas (none inside a quoted local part) that is an address
// as it stands, quotes and all, else the addresses found in it.
QStringList listedAddresses(const QString &field)
{
    static const QRegularExpression Item(QStringLiteral("(?:\"(?:[^\"\\\\]|\\\\.)*\"|[^,\"])+"));
    QStringList addresses;
    for (QRegularExpressionMatchIterator it = Item.globalMatch(field); it.hasNext();) {
        const QString item = mailboxAddress(it.next().captured());
        if (IsValidEmailAddress(item)) {
            addMailbox(addresses, item);
            continue;
        }
        for (const FoundAddress &found : addressesIn(item))
            addMailbox(addresses, found.address);
    }
    return addresses;
}

// An empty envelope sender (Return-Path <>) or none recorded.
bool hasNoEnvelopeSender(const QString &head)
{
    std::optional<QString> returnPath = headerField(head, QStringLiteral("Return-Path"));
    return !returnPath || returnPath->remove(QLatin1Char(' ')) == QLatin1String("<>");
}

// The one address a notice's subject names ("Undeliverable:
// ann@x.test"), when its own words name no other address that is not ours.
QList<FoundAddress> soleAddressOfSubject(const QString &subject, const QString &notice, const QSet<QString> &own)
{
    const QList<FoundAddress> inSubject = notOwn(addressesIn(subject), own);
    if (inSubject.size() != 1)
        return {};
    const QString key = mailboxKey(inSubject[0].address);
    for (const FoundAddress &found : notOwn(addressesIn(notice), own))
        if (mailboxKey(found.address) != key)
            return {};
    return inSubject;
}

} // namespace

QList<FoundAddress> addressesIn(const QString &value)
{
    QList<FoundAddress> found;
    // Each address's names are guessed from its own piece of the list.
    for (const QString &piece : addressListPieces(decodeEncodedWords(value))) {
        qint32 position = 1;
        while (position != 0) {
            FoundAddress next;
            next.address = FindNextEmailAddress(piece, position, next.firstName, next.lastName);
            if (!next.address.isEmpty())
                found << next;
        }
    }
    return found;
}

bool declaresDeliveryReport(const QString &header)
{
    const std::optional<QString> type = declaredReportType(header);
    return type && (type->isEmpty() || *type == QLatin1String("delivery-status"));
}

bool declaresOtherReport(const QString &header)
{
    const std::optional<QString> type = declaredReportType(header);
    return type && !type->isEmpty() && *type != QLatin1String("delivery-status");
}

bool hasMailSystemSender(const QString &header)
{
    static const QRegularExpression MailSystem(
        QStringLiteral("^(?:mailer-?daemon|mail-?daemon|postmaster|mdaemon|microsoftexchange[0-9a-f]{32})$"),
        QRegularExpression::CaseInsensitiveOption);
    // The name shown beside the address is anybody's to choose.
    const QString address =
        mailboxValueAddress(headerField(headerBlock(header), QStringLiteral("From")).value_or(QString()));
    QString local = address.left(address.lastIndexOf(QLatin1Char('@')));
    if (local.size() >= 2 && local.startsWith(QLatin1Char('"')) && local.endsWith(QLatin1Char('"')))
        local = local.mid(1, local.size() - 2);
    return MailSystem.match(local).hasMatch();
}

bool carriesFailureReport(const QString &header)
{
    const QString head = headerBlock(header);
    return declaresDeliveryReport(head) || headerField(head, QStringLiteral("X-Failed-Recipients"));
}

bool isFromMailSystem(const QString &header)
{
    return hasMailSystemSender(header) || carriesFailureReport(header);
}

bool isAutomaticAnswer(const QString &header)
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
    return startsWithAny(subjectOf(head), {"Automatic reply", "Auto:", "Out of Office"});
}

bool isReplyOrAutomatic(const QString &header)
{
    const QString head = headerBlock(header);
    return isAutomaticAnswer(head) || startsWithAny(subjectOf(head), {"Re:", "AW:", "SV:", "Antw:"}) ||
           headerField(head, QStringLiteral("In-Reply-To"));
}

QList<FoundAddress> notOwn(const QList<FoundAddress> &found, const QSet<QString> &own)
{
    QList<FoundAddress> kept;
    for (const FoundAddress &f : found)
        if (!own.contains(mailboxKey(f.address)))
            kept << f;
    return kept;
}

ReturnedRecipients returnedRecipients(const QString &message, const QSet<QString> &own)
{
    QList<MimePart> parts;
    QSet<QString> ours = own;
    collectParts(message, 0, parts, ours);
    readHtmlAsText(parts);
    const QString head = headerBlock(message);
    QString quoted = quotedOriginalHeader(parts);
    if (quoted.isEmpty())
        quoted = bodyOf(message);
    const auto named = [&](const QStringList &addresses) {
        QList<FoundAddress> found;
        for (const QString &address : addresses)
            found << withNames(address, quoted);
        return notOwn(found, ours);
    };
    if (const std::optional<QString> field = headerField(head, QStringLiteral("X-Failed-Recipients")))
        return {named(listedAddresses(*field))};
    if (const std::optional<QStringList> reported = gathered(parts, isDeliveryStatusPart, failedAddresses))
        return {named(*reported)};
    if (const std::optional<QStringList> written = gathered(parts, isText, failedAddresses))
        return {named(*written)};
    if (!hasMailSystemSender(head))
        return {};
    const QString subject = subjectOf(head);
    const QString notice = noticeText(parts);
    if (isDelayNotice(subject, notice))
        return {};
    if (const std::optional<TranscriptReading> transcript = transcriptFailures(notice)) {
        QStringList unsettled;
        for (const QString &address : std::as_const(transcript->unsettled))
            if (!ours.contains(mailboxKey(address)))
                unsettled << address;
        return {named(transcript->failed), unsettled};
    }
    // Mail systems mark their notices as automatic answers (RFC 3834 asks
    // them to), so the mark alone proves nothing; but an automatic answer
    // that gives no permanent reply code of its own ("this mailbox is not
    // monitored; your message is undeliverable") names no failed recipient.
    const bool failed = isAutomaticAnswer(head) ? givesAnswerOfClass(notice, QLatin1Char('5'))
                                                : statesPermanentFailure(subject, notice);
    if (!hasNoEnvelopeSender(head) || !failed)
        return {};
    const QList<FoundAddress> quotedTo =
        notOwn(addressesIn(headerField(quoted, QStringLiteral("To")).value_or(QString())), ours);
    if (!quotedTo.isEmpty())
        return {quotedTo.size() == 1 ? quotedTo : QList<FoundAddress>()};
    return {soleAddressOfSubject(subject, notice, ours)};
}
