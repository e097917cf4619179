#include "mailbox/processemail.h"

#include "common/databasequeries.h"
#include "import/clsdatamodule.h"
#include "import/mdlparser.h"
#include "listdb/templistnames.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "socket/clssocket.h"

#include <QDateTime>

bool gbStopPOPProcessing = false;

namespace {

// The error number on which a failed connection is told as such.
constexpr int ConnectionProblemError = 26721;

const QString CrLf = QStringLiteral("\r\n");
constexpr short ReplyTimeoutSeconds = 30;
// The processor's own limit runs a little past the socket's, so the socket's
// time-out, which also closes the connection, is the one normally seen.
constexpr qint64 OwnTimeoutMs = (ReplyTimeoutSeconds + 5) * 1000;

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
           containsAny(s, {"Problems delivering your mail", "Non-delivery notification"});
}

// Only the phrase's first occurrence counts, and only a blank separates words.
bool phraseStandsAlone(const QString &subject, const QString &phrase)
{
    const qsizetype at = subject.indexOf(phrase, 0, Qt::CaseInsensitive);
    if (at < 0 || phrase.isEmpty())
        return false;
    const qsizetype end = at + phrase.size();
    const bool startOk = at == 0 || subject.at(at - 1) == QLatin1Char(' ');
    const bool endOk = end == subject.size() || subject.at(end) == QLatin1Char(' ');
    return startOk && endOk;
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

} // namespace

