#include "mailbox/returnedmail.h"

#include "common/addressfield.h"
#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "common/mimeparts.h"
#include "import/addressscan.h"
#include "import/mdlparser.h"
#include "mailbox/failuredecision.h"
#include "mailbox/noticereading.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The report type a multipart/report declares; nothing for other mail.
std::optional<QString> declaredReportType(const QString &header)
{
    const QString type = contentType(headerBlock(header));
    if (headerToken(type) != QLatin1String("multipart/report"))
        return std::nullopt;
    return headerParameter(type, QStringLiteral("report-type")).toLower();
}

// The mailbox keys of the addresses of a header's To field.
QSet<QString> toKeys(const QString &header)
{
    QSet<QString> keys;
    for (const FieldMailbox &mailbox : fieldMailboxes(headerField(header, QStringLiteral("To")).value_or(QString())))
        if (IsValidEmailAddress(mailbox.address))
            keys.insert(mailboxKey(mailbox.address));
    return keys;
}

// The mailbox keys of the addresses of a header's From, Sender, Reply-To
// and Return-Path fields.
QSet<QString> senderKeys(const QString &header)
{
    QSet<QString> keys;
    for (const char *field : {"From", "Sender", "Reply-To", "Return-Path"})
        for (const FieldMailbox &mailbox :
             fieldMailboxes(lineText(headerField(header, QLatin1String(field)).value_or(QString()))))
            if (IsValidEmailAddress(mailbox.address))
                keys.insert(mailboxKey(mailbox.address));
    return keys;
}

