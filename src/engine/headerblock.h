#pragma once

#include <QDateTime>
#include <QString>

// The Date header's value, in English whatever the locale:
// "Sat, 12 Dec 2026  13:37:05 +0100" (two blanks before the time).
QString DateStampText(const QDateTime &localTime);

// The start of a mailing as the console shows it: "Dec 12 2026  01:37 PM".
QString StartDateText(const QDateTime &localTime);

// The X-Mailer, X-Sender, Date and From lines, each ending in CR LF.
QString BuildHeaderBlock(const QString &xMailerLine, const QString &fromAddress, const QString &displayName,
                         const QString &dateValue);

// The To line of a personalised message: the name in quotes and the address.
QString PersonalToLine(const QString &toName, const QString &address);
// The To line of a group message. Group text that holds an address (bare or
// "name <address>") names that mailbox; any other is the name of an RFC 5322
// group without members ("To: Weekly News:;"), "undisclosed-recipients"
// when the text is blank.
QString GroupToLine(const QString &toName);

// The X-URL value: "http://" put in front unless the URL begins with it.
QString XUrlValue(const QString &url);

// The Subject line, then the Reply-To, Errors-To and X-URL lines of the
// values that are not blank (the addresses already checked).
QString BuildSubjectBlock(const QString &subject, const QString &replyTo, const QString &errorsTo, const QString &xUrl);
