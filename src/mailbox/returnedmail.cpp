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

// What follows a reply code: more words or an enhanced status code ("550
// 5.1.1 unknown", "550 - 5.1.1"), a reply's continuation ("550-5.1.1",
// "550-Mailbox", "550-<ann@x.test>"), a mark that closes it ("'550'",
// "(reason: 550)"), or the line's end; never another number, as in a
// telephone number ("555 0100", "550-0199"), nor a letter or digit glued to
// it, as in an identifier ("550A-1F2B", "550-ABC123").
const QString CodeAfterWordsEnds = QStringLiteral(
    "(?=[ \\t]*\\r?$|[ \\t]+[^\\s\\d.,]|[:;)\\]'\"\\x{2019}\\x{201D}>]|[ \\t]+\\d\\.\\d{1,3}\\.\\d{1,3}(?!\\d)|"
    "-(?:\\d\\.\\d|[^\\s\\p{L}\\p{N}]|\\p{L}\\p{Ll}+(?![\\p{L}\\p{N}])))");

// At a line's start: the line quotes no subject ("Subject: Sale: 500
// offers", "The subject of the message is: ...", "  Betreff: ..."), whose
// words are the sender's own.
const QString QuotesNoSubject =
    QStringLiteral("(?![^:\\n]*(?:subject|betreff|objet|oggetto|asunto|assunto|onderwerp|temat|"
                   "\\x{0422}\\x{0435}\\x{043C}\\x{0430}|\\x{4EF6}\\x{540D}|\\x{4E3B}\\x{9898})[^:\\n]*:)");

