#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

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

// RFC 5322 dot-atom-text: runs of atext joined by single dots.
bool isDotAtomText(QStringView text);

// The right side of the Message-IDs of a sender: the domain of its address
// when that is a dot-atom, as every domain name is; for a domain literal
// ("[192.0.2.1]"), which a msg-id cannot hold so, the machine's host name
// when that is a dot-atom, else "localhost".
QString MessageIdDomain(const QString &senderAddress);

// The Message-ID lines of one run of a mailing. Each left side holds the
// time the run began, a 128-bit random value drawn for the run from the
// system's source and the message's number in the run: no two messages, of
// one run or of runs of any program on any machine, share one.
class MessageIds
{
  public:
    MessageIds() = default;
    explicit MessageIds(const QString &domain);

    // "Message-ID: <left@domain>" and CR LF, a new one at every call.
    QString nextLine();

  private:
    QString m_head; // the line up to the message's number
    QString m_tail; // the domain and what ends the line
    quint64 m_count = 0;
};
