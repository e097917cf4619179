#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the mailbox processing reads a message beyond its subject: whether it
// is a delivery-status report, a reply or an automatic answer, and which
// addresses with which guessed names it names.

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
// report-type delivery-status.
bool declaresDeliveryReport(const QString &header);

// A reply or an automatic answer: marked as automatic (Auto-Submitted other
// than "no", X-Autoreply, X-Autorespond, Precedence auto_reply), or its
// subject starts with a reply prefix (Re:, AW:, SV:, Antw:) or with
// "Automatic reply", "Auto:" or "Out of Office".
bool isReplyOrAutomatic(const QString &header);

// The recipients whose Action is "failed" in the delivery-status part of a
// whole message: each Final-Recipient, else Original-Recipient. Their names
// come from the quoted original's To or Cc line where it holds the address.
// Nothing when the message holds no delivery-status part.
std::optional<QList<FoundAddress>> failedRecipients(const QString &message);