// The parts of a notice as its reading takes them, from the entities walked
// from `from` up to `to`: each entity without parts of its own. A delivery
// report returned or forwarded as an attached message (a bounce of a
// bounce, a forwarded bounce) is read as the report it is, the first that
// the attached message is or carries, and the address it was sent to,
// where the mail system returns our mail, joins `own`; any other attached
// message stays one part whole, the copy of the returned mail.
void collectParts(const QList<MimePart> &walked, qsizetype from, qsizetype to, QList<MimePart> &leaves,
                  QSet<QString> &own)
{
    for (qsizetype at = from; at < to;) {
        const MimePart &part = walked.at(at);
        const qsizetype end = partEnd(walked, at);
        if (!isMessagePart(part)) {
            if (end == at + 1)
                leaves << part;
            ++at;
            continue;
        }
        const auto report = std::find_if(walked.cbegin() + at + 1, walked.cbegin() + end,
                                         [](const MimePart &inner) { return declaresDeliveryReport(inner.header); });
        if (report == walked.cbegin() + end) {
            leaves << part;
        } else {
            own.unite(toKeys(report->header));
            const qsizetype reportAt = report - walked.cbegin();
            collectParts(walked, reportAt, partEnd(walked, reportAt), leaves, own);
        }
        at = end;
    }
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

// Addresses in the order met, each mailbox once, held by its key so that
// a notice naming thousands is read in time linear in its size.
class MailboxList
{
  public:
    bool contains(const QString &address) const
    {
        return !m_places.isEmpty() && m_places.contains(mailboxKey(address));
    }
    // Adds the address unless the list already holds that mailbox.
    void add(const QString &address)
    {
        const QString key = mailboxKey(address);
        if (!m_places.contains(key)) {
            m_places.insert(key, m_addresses.size());
            m_addresses << address;
        }
    }
    void reserve(qsizetype size)
    {
        m_addresses.reserve(size);
        m_places.reserve(size);
    }
    // Takes the mailbox out, leaving its place empty.
    void remove(const QString &address)
    {
        if (const auto place = m_places.constFind(mailboxKey(address)); place != m_places.cend()) {
            m_addresses[*place].clear();
            m_places.erase(place);
        }
    }
    QStringList addresses() const
    {
        QStringList held = m_addresses;
        held.removeAll(QString());
        return held;
    }

  private:
    QStringList m_addresses;
    QHash<QString, qsizetype> m_places;
};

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

// Adds a cause to those found, once.
void addCause(QList<FailureCause> &causes, FailureCause cause)
{
    if (!causes.contains(cause))
        causes << cause;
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

// The failed recipients of a report's per-recipient field groups, also
// flattened into a notice's text without their Action; nothing when the
// text holds no such group. A recipient's Original-Recipient is the
// address as the sender gave it, so it is the one on the sender's list; its
// Final-Recipient (a forward target, a list member) is given too. A failure
// that is not the recipient's own (see causeOf) tells nothing of the
// recipient: it is given only with `refused`, which gives those alone and
// adds their causes to `causes`.
// `refusedBeforeRecipient`: the mailbox keys of the recipients whose answer
// the notice's text gives as one before any recipient was offered.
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

// The header of the message the report returns, when it is quoted, as it
// travelled (one character per byte).
QString quotedOriginalHeader(const QList<MimePart> &parts)
{
    for (const MimePart &part : parts) {
        const bool headers = part.type == QLatin1String("text/rfc822-headers");
        if (!headers && !isMessagePart(part))
            continue;
        // Only an encoded part is copied to be decoded.
        const QString encoding = transferEncoding(part);
        const bool encoded = encoding == QLatin1String("base64") || encoding == QLatin1String("quoted-printable");
        const QString body = encoded ? QString::fromLatin1(transferDecoded(part)) : part.body;
        return headers ? body : headerBlock(body);
    }
    return {};
}

// The addresses of a field of a quoted header (as it travelled), its value
// read by the line rule.
QList<FoundAddress> quotedAddresses(const QString &quotedHeader, const QString &field)
{
    return addressesIn(lineText(headerField(quotedHeader, field).value_or(QString())));
}

// The names the quoted original's To and Cc give each of their mailboxes,
// by its key.
QHash<QString, FoundAddress> quotedNames(const QString &quotedHeader)
{
    QHash<QString, FoundAddress> names;
    for (const char *field : {"To", "Cc"})
        for (const FoundAddress &found : quotedAddresses(quotedHeader, QLatin1String(field)))
            if (const QString key = mailboxKey(found.address); !names.contains(key))
                names.insert(key, found);
    return names;
}

// An address with its names: those the quoted original gives its mailbox
// (`key`), else those guessed from the address alone.
FoundAddress withNames(const QString &address, const QString &key, const QHash<QString, FoundAddress> &quotedNames)
{
    if (const auto quoted = quotedNames.constFind(key); quoted != quotedNames.cend())
        return {address, quoted->firstName, quoted->lastName};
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

// What a delivery transcript says of the addresses it lists: those that
// failed, those whose failure is not their own, those it gives no answer
// for, and the addresses we mailed that forwarded to a failed one.
struct TranscriptReading
{
    MailboxList failed;
    MailboxList refused;
    QList<FailureCause> causes; // why those refused failed
    QStringList unsettled;
    QStringList forwarders;
};

// An entry of a delivery transcript: its address, the rest of its line
// where its answer may stand, the class of a reply code that follows the
// address and words on the line, and the address that forwarded to it.
struct TranscriptEntry
{
    QString address;
    QStringView said;
    std::optional<QChar> codeAfterWords;
    QString forwardedFrom;
};

// The address a forward's target was made from, which is the one we
// mailed: Exim's "(generated from ann@old.test)" on a line of the entry,
// Postfix's "<ann@new.test> (expanded from <ann@old.test>): ..." beside it,
// and their other forms ("(expanded from: <ann@old.test>)").
const QString Forwarder =
    QStringLiteral("(?:generated|expanded)[ \\t]+(?:from|by):?[ \\t]+<?([^\\s<>()]+@[^\\s<>()]+?)>?");
const QString ForwardedFrom = QStringLiteral("\\(") + Forwarder + QStringLiteral("\\)");

// The forwarder a line of an entry gives alone, in a parenthesis or, as
// older Exim writes it, bare ("generated by ann@old.test").
QString forwarderIn(QStringView line)
{
    static const QRegularExpression Alone(QStringLiteral("^[ \\t]*\\(?") + Forwarder + QStringLiteral("\\)?[ \\t]*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('(')) && !trimmed.startsWith(QLatin1String("generated"), Qt::CaseInsensitive))
        return {};
    const QRegularExpressionMatch m = Alone.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A label alone on its line, as a table's cell holds it ("主题：",
// "Subject:"): its value stands on the lines under it.
bool isLabelAlone(QStringView line)
{
    static const QRegularExpression Label(
        QStringLiteral("^[ \\t]*\\p{L}[\\p{L}\\p{M} '\\x{2019}-]{0,40}[:\\x{FF1A}]$"));
    return (line.endsWith(QLatin1Char(':')) || line.endsWith(QChar(0xFF1A))) && Label.match(line).hasMatch();
}

// The line's entry, if it begins one: a recipient's label and address
// alone ("Recipient: ann@x.test", "Empfänger: <ann@x.test>", "收件人：
// ann@x.test", "Адрес: ann@x.test"), a line that begins with an address
// ("<ann@x.test>: host mx said: 550 ...", " ann@x.test", "<ann@x.test>",
// Exchange's "ann@x.test on <date>", "ann@x.test <words> 550 ...",
// "ann@x.test (user not found)", also with a quoted local part), or an SMTP
// session's "RCPT TO:<ann@x.test>" (not a reply's line quoting one).
std::optional<TranscriptEntry> entryOf(QStringView line)
{
    static const QString Address = QStringLiteral("<?((?:\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s<>\"]+)@[^\\s<>:]+)>?");
    static const QRegularExpression AddressFirst(
        QStringLiteral("^[ \\t]*") + Address +
        QStringLiteral("(?:[ \\t]*:.*| on .*|[ \\t]+([^\\d@<>\\n]+)[ \\t]([245])\\d\\d(.*)|[ \\t]+\\(([^()]*)\\))?$"));
    static const QRegularExpression Labelled(
        QStringLiteral("^[ \\t]*(?:(?:final |original )?recipient(?:'s)?(?: address)?|rcpt(?: to)?|addressee|"
                       "e-?mail address|address|empf\\x{E4}nger(?:adresse)?|adresse|destinataire|destinatario|"
                       "direcci\\x{F3}n|destinat\\x{E1}rio|endere\\x{E7}o|indirizzo|ontvanger|geadresseerde|adres|"
                       "mottagare|adress|odbiorca|adresat|\\x{C218}\\x{C2E0}\\x{C790}|\\x{BC1B}\\x{B294}\\s*\\x{C0AC}"
                       "\\x{B78C}|\\x{C218}\\x{C2E0}\\x{C778}|\\x{C8FC}\\x{C18C}|\\x{53D7}\\x{4FE1}\\x{8005}|"
                       "\\x{5B9B}\\x{5148}|\\x{6536}(?:\\x{4EF6}\\x{4EBA}|\\x{4EF6}\\x{8005}|\\x{4FE1}\\x{4EBA})"
                       "(?:\\x{5730}\\x{5740})?|\\x{430}\\x{434}"
                       "\\x{440}\\x{435}\\x{441}(?:\\x{430}\\x{442})?|\\x{43F}\\x{43E}\\x{43B}\\x{443}\\x{447}"
                       "\\x{430}\\x{442}\\x{435}\\x{43B}\\x{44C})[ \\t]*[:\\x{FF1A}][ \\t]*") +
            Address + QStringLiteral("$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Command(QStringLiteral("RCPT TO:[ \\t]*<([^<>]+)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Forwarded(QStringLiteral("^[ \\t]*") + Address + QStringLiteral("[ \\t]+") +
                                                  ForwardedFrom,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ReplyLine(QStringLiteral("^[ \\t]*[245]\\d\\d[- ]"));
    // An entry's address stands at an "@", or in an SMTP command between
    // brackets: most lines of a transcript hold neither.
    if (!line.contains(QLatin1Char('@')) && !line.contains(QLatin1Char('<')))
        return std::nullopt;
    // A label glued to its address ("收件人：ann@x.test") is no local part.
    // A label ends with a colon before the address: most lines hold none.
    const QStringView beforeAt = line.left(line.indexOf(QLatin1Char('@')));
    if (beforeAt.contains(QLatin1Char(':')) || beforeAt.contains(QChar(0xFF1A)))
        if (const QRegularExpressionMatch m = Labelled.match(line); m.hasMatch())
            return TranscriptEntry{m.captured(1), QStringView(), std::nullopt};
    if (line.contains(QLatin1String("ed from"), Qt::CaseInsensitive) ||
        line.contains(QLatin1String("ed by"), Qt::CaseInsensitive))
        if (const QRegularExpressionMatch m = Forwarded.match(line); m.hasMatch())
            return TranscriptEntry{m.captured(1), line.mid(m.capturedEnd()), std::nullopt, m.captured(2)};
    if (const QRegularExpressionMatch m = AddressFirst.match(line); m.hasMatch()) {
        if (m.hasCaptured(3) && !readsAsAnswerAfterWords(m.capturedView(2), m.capturedView(4)))
            return std::nullopt; // a number with a unit, an error's name, no answer
        // Words of failure in a parenthesis after the address are its own;
        // any other is a comment ("ann@x.test (Ann Lee)").
        if (m.hasCaptured(5))
            return givesFailureWithoutCode(m.capturedView(5))
                       ? std::optional(TranscriptEntry{m.captured(1), m.capturedView(5), std::nullopt})
                       : std::nullopt;
        // The rest after the address and the bracket that closes it
        // ("<ann@x.test>: 550 ..." -> ": 550 ...").
        const qsizetype end = m.capturedEnd(1);
        const QStringView said = line.mid(end < line.size() && line.at(end) == QLatin1Char('>') ? end + 1 : end);
        return TranscriptEntry{m.captured(1), said,
                               m.hasCaptured(3) ? std::optional<QChar>(m.captured(3).at(0)) : std::nullopt};
    }
    if (const QRegularExpressionMatch m = Command.match(line); m.hasMatch() && !ReplyLine.match(line).hasMatch())
        return TranscriptEntry{m.captured(1), line, std::nullopt};
    return std::nullopt;
}

// The mailbox keys of the recipients whose entry in a notice's text (a
// paragraph that begins with or holds their line) gives its answer as one
// before any recipient was offered ("<ann@x.test>: host mx said: 501 5.1.0
// Invalid Sender (in reply to MAIL FROM command)"): the report beside the
// text gives the answer, the text the command it answered.
QSet<QString> refusedBeforeRecipient(const QString &text)
{
    static const QRegularExpression ParagraphEnd(QStringLiteral("\\n[ \\t\\r]*\\n"));
    QSet<QString> keys;
    for (const QString &paragraph : text.split(ParagraphEnd)) {
        if (!failsBeforeAnyRecipient(paragraph))
            continue;
        for (const QStringView line : QStringView(paragraph).split(QLatin1Char('\n')))
            if (const std::optional<TranscriptEntry> entry = entryOf(line);
                entry && IsValidEmailAddress(entry->address))
                keys.insert(mailboxKey(entry->address));
    }
    return keys;
}

// The notice's own words of a failure, where no layout gives its answer
// apart.
RecipientFailure ownWords(const QString &text)
{
    RecipientFailure failure;
    failure.words = text;
    return failure;
}

// The addresses a delivery transcript gives as failed. An entry (see
// entryOf) runs with the lines after it up to a blank line or the next
// entry, each read without its trailing blanks; its answer is the first
// reply code in them, or else a mail system's words of failure without a
// code. Those answered 5xx failed, as do the entries of a list under a
// statement of permanent failure (up to the next text between entries),
// and those answered 4xx when the notice says its mail system gave up; but
// an entry whose lines do not show the recipient's own failure (see
// showsOwnFailure) is refused, not failed. An entry whose paragraph ends
// without an answer takes it from a reason's label that begins the next
// ("退信原因：550 ...", or "退信原因" alone with the reason on the lines
// under it, as a table's rows or a heading set it). The address a target
// was forwarded from fares as the target. Nothing when no entry holds an
// answer. `gaveUp`: the text says its mail system gave up (see
// statesGivingUp); `answers` reads the lines.
std::optional<TranscriptReading> transcriptFailures(const QString &text, bool gaveUp, LineAnswers &answers,
                                                    const OurAddresses &ours)
{
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    std::optional<TranscriptReading> reading;
    // A line begins one entry at most: the lists of entries never grow.
    QStringList named; // each entry's address, repeats and all
    named.reserve(lines.size());
    MailboxList answered;
    QString failedHere; // the address the entry being read gave as failed
    QString entryLines;
    QString entryAddress;                        // the address of the entry being read
    QList<std::pair<QString, QString>> forwards; // each target with the address it was forwarded from
    const auto settle = [&](const QString &address, QChar replyClass) {
        if (!reading) {
            reading.emplace();
            reading->failed.reserve(lines.size());
        }
        const bool failed = replyClass == QLatin1Char('5') || (replyClass == QLatin1Char('4') && gaveUp);
        if (failed)
            failedHere = address;
        // Once an entry refused our mail for this address, no other entry
        // of it tells of the address itself.
        if (!failed || !reading->refused.contains(address))
            (failed ? reading->failed : answered).add(address);
    };
    // Why an entry failed may stand on any of its lines, also after the code.
    const auto endEntry = [&] {
        if (!failedHere.isEmpty())
            if (const FailureCause cause = causeOf(RecipientFailure{{}, entryLines}, ours);
                cause != FailureCause::RecipientsOwn) {
                reading->failed.remove(failedHere);
                reading->refused.add(failedHere);
                addCause(reading->causes, cause);
            }
        failedHere.clear();
        entryLines.clear();
    };
    QString address;         // the entry whose answer is still to come
    QString awaitingReason;  // an entry whose paragraph ended without an answer
    bool underLabel = false; // its reason's label came, what it gives is to come
    bool otherRow = false;   // a row of another label stands between them ("主题：" over its value)
    bool inEntry = false;
    bool permanentList = false;
    QStringView above;
    for (QStringView line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        // A table's rows stand apart by blank lines.
        if (line.isEmpty() && underLabel && !address.isEmpty())
            continue;
        const QStringView lineAbove = std::exchange(above, line);
        const std::optional<TranscriptEntry> entry = entryOf(line);
        if (entry || line.isEmpty())
            endEntry();
        if (!line.isEmpty()) {
            const bool awaiting = !entry && !inEntry && !awaitingReason.isEmpty();
            underLabel = awaiting && headsAReason(line);
            if (underLabel) {
                address = awaitingReason;
                inEntry = true;
            }
            otherRow = awaiting && !underLabel && (otherRow || isLabelAlone(line));
            if (!otherRow)
                awaitingReason.clear();
        } else {
            otherRow = false;
        }
        if (inEntry || entry)
            entryLines += line + QLatin1Char('\n');
        const QString forwardedFrom = entry ? entry->forwardedFrom : inEntry ? forwarderIn(line) : QString();
        if (entry) {
            inEntry = true;
            entryAddress = entry->address;
            address = IsValidEmailAddress(entry->address) ? entry->address : QString();
            if (!address.isEmpty())
                named << address;
            if (permanentList && !address.isEmpty()) {
                settle(address, QLatin1Char('5'));
                address.clear();
            }
        } else if (line.isEmpty()) {
            if (!address.isEmpty())
                awaitingReason = std::exchange(address, QString());
            inEntry = false;
        } else if (!inEntry) {
            permanentList = introducesPermanentFailures(line);
        }
        if (IsValidEmailAddress(forwardedFrom) && IsValidEmailAddress(entryAddress))
            forwards.emplaceBack(entryAddress, forwardedFrom);
        if (address.isEmpty())
            continue;
        const QStringView said = entry ? entry->said : line;
        std::optional<QChar> answer =
            entry && entry->codeAfterWords ? entry->codeAfterWords : answers.inEntry(said, lineAbove);
        if (!answer && givesFailureWithoutCode(said))
            answer = QLatin1Char('5');
        if (!answer)
            continue;
        settle(address, *answer);
        address.clear();
    }
    endEntry();
    if (reading) {
        // The address a target was forwarded from fares as the target.
        for (const auto &[target, forwarder] : std::as_const(forwards)) {
            if (reading->failed.contains(target)) {
                reading->failed.add(forwarder);
                reading->forwarders << forwarder;
            } else if (reading->refused.contains(target)) {
                reading->refused.add(forwarder);
            }
        }
        MailboxList unsettled;
        for (const QString &held : std::as_const(named))
            if (!reading->failed.contains(held) && !reading->refused.contains(held) && !answered.contains(held))
                unsettled.add(held);
        reading->unsettled = unsettled.addresses();
    }
    return reading;
}

bool isText(const MimePart &part)
{
    return part.type == QLatin1String("text/plain");
}

// Reads each text part's text, once. A notice sent as HTML alone is read as
// the text its HTML parts show (tags dropped, entities decoded, each table
// cell a line), as a text part is read.
void readTexts(QList<MimePart> &parts)
{
    const bool plain = std::any_of(parts.cbegin(), parts.cend(), isText);
    for (MimePart &part : parts) {
        if (isText(part)) {
            part.text = decodedBody(part);
        } else if (!plain && part.type == QLatin1String("text/html")) {
            part.text = htmlText(decodedBody(part), TableCells::Lines);
            part.type = QStringLiteral("text/plain");
        } else {
            continue;
        }
        part.body.clear();
    }
}

// The text of a part: a text part's as read, any other's decoded.
QString textOf(const MimePart &part)
{
    return isText(part) ? part.text : decodedBody(part);
}

// What `reads` finds in the parts `picks` picks, all together; nothing when
// it finds nothing in any of them.
template <typename Picks, typename Reads>
std::optional<QStringList> gathered(const QList<MimePart> &parts, Picks picks, Reads reads)
{
    std::optional<QStringList> all;
    for (const MimePart &part : parts)
        if (picks(part))
            if (const std::optional<QStringList> found = reads(textOf(part)))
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
                       "[ \\t]*:|[ \\t]*-{2,}+.*(?:copy|original|returned message|received message|message follows|"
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
            text += ownText(part.text) + QLatin1Char('\n');
    return text;
}

// The addresses of a list field such as X-Failed-Recipients, in order: each
// item between commas (none inside a quoted local part) that is an address
// as it stands, quotes and all, else the addresses found in it.
QStringList listedAddresses(const QString &field)
{
    static const QRegularExpression Item(QStringLiteral("(?:\"(?:[^\"\\\\]|\\\\.)*\"|[^,\"])+"));
    MailboxList addresses;
    for (QRegularExpressionMatchIterator it = Item.globalMatch(field); it.hasNext();) {
        const QString item = mailboxAddress(it.next().captured());
        if (IsValidEmailAddress(item)) {
            addresses.add(item);
            continue;
        }
        for (const FoundAddress &found : addressesIn(item))
            addresses.add(found.address);
    }
    return addresses.addresses();
}

// An empty envelope sender (Return-Path <>) or none recorded.
bool hasNoEnvelopeSender(const QString &head)
{
    std::optional<QString> returnPath = headerField(head, QStringLiteral("Return-Path"));
    return !returnPath || returnPath->remove(QLatin1Char(' ')) == QLatin1String("<>");
}

// An address where addressesIn finds it, before the names around it are
// guessed: the piece of the text it stands in and where the search for it
// began there (1-based).
struct AddressPlace
{
    QString address;
    QString piece;
    qint32 position = 1;
};

// The addresses of a text as addressesIn finds them, in order, without
// guessing the names around each, which reads the piece again: a text that
// repeats an address thousands of times is read in time linear in its size.
QList<AddressPlace> addressPlaces(const QString &value)
{
    static const QString MessageId = QStringLiteral("Message-Id");
    QList<AddressPlace> places;
    for (const QString &piece : addressListPieces(decodeEncodedWords(value))) {
        // The finder takes no address that a Message-Id goes before, nor
        // any after it in the piece.
        const qsizetype messageId = piece.indexOf(MessageId, 0, Qt::CaseInsensitive);
        for (qint32 position = 1; position != 0;) {
            const qint32 from = position;
            const AddressBounds bounds = locateAddress(piece, qsizetype(position) - 1);
            position = bounds.nextPosition();
            if (bounds.kind != AddressBounds::Found || !isFoundAddress(bounds.address(piece)))
                continue;
            if (messageId >= 0 && messageId + MessageId.size() <= bounds.start)
                break;
            places << AddressPlace{bounds.address(piece), piece, from};
        }
    }
    return places;
}

// The one mailbox (not ours) that a notice's subject ("Undeliverable:
// ann@x.test") and own words ("Your message to ann@x.test could not be
// delivered") name, however often; nothing when they name more than one.
std::optional<FoundAddress> soleNamedAddress(const QString &subject, const QString &notice, const QSet<QString> &own)
{
    std::optional<AddressPlace> sole;
    QString soleKey;
    for (const QString &text : {subject, notice}) {
        for (const AddressPlace &place : addressPlaces(text)) {
            const QString key = mailboxKey(place.address);
            if (own.contains(key))
                continue;
            if (sole && key != soleKey)
                return std::nullopt;
            if (!sole) {
                sole = place;
                soleKey = key;
            }
        }
    }
    if (!sole)
        return std::nullopt;
    // Only the address taken has its names guessed.
    FoundAddress found;
    found.address = FindNextEmailAddress(sole->piece, sole->position, found.firstName, found.lastName);
    return found;
}

// Reads a report's failures in a text: those of its recipients (see
// failedAddresses), or with `refused` those whose failure is not their own,
// adding why to `causes`.
auto failuresOf(const OurAddresses &ours, bool refused, const QSet<QString> &refusedBeforeRecipient,
                QList<FailureCause> &causes)
{
    return [&ours, refused, &refusedBeforeRecipient, &causes](const QString &text) {
        return failedAddresses(text, ours, refused, refusedBeforeRecipient, causes);
    };
}

// What a notice's own evidence says of the recipients its X-Failed-Recipients
// field lists: those whose failure is not their own, by the best evidence
// the notice holds of each one (its report's field groups, else the groups
// written into its text, else its transcript; nothing when it tells of no
// recipient on its own), and the addresses we mailed that its transcript
// gives as forwarded to a failed one.
struct ListedEvidence
{
    std::optional<QStringList> notTheirOwn;
    QList<FailureCause> causes;
    QStringList forwarders;
};

ListedEvidence listedEvidence(const QList<MimePart> &parts, const OurAddresses &ours)
{
    const QString text = noticeText(parts);
    const QSet<QString> before = refusedBeforeRecipient(text);
    ListedEvidence evidence;
    if (const std::optional<QStringList> reported =
            gathered(parts, isDeliveryStatusPart, failuresOf(ours, true, before, evidence.causes))) {
        evidence.notTheirOwn = reported;
        return evidence;
    }
    if (const std::optional<QStringList> written =
            gathered(parts, isText, failuresOf(ours, true, before, evidence.causes))) {
        evidence.notTheirOwn = written;
        return evidence;
    }
    LineAnswers answers;
    if (const std::optional<TranscriptReading> transcript =
            transcriptFailures(text, statesGivingUp(text), answers, ours))
        return {transcript->refused.addresses(), transcript->causes, transcript->forwarders};
    // Without a recipient's own evidence, the notice's own words tell for
    // each address the field lists.
    if (const FailureCause cause = causeOf(ownWords(text), ours); cause != FailureCause::RecipientsOwn)
        return {std::nullopt, {cause}, {}};
    return {};
}

// The addresses we mailed that the transcript of a notice's text gives as
// forwarded to a recipient that failed.
QStringList forwardersOf(const QList<MimePart> &parts, const OurAddresses &ours)
{
    const QString text = noticeText(parts);
    if (!text.contains(QLatin1String("ed from"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("ed by"), Qt::CaseInsensitive))
        return {};
    LineAnswers answers;
    const std::optional<TranscriptReading> transcript = transcriptFailures(text, statesGivingUp(text), answers, ours);
    return transcript ? transcript->forwarders : QStringList();
}

// The failed recipients without those whose failure refuses our mail,
// which stay unsettled.
ReturnedRecipients withoutRefused(const QList<FoundAddress> &failed, const QStringList &refused,
                                  const QList<FailureCause> &causes)
{
    MailboxList refusedMailboxes;
    for (const QString &address : refused)
        refusedMailboxes.add(address);
    ReturnedRecipients kept;
    for (const FoundAddress &found : failed) {
        if (refusedMailboxes.contains(found.address)) {
            kept.unsettled << found.address;
            kept.notTheirOwn << found.address;
        } else {
            kept.failed << found;
        }
    }
    if (!kept.notTheirOwn.isEmpty())
        kept.causes = causes;
    return kept;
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

ReturnedRecipients returnedRecipients(const QByteArray &message, const QSet<QString> &own)
{
    const QString bytes = QString::fromLatin1(message);
    QList<MimePart> parts;
    QSet<QString> ours = own;
    const QList<MimePart> walked = walkedParts(bytes);
    collectParts(walked, 0, walked.size(), parts, ours);
    const QString &head = walked.first().header;
    // The notice is addressed to the mailbox being read: that address is
    // ours ("Your mailbox bounces@... is 92% full").
    ours.unite(toKeys(head));
    // The header of the returned original, else the whole body where a
    // copy may stand, as they travelled.
    QString quoted = quotedOriginalHeader(parts);
    if (quoted.isEmpty())
        quoted = walked.first().body;
    // The original is our mail: its sender, Reply-To and envelope sender
    // are ours, whatever the settings name.
    ours.unite(senderKeys(quoted));
    const OurAddresses ourAddresses(ours);
    std::optional<QHash<QString, FoundAddress>> names;
    const auto named = [&](const QStringList &addresses) {
        if (!names)
            names = quotedNames(quoted);
        QList<FoundAddress> found;
        found.reserve(addresses.size());
        for (const QString &address : addresses)
            if (const QString key = mailboxKey(address); !ours.contains(key))
                found << withNames(address, key, *names);
        return found;
    };
    const auto notOurs = [&](const QStringList &addresses) {
        QStringList kept;
        for (const QString &address : addresses)
            if (!ours.contains(mailboxKey(address)))
                kept << address;
        return kept;
    };
    if (const std::optional<QString> field = headerField(head, QStringLiteral("X-Failed-Recipients"))) {
        // The field names who failed, the rest of the notice why.
        const QStringList listed = listedAddresses(*field);
        readTexts(parts);
        const ListedEvidence evidence = listedEvidence(parts, ourAddresses);
        const QStringList refused = evidence.notTheirOwn.value_or(evidence.causes.isEmpty() ? QStringList() : listed);
        return withoutRefused(named(evidence.forwarders + listed), refused, evidence.causes);
    }
    readTexts(parts);
    const QSet<QString> before = refusedBeforeRecipient(noticeText(parts));
    QList<FailureCause> causes;
    if (const std::optional<QStringList> reported =
            gathered(parts, isDeliveryStatusPart, failuresOf(ourAddresses, false, before, causes))) {
        const QStringList refused =
            notOurs(gathered(parts, isDeliveryStatusPart, failuresOf(ourAddresses, true, before, causes))
                        .value_or(QStringList()));
        // A report without the Original-Recipient leaves its text to name
        // the address a failed target was forwarded from.
        return {named(*reported + forwardersOf(parts, ourAddresses)), refused, refused, causes};
    }
    if (const std::optional<QStringList> written =
            gathered(parts, isText, failuresOf(ourAddresses, false, before, causes))) {
        const QStringList refused =
            notOurs(gathered(parts, isText, failuresOf(ourAddresses, true, before, causes)).value_or(QStringList()));
        return {named(*written), refused, refused, causes};
    }
    if (!hasMailSystemSender(head))
        return {};
    const QString subject = subjectOf(head);
    const QString text = noticeText(parts);
    // The parts are not read again: the notice's reading takes their room.
    parts.clear();
    LineAnswers answers;
    const NoticeReading notice(text, answers);
    if (isDelayNotice(subject, notice) || reportsNoFailure(notice))
        return {};
    if (const std::optional<TranscriptReading> transcript =
            transcriptFailures(notice.text(), notice.givesUp(), answers, ourAddresses))
        return {named(transcript->failed.addresses()), notOurs(transcript->unsettled + transcript->refused.addresses()),
                notOurs(transcript->refused.addresses()), transcript->causes};
    // Mail systems mark their notices as automatic answers (RFC 3834 asks
    // them to), so the mark alone proves nothing; but an automatic answer
    // that gives no permanent reply code of its own and does not speak as a
    // failure notice ("this mailbox is not monitored; your message is
    // undeliverable") names no failed recipient.
    const bool failed = statesPermanentFailure(subject, notice) &&
                        (!isAutomaticAnswer(head) || givesAnswerOfClass(notice, QLatin1Char('5')) ||
                         speaksAsAFailureNotice(notice.text()));
    if (!hasNoEnvelopeSender(head) || !failed)
        return {};
    // The one recipient the notice is about: the quoted original's To, or
    // without a copy the one address it names, in its subject or in its
    // own words when they give a permanent answer.
    QList<FoundAddress> recipient = notOwn(quotedAddresses(quoted, QStringLiteral("To")), ours);
    if (recipient.size() > 1)
        return {};
    if (recipient.isEmpty()) {
        const std::optional<FoundAddress> sole = soleNamedAddress(subject, notice.text(), ours);
        if (sole && (!notOwn(addressesIn(subject), ours).isEmpty() || givesAnswerOfClass(notice, QLatin1Char('5'))))
            recipient << *sole;
    }
    if (recipient.isEmpty())
        return {};
    const FailureCause cause = causeOf(ownWords(notice.text()), ourAddresses);
    if (cause == FailureCause::RecipientsOwn)
        return {recipient};
    return {{}, {recipient[0].address}, {recipient[0].address}, {cause}};
}
