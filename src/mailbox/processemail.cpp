#include "mailbox/processemail.h"

#include "common/addressfield.h"
#include "common/databasequeries.h"
#include "common/generalprocedures.h"
#include "common/mailheaders.h"
#include "common/settingssection.h"
#include "common/stores/deliveryoptionsstore.h"
#include "import/clsdatamodule.h"
#include "import/mdlparser.h"
#include "import/namerules.h"
#include "listdb/templistnames.h"
#include "mailbox/returnedmail.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/textcodec.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/usercharacters.h"
#include "platform/vberror.h"
#include "platform/wordbreaks.h"
#include "socket/clssocket.h"

#include <QDateTime>
#include <QElapsedTimer>

bool gbStopPOPProcessing = false;

namespace {

// The error number on which a failed connection is told as such.
constexpr int ConnectionProblemError = 26721;

const QString CrLf = QStringLiteral("\r\n");
constexpr short ReplyTimeoutSeconds = 30;
// The processor's own limit runs a little past the socket's, so the socket's
// time-out, which also closes the connection, is the one normally seen.
constexpr qint64 OwnTimeoutMs = (ReplyTimeoutSeconds + 5) * 1000;
// However steadily a reply trickles in, it ends within these; a whole
// message, which may carry attachments, gets longer than any other reply.
constexpr qint64 ReplyLimitMs = 2 * 60 * 1000;
constexpr qint64 MessageReplyLimitMs = 10 * 60 * 1000;
// What the rules read of a message: its header and the start of its body,
// where every delivery report and notice stands. The rest is dropped as it
// arrives; a header longer than this cannot be judged.
constexpr qint64 JudgedBytes = 1024 * 1024;

const char *const CreatePopTemp =
    "CREATE TABLE POPTemp(EAddress TEXT(255) COLLATE NOCASE CONSTRAINT EAddress PRIMARY KEY, "
    "FirstName TEXT(255) COLLATE NOCASE, LastName TEXT(255) COLLATE NOCASE, [Date] TEXT(50) COLLATE NOCASE, "
    "MessageSubject LONGTEXT COLLATE NOCASE)";

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

bool matchesBuiltInRules(const QString &s)
{
    return (containsAny(s, {"Delivery", "Mail", "Notice"}) &&
            containsAny(s, {"Failure", "Failed", "Error", "Rejected"})) ||
           (containsAny(s, {"Message", "Mail"}) &&
            containsAny(s, {"Undeliverable", "Return", "Returned", "Unrouteable", "Unresolvable", "Undelivered",
                            "Rejected", "Nondeliverable"})) ||
           (containsAny(s, {"Message", "Mail"}) && containsAny(s, {"Not"}) &&
            containsAny(s, {"Deliverable", "Delivered"})) ||
           (containsAny(s, {"Returned Mail", "Warning"}) &&
            containsAny(
                s, {"Invalid Address", "Not Our Domain", "Could Not Deliver", "Could Not Send", "User Unknown"})) ||
           containsAny(s, {"No Such User", "Undeliverable:"}) ||
           (containsAny(s, {"UnSent"}) && containsAny(s, {"Returned to sender"})) ||
           (containsAny(s, {"Unknown"}) && containsAny(s, {"User", "Recipient"})) ||
           containsAny(s, {"Problems delivering your mail", "Non-delivery notification"}) ||
           // Exchange's word for "Undeliverable" in the languages it is met in most.
           containsAny(s, {"Unzustellbar", "Non remis", "Non recapitabile", "No se puede entregar", "Onbestelbaar",
                           "Niedostarczalne"});
}

// A text as phrases are matched in it: its code points, composed (a letter
// typed as one code point matches it written as two), and beside them the
// same code points case-folded.
struct PhraseText
{
    explicit PhraseText(const QString &text)
        : composed(text.normalized(QString::NormalizationForm_C))
        , points(composed.toUcs4())
    {
        folded.reserve(points.size());
        for (const uint c : std::as_const(points))
            folded << QChar::toCaseFolded(char32_t(c));
    }

    // Whether ICU's word rules break the text before code point `at`; the
    // text is broken once, when first asked.
    bool wordBreakAt(qsizetype at) const
    {
        if (!breaks)
            breaks = wordBreaks(composed);
        return breaks->at(at);
    }

