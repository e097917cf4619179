#include "mailbox/returnedmail.h"

#include "common/addressfield.h"
#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "common/mimeparts.h"
#include "import/addressscan.h"
#include "import/mdlparser.h"
#include "mailbox/failuredecision.h"
#include "mailbox/noticeaddresses.h"
#include "mailbox/noticereading.h"
#include "mailbox/reportreading.h"
#include "mailbox/transcriptreading.h"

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

// The notice's own words of a failure, where no layout gives its answer
// apart.
RecipientFailure ownWords(const QString &text)
{
    RecipientFailure failure;
    failure.words = text;
    return failure;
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

// The recipients of a report's groups whose answer the notice's text gives
// as one before any recipient was offered (see refusedBeforeRecipient); the
// text is read for them only where the notice holds such groups.
QSet<QString> reportsRefusedBeforeRecipient(const QList<MimePart> &parts)
{
    const bool groups = std::any_of(parts.cbegin(), parts.cend(), [](const MimePart &part) {
        return isDeliveryStatusPart(part) ||
               (isText(part) && part.text.contains(QLatin1String("-Recipient"), Qt::CaseInsensitive));
    });
    return groups ? refusedBeforeRecipient(noticeText(parts)) : QSet<QString>();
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
    const QSet<QString> before = reportsRefusedBeforeRecipient(parts);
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
