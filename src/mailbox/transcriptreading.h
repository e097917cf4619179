#pragma once

#include "mailbox/failuredecision.h"
#include "mailbox/noticeaddresses.h"
#include "mailbox/noticereading.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The reading of a delivery transcript's layout: the entries of a notice's
// own text, each an address with the lines after it (Postfix's "<ann@x.test>:
// host mx said: 550 ...", Exim's address over "SMTP error from remote mail
// server after RCPT TO:", an SMTP session's "RCPT TO:<ann@x.test>", a
// hosted suite's address over "Remote server returned '550 ...'", a label
// and its address as a table's cells give them, a reason under its label).
// It gathers each entry's lines; the one decision (see causeOf) tells whose
// failure they show.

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

// The mailbox keys of the recipients whose entry in a notice's text (a
// paragraph that begins with or holds their line) gives its answer as one
// before any recipient was offered ("<ann@x.test>: host mx said: 501 5.1.0
// Invalid Sender (in reply to MAIL FROM command)"): the report beside the
// text gives the answer, the text the command it answered.
QSet<QString> refusedBeforeRecipient(const QString &text);

// The addresses a delivery transcript gives as failed. An entry (see
// entryOf) runs with the lines after it up to a blank line or the next
// entry, each read without its trailing blanks; its answer is the first
// reply code in them, or else a mail system's words of failure without a
// code. Those answered 5xx failed, as do the entries of a list under a
// statement of permanent failure (up to the next text between entries),
// and those answered 4xx when the notice says its mail system gave up; but
// an entry whose lines do not show the recipient's own failure (see
// causeOf) is refused, not failed. An entry whose paragraph ends
// without an answer takes it from a reason's label that begins the next
// ("退信原因：550 ...", or "退信原因" alone with the reason on the lines
// under it, as a table's rows or a heading set it). The address a target
// was forwarded from fares as the target. Nothing when no entry holds an
// answer. `gaveUp`: the text says its mail system gave up (see
// statesGivingUp); `answers` reads the lines.
std::optional<TranscriptReading> transcriptFailures(const QString &text, bool gaveUp, LineAnswers &answers,
                                                    const OurAddresses &ours);