    QString composed;
    QList<uint> points;
    QList<uint> folded;
    mutable std::optional<QList<bool>> breaks;
};

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Whether a phrase found in the text has a word's edge at `at`, where its
// code point `inner` meets the text's code point at `outer` (outside the
// text at its start or end). An edge that is no letter, number or mark
// needs nothing beside it. Otherwise, in scripts written with blanks, what
// stands beside it is the text's start or end, a blank, punctuation or a
// symbol of any script, never another letter, number or mark
// ("unsubscribe" is in "Unsubscribe!" and "(unsubscribe)", not in
// "unsubscribed" or "resubscribe"). Where either letter is of a script
// written without blanks, ICU's word rules must break the text there ("退订"
// is in "请退订", not in "退订单", which reads 退|订单).
bool isWordEdge(const PhraseText &text, qsizetype at, char32_t inner, qsizetype outer)
{
    if (!isWordCharacter(inner) || outer < 0 || outer == text.points.size())
        return true;
    const char32_t beside = text.points[outer];
    if (!isWordCharacter(beside))
        return true;
    return (isOfScriptWithoutBlanks(inner) || isOfScriptWithoutBlanks(beside)) && text.wordBreakAt(at);
}

// Whether the phrase stands in the text as a word of its own: both its
// edges are a word's edges. Every occurrence counts; one pass over the text
// (Knuth-Morris-Pratt) and at most one breaking of it into words, so a
// subject of any length is read in time linear in it.
bool holdsAsWord(const PhraseText &text, const PhraseText &phrase)
{
    const QList<uint> &p = phrase.folded;
    const qsizetype m = p.size();
    if (m == 0)
        return false;
    QList<qsizetype> border(m, 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p[i] != p[k])
            k = border[k - 1];
        if (p[i] == p[k])
            ++k;
        border[i] = k;
    }
    const QList<uint> &t = text.folded;
    for (qsizetype i = 0, k = 0; i < t.size(); ++i) {
        while (k > 0 && t[i] != p[k])
            k = border[k - 1];
        if (t[i] == p[k])
            ++k;
        if (k < m)
            continue;
        const qsizetype start = i + 1 - m;
        const qsizetype end = i + 1;
        k = border[k - 1];
        if (isWordEdge(text, start, text.points[start], start - 1) && isWordEdge(text, end, text.points[end - 1], end))
            return true;
    }
    return false;
}

// The socket gives a reply one character per byte. Mail may carry UTF-8 in
// its header (internationalised addresses and names) as well as older 8-bit
// text: each line is read as UTF-8 where it is valid UTF-8, else as
// Windows-1252. A line is no file: bytes FE FF at its start are text.
QString mailText(const QString &reply)
{
    const QByteArray bytes = reply.toLatin1();
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n'))
        lines << decodeUtf8OrWindows1252(line);
    return lines.join(QLatin1Char('\n'));
}

QString withoutStatusLine(const QString &reply)
{
    const qsizetype lineEnd = reply.indexOf(CrLf);
    return lineEnd < 0 ? reply : reply.mid(lineEnd + 2);
}

QString stripQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

// The mailbox keys of the addresses the program sends as and receives its
// returned mail at: the sender address of the settings, every From,
// Reply-To and Errors-To of the delivery options, and the POP3 account's
// user name when it is an address.
QSet<QString> programAddresses(const QString &accountUser)
{
    QStringList texts = DeliveryOptionsStore().senderAddresses();
    texts << SettingsSection(appFile(QLatin1String(AppNames::SettingsFile)), QStringLiteral("ApplicationDefaults"))
                 .text("SendersEmailAddress")
          << accountUser;
    QSet<QString> own;
    for (const QString &text : std::as_const(texts))
        for (const FieldMailbox &mailbox : fieldMailboxes(text))
            if (IsValidEmailAddress(mailbox.address))
                own.insert(mailboxKey(mailbox.address));
    return own;
}

// A display name's words without those that hold an address, which name
// no one ("Anna (anna@old.example)" is Anna).
QString nameWithoutAddresses(const QString &name)
{
    QStringList words;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts))
        if (!word.contains(u'@'))
            words << word;
    return words.join(u' ').remove(u'"');
}

