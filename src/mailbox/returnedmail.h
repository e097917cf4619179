#pragma once

#include "mailbox/failuredecision.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// How the mailbox processing reads a message beyond its subject: whether it
// is a delivery report, comes from the mail system, is a reply or an
// automatic answer, and which addresses with which guessed names it names.

// An address found in a message, with its owner's guessed names.
struct FoundAddress
{
    QString address;
    QString firstName;
    QString lastName;
};

// Every valid address of a header value (encoded words decoded first), in
// order, with the names the address finder guesses around it.
QList<FoundAddress> addressesIn(const QString &value);

// The header declares a delivery-status report: multipart/report with
// report-type delivery-status, or with no report-type at all (some mail
// systems leave it out), whose parts then tell.
bool declaresDeliveryReport(const QString &header);
// The header declares a report of another kind, such as a read receipt
// (report-type disposition-notification): never returned mail.
bool declaresOtherReport(const QString &header);

// The From's address is the mail system's: its local part is MAILER-DAEMON,
// postmaster, MDaemon or one of their like, whatever name is shown beside
// it, or it is the null address ("<@>", as Courier writes it). Anyone can
// send with an empty envelope sender (automatic answers are asked to) or
// under any name, so those tell nothing.
bool hasMailSystemSender(const QString &header);
// The header carries failure evidence of its own: it declares a
// delivery-status report or holds X-Failed-Recipients.
bool carriesFailureReport(const QString &header);
// Mail from the mail system: a mail-system sender, or a header that carries
// failure evidence. Never a subscription request.
bool isFromMailSystem(const QString &header);

// An automatic answer: marked as automatic (Auto-Submitted other than "no",
// X-Autoreply, X-Autorespond, Precedence auto_reply), or its subject starts
// with "Automatic reply", "Auto:" or "Out of Office".
bool isAutomaticAnswer(const QString &header);
// An automatic answer, or a reply: its subject starts with a reply prefix
// (Re:, AW:, SV:, Antw:) or it has an In-Reply-To field. Such mail is never
// returned mail unless its header carries failure evidence.
bool isReplyOrAutomatic(const QString &header);

// What a returned message gives: the recipients it shows to have failed,
// and those its transcript lists without telling what became of them or
// whose failure is not their own (not ours), for which the message must
// stay where the user can read it; of those, the ones whose failure it
// gives is not their own (a refusal of our mail, a limit, a loop, a
// permanent answer without a cause of theirs).
struct ReturnedRecipients
{
    QList<FoundAddress> failed;
    QStringList unsettled;
    QStringList notTheirOwn;
    QList<FailureCause> causes; // why those are not their own, each once
};

// The recipients a returned message gives as failed: `message` is its
// bytes as they came (its header and at least the start of its body, one
// character per byte), each text part read in the character set it
// declares. None of them is in `own` (mailbox keys) nor the address a
// report it returns was sent to (ours). From the best evidence it holds:
// its X-Failed-Recipients field; else the Original-Recipient (the address
// as the sender gave it) and the Final-Recipient of each recipient whose
// Action is "failed" (or, flattened without an Action, whose Status or
// Diagnostic-Code is permanent), in its delivery-status parts (also of a
// report attached as a message, or forwarded inside one) or, without them,
// in its text; else, for a notice from a mail-system sender that is no
// delay (see isDelayNotice) and whose own words tell of no message
// delivered, held or waiting (see reportsNoFailure), the addresses its own
// text (before the copy of the returned message, an SMTP session's
// transcript included) gives a 5xx answer (a 4xx one when it says it gave
// up) or a mail system's words of failure without a code, or lists under a
// statement of permanent failure; and only then, for such a notice that is
// no automatic answer (or whose text gives a 5xx answer or speaks as a mail
// system's failure notice), without an envelope sender of its own, that
// states a permanent failure, the quoted original's To when it holds
// exactly one address that is not ours, or without a quoted To, the one
// address its subject (or, with a 5xx answer, its own words) names when it
// names no other. The first of these the message holds decides, even when
// it names no failed recipient (a report of a delay). Only a failure that
// shows the recipient's own failure names it (see causeOf). A
// forward's failure ("ann@new.test (generated from ann@old.test)", as an
// Original-Recipient) names the address we mailed beside its target. A message without a
// text part is read by the text of its HTML parts, each table cell a line.
// Names come from the quoted original's To or Cc line where it holds the
// address.
ReturnedRecipients returnedRecipients(const QByteArray &message, const QSet<QString> &own);

// The found addresses that are none of `own` (mailbox keys).
QList<FoundAddress> notOwn(const QList<FoundAddress> &found, const QSet<QString> &own);
