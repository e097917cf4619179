#pragma once

#include "engine/engineerrorlog.h"
#include "engine/enginenotice.h"
#include "engine/fieldrecord.h"
#include "engine/greeting.h"
#include "engine/headerblock.h"
#include "engine/mergefields.h"
#include "engine/mimeassembly.h"
#include "engine/sendsettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The addresses and URL of a mailing, as the delivery options give them.
struct MailingAddresses
{
    QString FromAddress;
    QString ErrorsTo;
    QString ReplyTo;
    QString XURL;
};

// What a mailing sends of its Message row.
struct MessageContent
{
    QString subject;
    QString fromName; // the sender's display name
    QString plainText;
    QString html;
    QString attachments; // ";"-separated file paths
    int sendType = 0;    // 0 plain text, 1 HTML, 2 both
    int addressType = 0; // 1 personal To
    int greetingType = 0;
    GreetingSettings greeting;
};

// The content of a Message row, Null read as empty text or 0.
MessageContent messageContentFromRow(const FieldRecord &message);

// Builds the messages of one mailing: the header block, the MIME bodies and
// their merge segments once, then the text of each message sent.
class MessageComposer
{
  public:
    enum class Start { Ready, AddressRefused };

    // Builds everything that is the same for every recipient. A sender,
    // reply or error address that fails the address check, or whose local
    // part is not ASCII, is refused with its notice; the headers carry each
    // without angle brackets and with its domain in ASCII form. listColumns
    // are the columns of the mailing's list.
    Start prepare(const MailingAddresses &addresses, const MessageContent &content, const QStringList &listColumns,
                  const SendSettings &settings, const QDateTime &startTime);

    // The merge tags that name no column of the list: those of the message
    // text first, then those of the header block.
    QStringList invalidFields() const { return m_invalidFields; }

    // One message per recipient: the message holds a valid merge field, or
    // asks for a personal To line or a personal greeting.
    bool personalizedMode() const { return m_personalized; }

    // The message for one recipient (its list row) with the To line's name;
    // the To line's address is the row's, as mailboxAddress and
    // asciiDomainAddress give it. Each message has a Message-ID of its own,
    // on the line after the To line.
    MimeMessage personalizedMessage(const FieldRecord &recipient, const QString &toName);
    // The message of a block of recipients, To line with the group text.
    MimeMessage groupMessage(const QString &toName);

    // Where a message holding the end marker is recorded; none: not recorded.
    void setErrorLog(EngineErrorLog *log) { m_errorLog = log; }
    // Where a refused address is told; none: it is not told.
    void setNotices(EngineNotices notices) { m_notices = std::move(notices); }

    // True when the recipient's domain is one that wants text only.
    bool CheckDomain(const QString &address) const;

    // The sender's address as the envelope and headers carry it.
    QString senderAddress() const { return m_senderAddress; }
    QString startDateText() const { return m_startDateText; }

  private:
    MimeMessage finish(QString text, const QList<QByteArray> &tail) const;
    Start refuse(EngineNotice::Kind refusal) const;

    SendSettings m_settings;
    QStringList m_textOnlyDomains;
    MessageContent m_content;
    QString m_startDateText;
    QString m_senderAddress;
    QString m_headerBlock;
    MessageIds m_messageIds;
    MimeMessage m_mail;
    MimeMessage m_textOnly; // for domains that want text only
    MergeSegments m_headerSegments;
    MergeSegments m_bodySegments;
    MergeSegments m_textOnlySegments;
    QStringList m_invalidFields;
    bool m_personalized = false;
    EngineErrorLog *m_errorLog = nullptr;
    EngineNotices m_notices;
};