// A mailbox's address with the names its display name (or comment) gives,
// else its address: the names are guessed as from "Name" <address>, where
// no name can hide the address.
FoundAddress namedAddress(const FieldMailbox &mailbox)
{
    const QString &address = mailbox.address;
    const QString name = nameWithoutAddresses(mailbox.name);
    const bool named = !name.isEmpty();
    const QString text = named ? u'"' + name + QStringLiteral("\" <") + address + u'>' : address;
    const auto start = qint32(named ? text.size() - address.size() : 1);
    FoundAddress found{address, {}, {}};
    ParseNamesNearAddress(text, start, start + qint32(address.size()) - 1, named,
                          address.left(address.lastIndexOf(u'@')), found.firstName, found.lastName);
    if (found.firstName.compare(nameNotFound(), Qt::CaseInsensitive) == 0)
        found.firstName.clear();
    return found;
}

QString fieldOf(const QString &text, const char *name)
{
    return headerField(text, QLatin1String(name)).value_or(QString());
}

} // namespace

ProcessEMail::ProcessEMail(QObject *parent)
    : QObject(parent)
    , m_popMain(new clsSocket(this))
{
    m_popMain->setPort(QStringLiteral("110"));
    m_popMain->setReplyLimit(JudgedBytes);
    connect(m_popMain, &clsSocket::POPStatus, this, &ProcessEMail::onPopStatus);
    // A transport failure (refused, unreachable) has no POP3 status of its own.
    connect(m_popMain, &clsSocket::error, this, [this](short, const QString &description, const QString &) {
        ++m_activity;
        m_connected = false;
        if (m_loginWait) {
            m_loginWait = false;
            emit showCurrentOperation(QStringLiteral("Not Connected"));
            emit showCurrentOperation(description);
            emit connectionNotEstablished();
        }
    });
}

ProcessEMail::~ProcessEMail() = default;

void ProcessEMail::setSearchVariables(bool bDeleteMessages, bool bSearchAllMessages,
                                      const std::optional<QStringList> &sSearchString)
{
    m_deleteProcessed = bDeleteMessages;
    m_takeEveryMessage = bSearchAllMessages;
    m_phrases = sSearchString;
}

bool ProcessEMail::connectToMailBox(const QString &sServerName, const QString &sUsername, const QString &sPassword,
                                    quint16 nPortNum, bool bShowStatus)
{
    try {
        if (bShowStatus)
            emit showCurrentOperation(QStringLiteral("Connecting to MailBox..."));
        m_popMain->setPort(QString::number(nPortNum));
        m_popMain->setHostName(sServerName);
        m_popMain->setUsername(sUsername);
        m_accountUser = sUsername;
        m_popMain->setPassword(sPassword);
        m_popMain->setTimeoutLength(ReplyTimeoutSeconds);
        m_popMain->setCommandSet(CS_POP);
        m_connected = false;
        m_sawGreeting = false;
        m_loginWait = true;
        m_popMain->connect();
        // A server that closes before the login ends has said all it will.
        waitForServer([this] { return !m_loginWait || (m_sawGreeting && !m_popMain->IsConnected()); }, ReplyLimitMs);
        if (m_loginWait && !m_timedOut && !m_stopped) {
            m_loginWait = false;
            emit showCurrentOperation(QStringLiteral("Not Connected"));
            emit connectionNotEstablished();
        }
        m_loginWait = false;
        return m_connected;
    } catch (const VbError &e) {
        MsgBox(QString::number(e.number()));
        if (e.number() == ConnectionProblemError)
            MsgBox(QStringLiteral("Problem connecting"));
        return false;
    }
}

// Runs the loop until done(). A wait also ends as a time-out when nothing at
// all has come from the server for a whole time-out or the wait has taken
// limitMs in all, and at a stop request; after either every later wait of
// this processor ends at once.
bool ProcessEMail::waitForServer(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = scaledInterval(limitMs);
    for (;;) {
        if (done())
            return true;
        if (m_timedOut || m_stopped)
            return false;
        if (gbStopPOPProcessing) {
            stopSession();
            return false;
        }
        const qint64 left = limit - clock.elapsed();
        const quint64 seen = m_activity;
        if (left <= 0 || !waitUntil([&] { return done() || m_timedOut || gbStopPOPProcessing || m_activity != seen; },
                                    std::min<qint64>(scaledInterval(OwnTimeoutMs), left))) {
            onTimedOut();
            return false;
        }
    }
}