// The words that introduce a server's answer in a notice, in the languages
// mail systems write them in: "said", "replied", "error", "reason",
// "returned", "response", "diagnostic" and their like. Words of Latin,
// Greek or Cyrillic letters start a word; the others stand anywhere.
const QString AnswerWords = QStringLiteral(
    "(?:(?<!\\p{L})(?:said|repl(?:y|ied|ies)|respon(?:se|ded|ds?)|answer\\p{L}*|returned|error\\p{L}*|"
    "reason\\p{L}*|\\p{L}*server\\p{L}*[ \\t]+(?:heeft|hat|har|ha)(?!\\p{L})|"
    "cause|diagnos\\p{L}*|fail\\p{L}*|reject\\p{L}*|refus\\p{L}*|"
    // German, Dutch, Scandinavian
    "sagte|antwort\\p{L}*|fehler\\p{L}*|grund|ursache|\\p{L}*meldung|zur\\x{FC}ckgegeben|zei|fout\\p{L}*|"
    "reden|oorzaak|\\p{L}*retourneerd\\p{L}*|svar\\p{L}*|fel|felmeddelande|felkod|feil\\p{L}*|fejl\\p{L}*|orsak|\\x{E5}"
    "rsa[kg]|"
    "anledning|returner\\p{L}+|sagde|sade|"
    // French, Italian, Spanish, Portuguese, Romanian
    "dit|r\\x{E9}pon\\p{L}*|erreur|raison|motif|renvoy\\p{L}*|retourn\\p{L}*|\\x{E9}chec|detto|"
    "rispost\\p{L}*|"
    "errore|motivo|causa|restituit\\p{L}*|dijo|respuesta|respondi\\p{L}*|razon|raz\\x{F3}n|devolvi\\p{L}*|"
    "devuelt\\p{L}*|disse|resposta|erro|retornou|devolveu|r\\x{103}spuns|eroare|motiv|"
    // Polish, Czech, Slovak, Hungarian, Finnish, Turkish, others
    "odpowied\\p{L}*|b\\x{142}\\x{105}d|b\\x{142}\\x{119}d\\p{L}*|powod|pow\\x{F3}d|przyczyn\\p{L}*|zwr\\x{F3}ci\\p{L}*"
    "|chyb\\p{L}*|"
    "odpov\\p{L}*|d\\x{16F}vod|d\\x{F4}vod|vr\\x{E1}ti\\p{L}*|v\\x{E1}lasz\\p{L}*|hiba\\p{L}*|vastaus|"
    "virhe\\p{L}*|syy|palautti|"
    "yan\\x{131}t\\p{L}*|cevap\\p{L}*|hata\\p{L}*|sebep|neden|sunucu\\p{L}*|l\\x{1ED7}i|"
    "ph\\x{1EA3}n h\\x{1ED3}i|kesalahan|balasan|alasan|"
    // Greek, Cyrillic
    "\\x{3C3}\\x{3C6}\\x{3AC}\\x{3BB}\\x{3BC}\\x{3B1}\\p{L}*|"
    "\\x{3B1}\\x{3C0}\\x{3AC}\\x{3BD}\\x{3C4}\\x{3B7}\\x{3C3}\\x{3B7}|"
    "\\x{3B1}\\x{3B9}\\x{3C4}\\x{3AF}\\x{3B1}|\\x{43E}\\x{442}\\x{432}\\x{435}\\x{442}\\p{L}*|"
    "\\x{43E}\\x{448}\\x{438}\\x{431}\\x{43A}\\p{L}*|\\x{43F}\\x{440}\\x{438}\\x{447}\\x{438}\\x{43D}\\p{L}*|"
    "\\x{432}\\x{435}\\x{440}\\x{43D}\\x{443}\\x{43B}\\p{L}*|"
    "\\x{441}\\x{43E}\\x{43E}\\x{431}\\x{449}\\x{438}\\x{43B}\\p{L}*|"
    "\\x{432}\\x{456}\\x{434}\\x{43F}\\x{43E}\\x{432}\\x{456}\\x{434}\\p{L}*|"
    "\\x{43F}\\x{43E}\\x{43C}\\x{438}\\x{43B}\\x{43A}\\p{L}*|"
    "\\x{43F}\\x{43E}\\x{432}\\x{435}\\x{440}\\x{43D}\\x{443}\\p{L}*|"
    "\\x{3B5}\\x{3C0}\\x{3AD}\\x{3C3}\\x{3C4}\\x{3C1}\\x{3B5}\\x{3C8}\\x{3B5}|"
    "\\x{433}\\x{440}\\x{435}\\x{448}\\x{43A}\\p{L}*|"
    "\\x{43E}\\x{442}\\x{433}\\x{43E}\\x{432}\\x{43E}\\x{440}\\p{L}*)|"
    // Hebrew, Arabic, Chinese, Japanese, Korean
    "(?:\\x{5E9}\\x{5D2}\\x{5D9}\\x{5D0}\\x{5D4}|\\x{5EA}\\x{5D2}\\x{5D5}\\x{5D1}\\x{5D4}|"
    "\\x{5E1}\\x{5D9}\\x{5D1}\\x{5D4}|"
    "\\x{62E}\\x{637}\\x{623}|\\x{627}\\x{644}\\x{631}\\x{62F}|\\x{627}\\x{644}\\x{633}\\x{628}\\x{628}|"
    "\\x{9519}\\x{8BEF}|\\x{932F}\\x{8AA4}|\\x{56DE}\\x{590D}|\\x{56DE}\\x{8986}|\\x{56DE}\\x{5E94}|"
    "\\x{56DE}\\x{61C9}|"
    "\\x{54CD}\\x{5E94}|\\x{97FF}\\x{61C9}|\\x{5E94}\\x{7B54}|\\x{61C9}\\x{7B54}|\\x{539F}\\x{56E0}|"
    "\\x{7406}\\x{7531}|"
    "\\x{8BCA}\\x{65AD}|\\x{8A3A}\\x{65B7}|\\x{8A3A}\\x{65AD}|\\x{8FD4}\\x{56DE}|\\x{8FD4}\\x{7B54}|"
    "\\x{30A8}\\x{30E9}\\x{30FC}|\\x{5FDC}\\x{7B54}|\\x{C624}\\x{B958}|\\x{C5D0}\\x{B7EC}|\\x{C751}\\x{B2F5}|"
    "\\x{C6D0}\\x{C778}|\\x{C774}\\x{C720}|\\x{C9C4}\\x{B2E8}|\\x{50B3}\\x{56DE}|"
    "\\x{30B5}\\x{30FC}\\x{30D0}\\x{30FC}\\x{304B}\\x{3089}|"
    "\\x{C11C}\\x{BC84}\\x{AC00})\\p{L}*)");

// The last word of a label that names a count, a measure or an identifier
// ("Error ID:", "Response time:"): what follows it is no answer.
const QString LabelNouns = QStringLiteral(
    "(?:id|no|nr|n[u\\x{FA}]m\\p{L}*|n\\x{B0}|ref\\p{L}*|ticket\\p{L}*|count|total\\p{L}*|time|size|limit|"
    "amount|price|betrag|preis|montant|prix|importe|precio|zeit|gr\\x{F6}\\x{DF}e|taille|tempo|tiempo)");