ProcessEMail::ProcessEMail(QObject *parent)
    : QObject(parent)
    , m_popMain(new clsSocket(this))
{
    m_popMain->setPort(QStringLiteral("110"));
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
        m_popMain->setPassword(sPassword);
        m_popMain->setTimeoutLength(ReplyTimeoutSeconds);
        m_popMain->setCommandSet(CS_POP);
        m_connected = false;
        m_sawGreeting = false;
        m_loginWait = true;
        m_popMain->connect();
        // A server that closes before the login ends has said all it will.
        waitForServer([this] { return !m_loginWait || (m_sawGreeting && !m_popMain->IsConnected()); });
        if (m_loginWait && !m_timedOut) {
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

// Runs the loop until done(). A wait also ends when the processor has timed
// out, and when nothing at all has come from the server for a whole time-out.
bool ProcessEMail::waitForServer(const std::function<bool()> &done)
{
    for (;;) {
        if (done())
            return true;
        if (m_timedOut)
            return false;
        const quint64 seen = m_activity;
        waitUntil([&] { return done() || m_timedOut || m_activity != seen; }, scaledInterval(OwnTimeoutMs));
        if (!done() && !m_timedOut && m_activity == seen) {
            onTimedOut();
            return false;
        }
    }
}

void ProcessEMail::onTimedOut()
{
    m_timedOut = true;
    m_loginWait = m_deletionWait = m_quitWait = false;
    m_popMain->DisConnect();
    m_connected = false;
    emit showCurrentOperation(QStringLiteral("The connection has timed out."));
    emit showCurrentOperation(QStringLiteral("Verify your connection and try again."));
}

void ProcessEMail::onPopStatus(const QString &, int code, const QString &)
{
    ++m_activity;
    const auto refuseLogin = [this](const QString &text) {
        emit showCurrentOperation(text);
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
        refuseLogin(QStringLiteral("Message list command failed... Unable to communicate with host."));
        break;
    case POP_PASSWORDACCEPTED:
        emit showCurrentOperation(QStringLiteral("Password Ok.  Retrieving Mail Drop."));
        break;
    case POP_PASSWORDFAILED:
        refuseLogin(QStringLiteral("Password or Username failed, check both."));
        break;
    case POP_QUITSUCCESS:
    case POP_QUITFAILED:
        m_quitWait = false;
        break;
    case POP_RETRIEVEDMESSAGE:
    case POP_RETRIEVEDHEADER:
        m_fetchDone = true;
        break;
    case POP_FAILEDMESSAGERETRIEVE:
    case POP_HEADERFAILED:
        // The server refused this message; the walk goes on with the next.
        m_fetchRefused = true;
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
        refuseLogin(QStringLiteral("UserName Failed"));
        break;
    case POP_TIMEOUT:
        onTimedOut();
        break;
    default:
        break;
    }
}

void ProcessEMail::reportLostConnection()
{
    if (m_lostShown)
        return;
    m_lostShown = true;
    MsgBox(QStringLiteral("Connection to host '") + m_popMain->HostName() + QStringLiteral("' was lost."));
}

// The complete server reply, or an empty text when the server refused the
// fetch or the connection ended (m_connected is then False).
QString ProcessEMail::retrieve(Fetch what, qint32 number)
{
    m_fetchDone = false;
    m_fetchRefused = false;
    if (what == Fetch::Header)
        m_popMain->GetHeader(number);
    else
        m_popMain->GetMessage(number);
    waitForServer([this] {
        if (m_fetchDone || m_fetchRefused)
            return true;
        m_connected = m_popMain->IsConnected();
        return !m_connected;
    });
    if (m_timedOut)
        m_connected = false;
    if (!m_connected) {
        reportLostConnection();
        return {};
    }
    if (!m_fetchDone)
        return {};
    return what == Fetch::Header ? m_popMain->ReturnedHeader() : m_popMain->ReturnedMessage();
}

QString ProcessEMail::GetHeaderField(const QString &fieldName, const QString &text)
{
    const qsizetype at = text.indexOf(fieldName, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype valueStart = at + fieldName.size();
    const qsizetype lineEnd = text.indexOf(CrLf, valueStart);
    return lineEnd < 0 ? QString() : text.mid(valueStart, lineEnd - valueStart);
}

bool ProcessEMail::IsBounceSubject(const QString &subject, bool builtInRules, const std::optional<QStringList> &phrases)
{
    if (builtInRules)
        return matchesBuiltInRules(subject);
    if (!phrases)
        return false;
    for (const QString &phrase : *phrases)
        if (phraseStandsAlone(subject, phrase))
            return true;
    return false;
}

QString ProcessEMail::messageIdentity(const QString &header) const
{
    const QString id = GetHeaderField(QStringLiteral("Message-ID:"), header).trimmed();
    return id.isEmpty() ? withoutStatusLine(header) : id;
}

// The address of a picked message, or an empty text; a lost connection while
// the whole message is fetched leaves m_connected False.
QString ProcessEMail::harvest(qint32 number, const QString &header, const QString &subject, bool returnedMail,
                              QString &firstName, QString &lastName)
{
    Q_UNUSED(subject);
    QString value;
    if (returnedMail) {
        const QString message = retrieve(Fetch::Message, number);
        if (!m_connected)
            return {};
        // The recipient that failed is in the returned message's body: the
        // header is dropped first (status lines aside, they differ).
        QString body = withoutStatusLine(message);
        if (message.size() > 1)
            body = body.mid(std::max<qsizetype>(0, withoutStatusLine(header).size() - 2));
        value = GetHeaderField(QStringLiteral("To: "), body);
    } else {
        value = GetHeaderField(QStringLiteral("From: "), header);
    }
    qint32 position = 1;
    return FindNextEmailAddress(value, position, firstName, lastName);
}

QString ProcessEMail::processMailBox(bool bPreDefined, DeleteMessageList &aDeleteMessageList, bool bReturnedMail)
{
    aDeleteMessageList.clear();
    const QString scratchPath = NextTempListName();
    // A scratch table that cannot be made is the caller's to tell: the
    // mailbox was not read, which is not "nothing found".
    Database scratch = Database::create(scratchPath);
    scratch.execute(QString::fromLatin1(CreatePopTemp));

    const QString host = m_popMain->HostName();
    const qint32 count = m_popMain->MessageCount();
    if (count < 1)
        MsgBox(QStringLiteral("No Messages Found on ") + host);
    emit showCurrentOperation(QStringLiteral("Found ") + QString::number(count) +
                              QStringLiteral(" Messages....Processing"));

    for (qint32 number = 1; number <= count && !gbStopPOPProcessing; ++number) {
        const QString header = retrieve(Fetch::Header, number);
        if (!m_connected)
            break;
        const QString subject = GetHeaderField(QStringLiteral("Subject: "), header);
        emit showAddressesCollected(QStringLiteral("Processing ") + QString::number(number) + QStringLiteral(" of ") +
                                    QString::number(count) + QStringLiteral(" ..."));
        if (header.isEmpty())
            continue; // refused by the server: nothing to test or take
        if (!IsBounceSubject(subject, bPreDefined, m_phrases) && !m_takeEveryMessage)
            continue;
        QString firstName, lastName;
        const QString address = harvest(number, header, subject, bReturnedMail, firstName, lastName);
        if (!m_connected)
            break;
        if (address.size() <= 3)
            continue;
        try {
            scratch.execute(QStringLiteral("INSERT INTO POPTemp(EAddress,FirstName,LastName,[Date],MessageSubject) "
                                           "VALUES(?,?,?,?,?)"),
                            {stripQuotes(address), stripQuotes(firstName), stripQuotes(lastName),
                             formatGeneralDate(QDateTime::currentDateTime()), stripQuotes(subject)});
        } catch (const VbError &) {
            // a repeated address keeps the first message's row
        }
        if (m_deleteProcessed)
            aDeleteMessageList.append({number, messageIdentity(header)});
    }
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
    emit showCurrentOperation(QStringLiteral("Processing Completed. ") + QString::number(found) +
                              QStringLiteral(" Addresses Found."));
    m_popMain->DisConnect();
    return found != 0 ? newList : QString();
}

qint32 ProcessEMail::KillMail(const DeleteMessageList &aDeleteMessageList)
{
    if (m_popMain->MessageCount() < 1) {
        MsgBox(QStringLiteral("No Messages to Remove on ") + m_popMain->HostName());
        return 0;
    }
    qint32 deleted = 0;
    for (const MarkedMessage &marked : aDeleteMessageList) {
        // This is a new session: the number may now belong to another message.
        const QString header = retrieve(Fetch::Header, marked.number);
        if (!m_connected)
            break;
        if (header.isEmpty() || messageIdentity(header) != marked.identity)
            continue;
        m_deletionWait = true;
        m_messageDeleted = false;
        m_popMain->DeleteMail(marked.number);
        waitForServer([this] {
            m_connected = m_connected && m_popMain->IsConnected();
            return !m_deletionWait || !m_connected;
        });
        if (m_timedOut)
            m_connected = false;
        if (m_messageDeleted)
            ++deleted;
        if (!m_connected)
            break;
    }
    if (!m_connected) {
        MsgBox(QStringLiteral("The connection has been lost.") + CrLf + QStringLiteral("Plenvox deleted the first ") +
               QString::number(deleted) + QStringLiteral(" before the connection was lost."));
        return deleted;
    }
    m_quitWait = true;
    m_popMain->SayQUIT();
    waitForServer([this] { return !m_quitWait || !m_popMain->IsConnected(); });
    return deleted;
}