// A reply may be part-way: the conversation cannot go on, so it is closed.
void ProcessEMail::stopSession()
{
    m_stopped = true;
    m_loginWait = m_deletionWait = m_quitWait = false;
    m_popMain->DisConnect();
    m_connected = false;
}

void ProcessEMail::onTimedOut()
{
    m_timedOut = true;
    m_loginWait = m_deletionWait = m_quitWait = false;
    m_popMain->DisConnect();
    m_connected = false;
    emit showCurrentOperation(QStringLiteral("The connection has timed out."));
    if (m_reading > 0)
        emit showCurrentOperation(QStringLiteral("The server stopped sending ") + readingName() + QLatin1Char('.'));
    emit showCurrentOperation(QStringLiteral("Verify your connection and try again."));
}

// "message 2 of 3", with its subject once the walk has read it.
QString ProcessEMail::readingName() const
{
    constexpr qsizetype LongestSubject = 100;
    QString name = QStringLiteral("message %1 of %2").arg(m_reading).arg(m_popMain->MessageCount());
    if (m_reading == m_walkMessage && !m_walkSubject.isEmpty()) {
        const QString shown = userCharactersLeft(m_walkSubject, LongestSubject);
        name += QStringLiteral(" (\"") + shown +
                (shown.size() < m_walkSubject.size() ? QString(QChar(0x2026)) : QString()) + QStringLiteral("\")");
    }
    return name;
}

void ProcessEMail::onPopStatus(const QString &, int code, const QString &description)
{
    ++m_activity;
    const auto refuseLogin = [this](const QString &text, const QString &why = QString()) {
        emit showCurrentOperation(text);
        if (!why.isEmpty())
            emit showCurrentOperation(why);
        emit connectionNotEstablished();
        m_loginWait = false;
    };
    switch (code) {
    case POP_CONNECTED:
        m_sawGreeting = true;
        emit showCurrentOperation(QStringLiteral("Connected...Checking UserName..."));
        break;
    case POP_CONNECTFAILED:
        refuseLogin(QStringLiteral("Not Connected"));
        break;
    case POP_MESSAGEDELETED:
    case POP_MESSAGENOTDELETED:
        m_messageDeleted = code == POP_MESSAGEDELETED;
        m_deletionWait = false;
        break;
    case POP_LISTRETRIEVED:
        emit showCurrentOperation(QStringLiteral("Message List Retrieved... Processing."));
        m_connected = true;
        m_loginWait = false;
        break;
    case POP_FAILEDLISTRETRIEVE:
        // A refusal leaves the conversation open; a listing the client gave
        // up (one that never ended) closed it, and its words alone say why:
        // the host did communicate.
        refuseLogin(m_popMain->IsConnected()
                        ? QStringLiteral("Message list command failed... Unable to communicate with host.")
                        : description);
        break;
    case POP_PASSWORDACCEPTED:
        emit showCurrentOperation(QStringLiteral("Password Ok.  Retrieving Mail Drop."));
        break;
    case POP_PASSWORDFAILED:
        refuseLogin(QStringLiteral("Password or Username failed, check both."), serverAnswer());
        break;
    case POP_QUITSUCCESS:
    case POP_QUITFAILED:
        m_quitConfirmed = code == POP_QUITSUCCESS;
        m_quitWait = false;
        break;
    case POP_RETRIEVEDMESSAGE:
    case POP_RETRIEVEDHEADER:
    case POP_UIDLRETRIEVED:
        m_fetchDone = true;
        break;
    case POP_FAILEDMESSAGERETRIEVE:
    case POP_HEADERFAILED:
    case POP_UIDLFAILED:
        // An answer all the same: the conversation goes on, unless the
        // client had to end it, which the description then says.
        m_fetchRefused = true;
        m_refusal = description;
        break;
    case POP_STATSUCCESS:
        emit showCurrentOperation(QStringLiteral("Recieved Mail Drop... Getting Message List."));
        break;
    case POP_STATFAILED:
        refuseLogin(QStringLiteral("Mail Drop command failed...Unable to communicate with host."));
        break;
    case POP_USERSUCCESS:
        emit showCurrentOperation(QStringLiteral("User ok...Checking Password..."));
        break;
    case POP_USERFAILED:
        refuseLogin(QStringLiteral("UserName Failed"), serverAnswer());
        break;
    case POP_TIMEOUT:
        onTimedOut();
        break;
    default:
        break;
    }
}

