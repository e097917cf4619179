#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The one decision of the returned-mail rules: whether what a notice says of
// one recipient's failure shows the recipient's own permanent failure, is
// about us, or names nobody. Each layout's reading (a report's field groups,
// a transcript's entries, a notice's own words) only gathers what the notice
// says of a recipient into a RecipientFailure; every layout is decided here.

// Our own addresses by their mailbox keys (the sender, the Reply-To, the
// mailbox being read), with their domains, one of which a text names after
// an "@" before it can name one of them.
class OurAddresses
{
  public:
    explicit OurAddresses(const QSet<QString> &keys);
    bool contains(const QString &address) const;
    // Whether a text may name one of them: one of their domains follows an
    // "@" in it.
    bool mayBeIn(QStringView text) const;

  private:
    QSet<QString> m_keys;
    QStringList m_domains;
};

// The command a server's answer was given to, where the notice tells it.
enum class SmtpStage {
    Unknown,         // the notice does not tell it apart from the answer's words
    BeforeRecipient, // the greeting, HELO, EHLO, STARTTLS, AUTH or MAIL FROM
    Recipient,       // RCPT TO or later
};

// What a notice says of one recipient's failure: a report's Status, the
// server's answer (a Diagnostic-Code, a transcript entry's lines), the
// command it answered, and the notice's own words around it. Any of them
// may be empty; what names one of our own addresses is read from them.
struct RecipientFailure
{
    QString status;
    QString answer;
    SmtpStage stage = SmtpStage::Unknown;
    QString words;
};

// Why a failure names its recipient or nobody: the recipient's own failure,
// or one about us or without a cause of theirs.
enum class FailureCause {
    RecipientsOwn,      // an unknown, disabled, closed, full or unroutable mailbox or domain
    BeforeAnyRecipient, // at the greeting or in answer to HELO, EHLO, STARTTLS, AUTH or MAIL FROM
    OurLimits,          // our own account's sending quota or daily limit
    AboutOurAddress,    // an answer that names only addresses of ours
    OurSender,          // our sender refused, by its status or its words
    RefusalOfOurMail,   // our server, content, size, authentication or a policy refused
    LimitOrLoop,        // a limit of rate or volume, a loop, a routing or list failure
    NoCause,            // a permanent answer that names no cause
};

// The cause of a failure. Only positive evidence names the recipient: a
// status of its address, mailbox or domain (X.1.x but our sender's X.1.7,
// X.1.8 and X.1.90; X.2.1, X.2.2, X.4.4, each read whole: X.2.121 is no
// X.2.1), or words of an unknown, invalid, disabled, closed, suspended,
// frozen or non-existent user, mailbox, account, address or domain in the
// languages the rules read, also inside a policy answer ("550 5.7.1
// Recipient address rejected: User unknown"), or of a full mailbox, or
// "mailbox unavailable" where no status says otherwise. What is about us is
// decided first, whatever its status: an answer given before any recipient
// was offered (the stage gathered, or the words "in reply to MAIL FROM
// command", "after MAIL FROM"), our account's limits, an answer about one
// of our addresses ("550 5.1.1 <news@ourcompany.test>: Recipient address
// rejected"), our sender refused ("Sender address rejected", "Invalid
// Sender", "Sender denied", "sender domain", "Emetteur invalide", "Absender
// abgelehnt", "发件人被拒绝"), unless its words beside those tell of the
// recipient's own failure. A refusal of our mail (X.7.x, X.6.x, X.3.4, a
// block, spam, a policy), a limit or a loop, or a permanent answer without
// such words names nobody. A failure without a permanent answer (a
// temporary one the mail system gave up on, an address listed under a
// statement of permanent failure) names the recipient unless it is of those
// kinds.
FailureCause causeOf(const RecipientFailure &failure, const OurAddresses &ours);

// Adds a cause to those found, once.
void addCause(QList<FailureCause> &causes, FailureCause cause);

// The cause in the words the status line shows ("a refusal of our sender").
QString describedCause(FailureCause cause);

// Whether a text tells of an answer given before any recipient was offered:
// at the greeting ("after initial connection", "refused to talk to me") or
// in answer to HELO, EHLO, STARTTLS, AUTH or MAIL FROM ("in reply to MAIL
// FROM command", "after MAIL FROM").
bool failsBeforeAnyRecipient(const QString &text);

// Whether a text holds words of an unknown, invalid, disabled or
// non-existent user, mailbox, address or domain, in the languages the rules
// read ("User unknown", "No such user", "Utente inesistente", "收件人地址不存在").
bool tellsOfUnknownRecipient(QStringView text);
