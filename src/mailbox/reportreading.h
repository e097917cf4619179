#pragma once

#include "mailbox/failuredecision.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The reading of a delivery report's layout: its per-recipient field groups
// (Final-Recipient, Original-Recipient, Action, Status, Diagnostic-Code), in
// a delivery-status part or flattened into a notice's text. It gathers what
// each group says of its recipient's failure; the one decision (see
// causeOf) tells whose it is.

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
                                           const QSet<QString> &refusedBeforeRecipient, QList<FailureCause> &causes);