// A login refused for something other than the name or the password (a
// server that takes none without TLS: "-ERR [AUTH] Plaintext authentication
// disallowed ...") says so only in its own answer: its status line, shown as
// it came up to the longest a server may send, the password never.
QString ProcessEMail::serverAnswer() const
{
    constexpr qsizetype LongestStatusLine = 512;
    QString line = m_popMain->Data().section(u'\n', 0, 0).trimmed();
    if (const QString password = m_popMain->password(); !password.isEmpty())
        line.replace(password, QStringLiteral("****"));
    if (line.isEmpty())
        return {};
    const QString shown = userCharactersLeft(line, LongestStatusLine);
    return QStringLiteral("The server answered: ") + shown +
           (shown.size() < line.size() ? QString(QChar(0x2026)) : QString());
}

void ProcessEMail::reportLostConnection()
{
    if (m_lostShown)
        return;
    m_lostShown = true;
    MsgBox(QStringLiteral("Connection to host '") + m_popMain->HostName() + QStringLiteral("' was lost."));
}

// Sends a request and waits for its whole reply: True when it came, False
// when the server refused it or the session ended (m_connected is then
// False; a lost connection is told once, a stop is not).
bool ProcessEMail::fetch(const std::function<void()> &send, qint64 limitMs)
{
    m_fetchDone = false;
    m_fetchRefused = false;
    send();
    waitForServer(
        [this] {
            if (m_fetchDone || m_fetchRefused)
                return true;
            m_connected = m_popMain->IsConnected();
            return !m_connected;
        },
        limitMs);
    if (m_fetchRefused && !m_popMain->IsConnected()) {
        emit showCurrentOperation(m_refusal);
        m_connected = false;
    }
    if (m_timedOut || m_stopped)
        m_connected = false;
    if (!m_connected && !m_stopped)
        reportLostConnection();
    return m_connected && m_fetchDone;
}

// The complete server reply, or an empty text when the server refused the
// fetch, does not hold the number, or the session ended: a header as text,
// a whole message as the bytes it came in, one character each.
QString ProcessEMail::retrieve(Fetch what, qint32 number)
{
    // The socket library sends nothing for a number the server does not hold.
    if (number < 1 || number > m_popMain->MessageCount())
        return {};
    const bool header = what == Fetch::Header;
    const auto send = [this, number, header] {
        if (header)
            m_popMain->GetHeader(number);
        else
            m_popMain->GetMessage(number);
    };
    m_reading = number;
    const bool fetched = fetch(send, header ? ReplyLimitMs : MessageReplyLimitMs);
    m_reading = 0;
    if (!fetched)
        return {};
    return header ? mailText(m_popMain->ReturnedHeader()) : m_popMain->ReturnedMessage();
}

// A server without UIDL leaves the unique ids not offered.
void ProcessEMail::readUniqueIds()
{
    m_idOfNumber.clear();
    m_numberOfId.clear();
    m_uniqueIdsOffered = fetch([this] { m_popMain->GetUniqueIDs(); }, ReplyLimitMs);
    if (!m_uniqueIdsOffered)
        return;
    m_idOfNumber = m_popMain->UniqueIDs();
    for (auto it = m_idOfNumber.cbegin(); it != m_idOfNumber.cend(); ++it)
        m_numberOfId.insert(it.value(), m_numberOfId.contains(it.value()) ? 0 : it.key());
}

bool ProcessEMail::IsBounceSubject(const QString &subject, bool builtInRules, const std::optional<QStringList> &phrases)
{
    if (builtInRules)
        return matchesBuiltInRules(subject);
    if (!phrases)
        return false;
    const PhraseText text(subject);
    for (const QString &phrase : *phrases)
        if (holdsAsWord(text, PhraseText(phrase.trimmed())))
            return true;
    return false;
}