// A reply code where a server's answer stands: at a line's start (a
// transcript's reply line, also after the ":" that follows an entry's
// address), after a transcript's "<<<" or "<--", after "host
// mx.x.test[192.0.2.1]:" and its like, "after <an SMTP command>:",
// "smtp;", in a Diagnostic-Code field, as a Status field's enhanced code,
// in Exchange's and qmail's "#550 5.1.1" and "#5.1.1"; or after the colon
// or quote that ends a phrase introducing an answer in any language ("said:
// 550", "Errore permanente: 550", "a dit : 550", "ha restituito '550"),
// never on a line that quotes a subject ("Subject: Sale: 500 offers"). It
// is followed as CodeAfterWordsEnds says, so no telephone number or
// identifier. A number after any other label ("Quarantine ID:", "Total:",
// "Ticket:", "Error ID:") or anywhere else (a price, running text) is none.
// Success (2xx) is read too: it settles a transcript's entry.
const QRegularExpression &replyCodePattern()
{
    static const QRegularExpression Reply(
        QStringLiteral("(?:^[ \\t]*:?|<<<|<--|"
                       "\\bhost[ \\t]+[a-z0-9-]+(?:(?:\\.[a-z0-9-]+)+[ \\t]*(?:\\[[^\\]\\n]{1,64}\\])?|"
                       "[ \\t]*\\[[^\\]\\n]{1,64}\\]|(?=[ \\t]+(?:said|refused)))"
                       "(?:[ \\t]+said|[ \\t]+refused to talk to me)?[ \\t]*:|"
                       "\\bafter (?:RCPT TO|MAIL FROM|DATA|end of data|[EH][EH]LO|initial connection)"
                       "(?::[ \\t]*<[^>\\n]{0,255}>)?[ \\t]*:|smtp;|"
                       "^[ \\t]*Diagnostic-Code[ \\t]*:[^\\n;]{0,64};?)"
                       "[ \\t]*([245])(?:\\d\\d|\\.\\d{1,3}\\.\\d{1,3})") +
            CodeAfterWordsEnds +
            QStringLiteral("|"
                           "^[ \\t]*Status[ \\t]*:[ \\t]*([245])\\.\\d{1,3}\\.\\d{1,3}(?!\\d)|"
                           "#([245])(?:\\d\\d[ \\t]+(?=\\d\\.\\d{1,3}\\.\\d)|\\.\\d{1,3}\\.\\d{1,3}(?!\\d))|"
                           "^") +
            QuotesNoSubject + QStringLiteral("[^\\n]*?") + AnswerWords + QStringLiteral("(?:[ \\t]+(?!") + LabelNouns +
            QStringLiteral(
                "[ \\t]*[:\\x{FF1A}])[\\p{L}'\\x{2019}-]+){0,3}"
                "[ \\t]*[:\\x{FF1A}'\\x{2018}\\x{2019}\\x{201C}\\x{201E}\\x{AB}\\x{300C}\"][ \\t]*([245])\\d\\d") +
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
// The following address(es) failed:", IIS's and Exchange 2000's "Delivery to
// the following recipients failed.", Domino's "was not delivered to:"):
// those listed under it need no code.
bool introducesPermanentFailures(const QString &line)
{
    static const QRegularExpression Intro(
        QStringLiteral("permanent.*:$|failed permanently.*:$|^delivery to the following recipients? failed\\.?$|"
                       "^was not delivered to:$"),
        QRegularExpression::CaseInsensitiveOption);
    return Intro.match(line.trimmed()).hasMatch();
}

// The words a mail system gives for a recipient it failed for good without
// a reply code: Postfix's "Host or domain name not found", "unknown user",
// "mail forwarding loop" and a local mailbox's "File too large", Exchange
// 5.5's "The recipient name is not recognized", Domino's "No route found to
// domain", Exim's "Unrouteable address".
bool givesFailureWithoutCode(const QString &text)
{
    static const QRegularExpression Failure(
        QStringLiteral("host or domain name not found|\\bunknown user\\b|mail forwarding loop|file too large|"
                       "recipient name is not recognized|no route found to domain|unrouteable address"),
        QRegularExpression::CaseInsensitiveOption);
    return Failure.match(text).hasMatch();
}

// The rest of an entry's line after its address and the bracket that
// closes it ("<ann@x.test>: 550 ..." -> ": 550 ...").
QString afterAddress(const QString &line, qsizetype addressEnd)
{
    const qsizetype from =
        addressEnd < line.size() && line.at(addressEnd) == QLatin1Char('>') ? addressEnd + 1 : addressEnd;
    return line.mid(from);
}

// Whether a notice's own words (not a subject it quotes, which may be ours)
// tell of a message that reached its recipient or waits for someone:
// delivered, held for a moderator, quarantined, released, or changed on its
// way (an attachment removed). Such a notice names nobody, whatever numbers
// it holds.
bool reportsNoFailure(const QString &notice)
{
    static const QString Words = QStringLiteral(
        "quarant|cuarentena|kwarantann|\\x{43A}\\x{430}\\x{440}\\x{430}\\x{43D}\\x{442}\\x{438}\\x{43D}|"
        "\\x{9694}\\x{79BB}|\\x{9694}\\x{96E2}|\\x{ACA9}\\x{B9AC}|"
        "held (?:for (?:moderat|review|approv|the moderator|confirm)|until)|being held|"
        "awaiting (?:the )?moderat|awaits (?:the )?moderat|pending moderat|moderator (?:approval|review)|"
        "(?:needs|requires) (?:moderator )?approval|"
        "(?:was|has been|have been|were)(?: successfully)? delivered|successfully delivered|"
        "delivered successfully|delivery (?:to (?:the following|these) recipients? )?(?:was successful|succeeded)|"
        "(?:message|mail|it) (?:was|has been|have been) released|"
        "attachments? (?:(?:was|were|has been|have been) )?(?:removed|stripped|deleted)|"
        "(?:removed|stripped) (?:the |an |\\d+ )?attachment|(?:has|have) been (?:modified|altered|changed)|"
        // German, French, Spanish, Italian, Portuguese, Dutch
        "(?<!nicht )(?:erfolgreich )?zugestellt wurde|wurde (?:erfolgreich )?zugestellt|"
        "wartet auf (?:die )?(?:Freigabe|Moderation|Genehmigung)|zur\\x{FC}ckgehalten|"
        "Anhang (?:wurde )?entfernt|(?<!pas )a \\x{E9}t\\x{E9} (?:remis|distribu|d\\x{E9}livr)|"
        "en attente de (?:mod\\x{E9}ration|validation|approbation)|"
        "pi\\x{E8}ce jointe (?:a \\x{E9}t\\x{E9} )?supprim|"
        "(?<!no )(?:ha sido|fue) entregad|pendiente de (?:moderaci|aprobaci)|"
        "adjunto (?:ha sido |fue )?eliminado|(?<!non )\\x{E8} stato consegnat|"
        "in attesa di (?:moderazione|approvazione)|allegato (?:\\x{E8} stato )?rimosso|"
        "(?<!n\\x{E3}o )foi entregue|(?<!niet )is afgeleverd");
    static const QRegularExpression NoFailure(
        QStringLiteral("^") + QuotesNoSubject + QStringLiteral("[^\\n]*?(?:") + Words + QLatin1Char(')'),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return NoFailure.match(notice).hasMatch();
}

// Whether a notice speaks as a mail system's own failure notice does
// (Postfix's and Exim's "could not be delivered to one or more recipients",
// Sendmail's "permanent fatal errors", Gmail's "failed permanently"): such
// a notice is believed without a reply code, even marked as an automatic
// answer.
bool speaksAsAFailureNotice(const QString &notice)
{
    static const QRegularExpression Words(
        QStringLiteral("could not\\s+be\\s+delivered\\s+to\\s+one\\s+or\\s+more|permanent\\s+fatal\\s+errors|"
                       "failed\\s+permanently|this is a permanent error|"
                       "delivery to the following recipients? failed|^[ \\t]*was not delivered to:[ \\t]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return Words.match(notice).hasMatch();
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
// line or the next entry; its answer is the first reply code in them, or
// else a mail system's words of failure without a code. Those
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
        const QString said = entry.hasMatch() ? afterAddress(line, entry.capturedEnd(1)) : line;
        std::optional<QChar> answer =
            !codeAfterWords.isEmpty() ? std::optional<QChar>(codeAfterWords.at(0)) : answerClass(said);
        if (!answer && givesFailureWithoutCode(said))
            answer = QLatin1Char('5');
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
    const std::optional<QString> from = headerField(headerBlock(header), QStringLiteral("From"));
    const QString address = mailboxValueAddress(from.value_or(QString()));
    // Courier sends its notices from the null address "<@>".
    if (from && from->contains(QLatin1Char('<')) && (address.isEmpty() || address == QLatin1String("@")))
        return true;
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
    if (isDelayNotice(subject, notice) || reportsNoFailure(notice))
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
    // that gives no permanent reply code of its own and does not speak as a
    // failure notice ("this mailbox is not monitored; your message is
    // undeliverable") names no failed recipient.
    const bool failed =
        statesPermanentFailure(subject, notice) &&
        (!isAutomaticAnswer(head) || givesAnswerOfClass(notice, QLatin1Char('5')) || speaksAsAFailureNotice(notice));
    if (!hasNoEnvelopeSender(head) || !failed)
        return {};
    const QList<FoundAddress> quotedTo =
        notOwn(addressesIn(headerField(quoted, QStringLiteral("To")).value_or(QString())), ours);
    if (!quotedTo.isEmpty())
        return {quotedTo.size() == 1 ? quotedTo : QList<FoundAddress>()};
    return {soleAddressOfSubject(subject, notice, ours)};
}
