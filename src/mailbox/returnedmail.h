#pragma once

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
// report-type delivery-status.
bool declaresDeliveryReport(const QString &header);
// The header declares a report of another kind, such as a read receipt
// (report-type disposition-notification): never returned mail.
bool declaresOtherReport(const QString &header);

// The message comes from the mail system: its Return-Path is null, its From
// is MAILER-DAEMON or postmaster, it carries X-Failed-Recipients, or it is a
// delivery-status report. Mail servers mark their bounces as automatic
// (Auto-Submitted), so this is asked before the automatic-answer rule.
bool isFromMailSystem(const QString &header);

// An automatic answer: marked as automatic (Auto-Submitted other than "no",
// X-Autoreply, X-Autorespond, Precedence auto_reply), or its subject starts
// with "Automatic reply", "Auto:" or "Out of Office".
bool isAutomaticAnswer(const QString &header);
// An automatic answer, or a reply: its subject starts with a reply prefix
// (Re:, AW:, SV:, Antw:).
bool isReplyOrAutomatic(const QString &header);

// The recipients a returned message (a whole message) gives as failed, none
// of them in `own` (lower-case addresses), from the best evidence it holds:
// its X-Failed-Recipients field; else the Final-Recipient (or
// Original-Recipient) of each recipient whose Action is "failed", in its
// delivery-status parts or, without them, in its text; else the addresses
// its delivery transcript gives a 5xx answer; and only then, for a message
// from the mail system, the quoted original's To when it holds exactly one
// address that is not ours. The first of these the message holds decides,
// even when it names no failed recipient (a report of a delay). Names come
// from the quoted original's To or Cc line where it holds the address.
QList<FoundAddress> returnedRecipients(const QString &message, bool fromMailSystem, const QSet<QString> &own);

// The found addresses that are none of `own` (lower-case addresses).
QList<FoundAddress> notOwn(const QList<FoundAddress> &found, const QSet<QString> &own);