// Mail from the mail system is never a request, whatever the mode: it stays
// on the server for the returned-mail run. Looking for returned mail, a
// report other than a delivery report (a read receipt) never counts; a
// header that carries a delivery report or a field of failed recipients,
// and a notice from a mail-system sender, are judged by their evidence
// whatever their subject's language and their marks of automatic mail or
// replies (mail systems mark their notices so); otherwise a reply or an
// automatic answer never counts. Taking senders, an automatic answer is nobody's
// request, unless every message is wanted.
bool ProcessEMail::picks(const QString &header, const QString &subject, bool builtInRules, bool returnedMail) const
{
    if (!returnedMail && isFromMailSystem(header))
        return false;
    if (builtInRules || returnedMail) {
        if (declaresOtherReport(header))
            return false;
        if (returnedMail && (carriesFailureReport(header) || hasMailSystemSender(header)))
            return true;
        if (isReplyOrAutomatic(header))
            return false;
    } else if (!m_takeEveryMessage && isAutomaticAnswer(header)) {
        return false;
    }
    return m_takeEveryMessage || IsBounceSubject(subject, builtInRules, m_phrases);
}

// What a picked message gives: its sender (its From read as a list cell
// reads it, standing in `failed` unless it is ours, never an address its
// display name shows), or for returned mail the recipients it gives as
// failed. A lost connection while the whole message is fetched leaves
// m_connected False.
ReturnedRecipients ProcessEMail::harvest(qint32 number, const QString &header, bool returnedMail)
{
    if (!returnedMail)
        return {notOwn(sender(number, fieldOf(header, "From")), m_ownAddresses)};
    // A message listed past the largest the client reads would end the
    // session part-way: it is left alone, and the walk goes on.
    const qint64 listed = m_popMain->MessageSize(number).toLongLong();
    if (listed > m_popMain->MessageLimit()) {
        leaveTooLarge(number, QStringLiteral("the server lists it at ") + QString::number(listed) +
                                  QStringLiteral(" bytes, more than the ") +
                                  QString::number(m_popMain->MessageLimit()) + QStringLiteral(" a mailbox run reads"));
        return {};
    }
    // The rules read the message's bytes: each part in its own character set.
    const QString message = withoutStatusLine(retrieve(Fetch::Message, number));
    if (!m_connected)
        return {};
    return returnedRecipients(message.toLatin1(), m_ownAddresses);
}

// The sender a From names: its one mailbox, as a list cell holds it. A
// From the cell would refuse (two mailboxes, no valid address) gives none,
// and the message stays on the server, named with the reason.
QList<FoundAddress> ProcessEMail::sender(qint32 number, const QString &from)
{
    if (const std::optional<FieldMailbox> mailbox = cellMailbox(from))
        return {namedAddress(*mailbox)};
    if (!from.trimmed().isEmpty())
        emit showCurrentOperation(QStringLiteral("Message ") + QString::number(number) +
                                  QStringLiteral(" stays on the server: its From (") + from.simplified() +
                                  (holdsTwoAddresses(from) ? QStringLiteral(") holds two addresses")
                                                           : QStringLiteral(") holds no valid address")) +
                                  QStringLiteral(", and no sender was taken."));
    return {};
}

// Writes a found address with its names into the scratch table: True when
// the table holds its mailbox then, in any form, also from an earlier
// message. The address stays as the address check reads it, quotes and
// all: a quoted local part is a mailbox of its own.
bool ProcessEMail::takeAddress(Database &scratch, ListMailboxes &taken, const FoundAddress &found,
                               const QString &subject)
{
    ++m_found.read;
    const QString address = mailboxAddress(found.address);
    if (!IsValidEmailAddress(address)) {
        m_found.refused.add(m_found.read);
        return false;
    }
    if (taken.repeats(address)) {
        m_found.repeated.add(m_found.read);
        return true;
    }
    try {
        scratch.execute(QStringLiteral("INSERT INTO POPTemp(EAddress,FirstName,LastName,[Date],MessageSubject) "
                                       "VALUES(?,?,?,?,?)"),
                        {address, stripQuotes(found.firstName), stripQuotes(found.lastName),
                         formatGeneralDate(QDateTime::currentDateTime()), stripQuotes(subject)});
    } catch (const VbError &e) {
        if (e.number() != JetErr::DuplicateKey) {
            m_found.refused.add(m_found.read);
            return false;
        }
        m_found.repeated.add(m_found.read); // the first message's row stays
    }
    return true;
}

// A message too large to judge, for the reason given, is neither taken nor
// deleted.
void ProcessEMail::leaveTooLarge(qint32 number, const QString &why)
{
    ++m_tooLarge;
    emit showCurrentOperation(QStringLiteral("Message ") + QString::number(number) +
                              QStringLiteral(" is too large to judge: ") + why +
                              QStringLiteral(". It stays on the server."));
}

void ProcessEMail::endWalk()
{
    if (m_timedOut)
        m_walkEnd = WalkEnd::TimedOut;
    else if (m_stopped || gbStopPOPProcessing)
        m_walkEnd = WalkEnd::Stopped;
    else if (!m_connected)
        m_walkEnd = WalkEnd::ConnectionLost;
    else
        m_walkEnd = WalkEnd::Finished;
}

QString ProcessEMail::processMailBox(bool bPreDefined, DeleteMessageList &aDeleteMessageList, bool bReturnedMail)
{
    aDeleteMessageList.clear();
    m_tooLarge = 0;
    m_found = {.counted = ImportRowsAccount::Counted::FoundAddresses};
    const QString scratchPath = NextTempListName();
    // A scratch table that cannot be made is the caller's to tell: the
    // mailbox was not read, which is not "nothing found".
    Database scratch = Database::create(scratchPath);
    scratch.execute(QString::fromLatin1(CreatePopTemp));
    ListMailboxes taken(scratch, QStringLiteral("POPTemp"));
    m_ownAddresses = programAddresses(m_accountUser);

    const QString host = m_popMain->HostName();
    const qint32 count = m_popMain->MessageCount();
    if (count < 1)
        MsgBox(QStringLiteral("No Messages Found on ") + host);
    emit showCurrentOperation(QStringLiteral("Found ") + QString::number(count) +
                              QStringLiteral(" Messages....Processing"));
    if (m_deleteProcessed && count >= 1)
        readUniqueIds();

    for (qint32 number = 1; number <= count && m_connected && !gbStopPOPProcessing; ++number) {
        m_walkMessage = number;
        m_walkSubject.clear();
        const QString reply = retrieve(Fetch::Header, number);
        if (!m_connected)
            break;
        const QString header = headerBlock(withoutStatusLine(reply));
        const QString subject = decodeEncodedWords(fieldOf(header, "Subject"));
        m_walkSubject = subject;
        emit showAddressesCollected(QStringLiteral("Processing ") + QString::number(number) + QStringLiteral(" of ") +
                                    QString::number(count) + QStringLiteral(" ..."));
        if (reply.isEmpty())
            continue; // refused by the server: nothing to test or take
        if (m_popMain->ReturnedCut()) {
            leaveTooLarge(number, QStringLiteral("its header alone is over ") +
                                      QString::number(JudgedBytes / (1024 * 1024)) + QStringLiteral(" MB"));
            continue;
        }
        if (!picks(header, subject, bPreDefined, bReturnedMail))
            continue;
        const ReturnedRecipients found = harvest(number, header, bReturnedMail);
        if (!m_connected)
            break;
        if (found.failed.isEmpty()) {
            // Mail that names nobody is no concern, but a failure that is not
            // the recipient's own is told: the user may wish to read it.
            if (!found.notTheirOwn.isEmpty()) {
                QStringList causes;
                for (const FailureCause cause : found.causes)
                    causes << describedCause(cause);
                emit showCurrentOperation(QStringLiteral("Message ") + QString::number(number) +
                                          QStringLiteral(" stays on the server: the failure it gives is not the "
                                                         "recipient's own (") +
                                          found.notTheirOwn.join(QStringLiteral(", ")) + QStringLiteral("): ") +
                                          causes.join(QStringLiteral("; ")) + QLatin1Char('.'));
            }
            continue;
        }
        QStringList untaken = found.unsettled;
        for (const FoundAddress &f : found.failed)
            if (!takeAddress(scratch, taken, f, subject))
                untaken << f.address;
        // Deleting a message whose failed recipients were not all taken
        // would lose them for good: it stays for the user to read.
        if (!untaken.isEmpty()) {
            emit showCurrentOperation(QStringLiteral("Message ") + QString::number(number) +
                                      QStringLiteral(" stays on the server: not every address it names was taken (") +
                                      untaken.join(QStringLiteral(", ")) + QStringLiteral(")."));
            continue;
        }
        if (m_deleteProcessed) {
            const QString id = m_idOfNumber.value(number);
            aDeleteMessageList.append(
                {number, m_numberOfId.value(id) == number ? id : QString(), withoutStatusLine(reply)});
        }
    }
    endWalk();
    if (m_tooLarge > 0)
        emit showCurrentOperation(QString::number(m_tooLarge) +
                                  (m_tooLarge == 1 ? QStringLiteral(" message too large to judge stays")
                                                   : QStringLiteral(" messages too large to judge stay")) +
                                  QStringLiteral(" on the server."));
    scratch.close();
    emit showCurrentOperation(QStringLiteral("Creating List..."));
    return buildList(scratchPath);
}

QString ProcessEMail::buildList(const QString &scratchPath)
{
    QString newList;
    const QStringList columns = {QStringLiteral("EAddress"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
                                 QStringLiteral("Date"), QStringLiteral("MessageSubject")};
    if (!clsDataModule().CreateList(columns, {}, scratchPath, QStringLiteral("POPTemp"), newList)) {
        MsgBox(QStringLiteral("No email addresses were found."), vbExclamation);
        emit showCurrentOperation(QStringLiteral("List Could Not Be Created..."));
        return {};
    }
    emit showCurrentOperation(QStringLiteral("List Created..."));
    const qint32 found = CountRecords(newList, QStringLiteral("AddressList"), QStringLiteral("EAddress"));
    m_found.listed = found;
    // A walk cut short says so: what it found is not all there is.
    emit showCurrentOperation((m_walkEnd == WalkEnd::Finished ? QStringLiteral("Processing Completed. ")
                                                              : QStringLiteral("Processing Ended Early. ")) +
                              QString::number(found) + QStringLiteral(" Addresses Found."));
    m_popMain->DisConnect();
    return found != 0 ? newList : QString();
}

// The number the picked message has in this session, or 0 when it is gone or
// cannot be told for certain: by its unique id where the server offers them,
// else by its whole header at its old number. A Message-ID alone is no proof:
// other mail can carry the same one.
qint32 ProcessEMail::currentNumber(const MarkedMessage &marked)
{
    if (m_uniqueIdsOffered && !marked.uniqueId.isEmpty())
        return m_numberOfId.value(marked.uniqueId, 0);
    const QString header = retrieve(Fetch::Header, marked.number);
    return !header.isEmpty() && withoutStatusLine(header) == marked.header ? marked.number : 0;
}

bool ProcessEMail::deleteMessage(qint32 number)
{
    m_deletionWait = true;
    m_messageDeleted = false;
    m_popMain->DeleteMail(number);
    waitForServer(
        [this] {
            m_connected = m_connected && m_popMain->IsConnected();
            return !m_deletionWait || !m_connected;
        },
        ReplyLimitMs);
    if (m_timedOut || m_stopped)
        m_connected = false;
    return m_messageDeleted;
}

// True when the server confirmed the end of the session, which is when it
// removes the mail marked as deleted.
bool ProcessEMail::quit()
{
    m_quitWait = true;
    m_quitConfirmed = false;
    m_popMain->SayQUIT();
    waitForServer([this] { return !m_quitWait || !m_popMain->IsConnected(); }, ReplyLimitMs);
    return m_quitConfirmed;
}

qint32 ProcessEMail::KillMail(const DeleteMessageList &aDeleteMessageList)
{
    const QString host = m_popMain->HostName();
    if (m_popMain->MessageCount() < 1) {
        MsgBox(QStringLiteral("No Messages to Remove on ") + host);
        return 0;
    }
    readUniqueIds();
    qint32 deleted = 0;
    for (const MarkedMessage &marked : aDeleteMessageList) {
        const qint32 number = currentNumber(marked);
        if (number != 0 && m_connected && deleteMessage(number))
            ++deleted;
        if (!m_connected)
            break;
    }
    if (!m_connected) {
        MsgBox(QStringLiteral("The connection has been lost.") + CrLf +
               QStringLiteral("No mail was deleted: the server deletes mail only when the session ends normally."));
        return 0;
    }
    if (!quit()) {
        MsgBox(QStringLiteral("The server did not confirm the end of the session: the picked messages may still be "
                              "on ") +
               host + QStringLiteral("."));
        return 0;
    }
    if (deleted < aDeleteMessageList.size())
        MsgBox(QStringLiteral("Plenvox deleted ") + QString::number(deleted) + QStringLiteral(" of the ") +
               QString::number(aDeleteMessageList.size()) + QStringLiteral(" picked messages from ") + host +
               QStringLiteral(".") + CrLf +
               QStringLiteral("The others had been changed or removed on the server since the run, or the server "
                              "refused to delete them."));
    return deleted;
}
