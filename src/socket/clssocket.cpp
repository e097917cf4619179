#include "socket/clssocket.h"

#include "platform/terminationsignal.h"
#include "platform/textcodec.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "socket/sockettransport.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString EndOfBody = QStringLiteral("\r\n.\r\n");
// A server may check a whole message before it answers its end; RFC 5321
// gives that one reply ten minutes.
constexpr int EndOfBodyReplyWaitMs = 10 * 60 * 1000;

// Every line after a "." gets one more in front, the first line as well, so
// no line of the body can end the message early.
QByteArray dotStuff(const QByteArray &bytes)
{
    // Found by their dots, a quick scan, rather than by the three-character
    // line start: most bodies have no line to stuff and come back untouched.
    QByteArray stuffed;
    qsizetype copied = 0; // bytes before this are in stuffed
    for (qsizetype dot = bytes.indexOf('.'); dot >= 0; dot = bytes.indexOf('.', dot + 1)) {
        if (dot > 0 && !(dot >= 2 && bytes.at(dot - 2) == '\r' && bytes.at(dot - 1) == '\n'))
            continue;
        stuffed.append(bytes.constData() + copied, dot - copied).append('.');
        copied = dot;
    }
    if (stuffed.isNull())
        return bytes;
    return stuffed.append(bytes.constData() + copied, bytes.size() - copied);
}

// The bytes without the blanks at either end.
QByteArray withoutOuterBlanks(const QByteArray &bytes)
{
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && bytes.at(start) == ' ')
        ++start;
    while (end > start && bytes.at(end - 1) == ' ')
        --end;
    return bytes.mid(start, end - start);
}

int replyCode(const QString &reply)
{
    return reply.left(3).toInt();
}

// An SMTP reply is whole once its last line is a final one (no "-" after the code).
bool smtpReplyComplete(const QString &text)
{
    if (!text.endsWith(QLatin1Char('\n')))
        return false;
    const qsizetype lastStart = text.lastIndexOf(QLatin1Char('\n'), text.size() - 2) + 1;
    const QString last = text.mid(lastStart);
    return last.size() < 4 || last.at(3) != QLatin1Char('-');
}

// A POP3 status line holds at most 512 bytes; past this, what comes is no
// status line.
constexpr qsizetype MaxPopStatusLine = 64 * 1024;
// The most a LIST or UIDL answer may hold. A line is a number and a size, or
// a number and an id of at most 70 characters: this covers two million
// listed messages, and 400,000 with the longest ids.
constexpr qint64 MaxListingReply = 32 * 1024 * 1024;

// The words for a reply the client gave up: what ran past the limit.
QString ranPastWithoutEnd(const QString &what, qint64 limit)
{
    return QStringLiteral("The server's ") + what + QStringLiteral(" ran past ") + QString::number(limit) +
           QStringLiteral(" bytes without its end; the connection was closed.");
}

// A POP3 reply can be judged once its status line is whole.
bool popStatusComplete(const QString &text)
{
    return text.contains(QLatin1Char('\n'));
}

std::function<void(const QString &)> &socketNotices()
{
    static std::function<void(const QString &)> tell;
    return tell;
}

void tellSocketNotice(const QString &text)
{
    if (socketNotices())
        socketNotices()(text);
    else
        qWarning("%s", qPrintable(text));
}

int leadingNumber(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.left(end).toInt();
}

} // namespace

void setSocketNotices(std::function<void(const QString &)> tell)
{
    socketNotices() = std::move(tell);
}

clsSocket::clsSocket(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<udtAddressList>();
    try {
        bindTransport();
    } catch (const VbError &e) {
        tellSocketNotice(QString::number(e.number()) + CrLf + e.description());
    }
}

clsSocket::~clsSocket()
{
    if (m_transport) {
        m_transport->close();
        return;
    }
    // No dialog's loop may run inside a destructor: the failure is told once
    // control is back in the application's event loop.
    const QString message =
        QStringLiteral("Error WL") + QString::number(VbErr::ObjectNotSet) + QStringLiteral("004 Terminating Socket.");
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [message] { tellSocketNotice(message); }, Qt::QueuedConnection);
    else
        qWarning("%s", qPrintable(message));
}

void clsSocket::bindTransport()
{
    m_transport = SocketTransport::shared();
    if (!m_transport)
        raiseError(VbErr::CannotCreateObject, QStringLiteral("ActiveX component can't create object"),
                   QStringLiteral("Wirelet.clsSocket"));
    QObject::connect(m_transport, &SocketTransport::arrived, this, &clsSocket::onArrival);
    QObject::connect(m_transport, &SocketTransport::failed, this, &clsSocket::error);
}

bool clsSocket::IsConnected() const
{
    if (!m_transport)
        return false;
    const int state = m_transport->state();
    return state == sckOpen || state == sckConnected;
}

void clsSocket::SocketState()
{
    if (!m_transport)
        return;
    // A reply that came just before the server closed is handled before the
    // close is told: it is the server's last word, often why it closed
    // ("421 ... closing"), and its announcement may still be on its way.
    if (m_commandSet == CS_SMTP && m_transport->state() == sckClosing && m_transport->bytesWaiting() > 0) {
        QPointer<clsSocket> alive(this);
        onArrival();
        if (!alive || !m_transport)
            return;
    }
    emit State(m_transport->state());
}

void clsSocket::setTimeoutLength(short nSeconds)
{
    const int seconds = std::max<int>(std::min<int>(nSeconds, 60), 10);
    m_timeoutMilliseconds = seconds * 1000;
}

short clsSocket::TimeoutLength() const
{
    return short((m_timeoutMilliseconds + 500) / 1000);
}

bool clsSocket::connect()
{
    m_headerRequested = false;
    if (!m_transport)
        raiseError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
                   QStringLiteral("Wirelet.clsSocket"));
    if (!m_timerBound) {
        QObject::connect(m_transport, &SocketTransport::tick, this, &clsSocket::onTimerTick);
        m_timerBound = true;
    }
    m_transport->stopTimer();
    m_replyWaitMs = m_timeoutMilliseconds;
    m_transport->setTimerInterval(scaledInterval(m_replyWaitMs));
    m_lastCmd = QStringLiteral("CNCT");
    m_multiLineOpen = false;
    m_transport->connectTo(m_hostName, m_port.toUShort());
    m_transport->startTimer();
    if (m_commandSet == CS_POP)
        m_loginPending = true;
    return false;
}

bool clsSocket::DisConnect()
{
    if (!m_transport)
        return false;
    m_transport->close();
    return m_transport->handle() < 0;
}

bool clsSocket::WaitForReply(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    const int signalsBefore = terminationSignalsSoFar();
    const quint64 repliesBefore = m_repliesHandled;
    const QPointer<clsSocket> alive(this);
    while (m_transport && m_transport->waitForArrival(deadline, signalsBefore)) {
        if (!alive || m_repliesHandled != repliesBefore || !IsConnected())
            return true;
    }
    return false;
}

// A command as the caller gives it; the line end is ours to add, so a text
// that carries one of its own is refused rather than sent as two commands.
void clsSocket::sendCommand(const QString &line)
{
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
        emit error(VbErr::InvalidProcedureCall, QStringLiteral("Command text holds a line break; not sent"),
                   QStringLiteral("Wirelet.clsSocket"));
        return;
    }
    transmitCommand(line + CrLf);
}

void clsSocket::transmitCommand(const QString &command)
{
    if (!IsConnected())
        return;
    m_multiLineOpen = false;
    setLastCmd(command);
    m_transport->send(command);
    m_transport->flush();
    if (!m_timerBound)
        return;
    const bool longWait = command == EndOfBody && m_replyWaitMs > 0;
    m_transport->setTimerInterval(scaledInterval(longWait ? EndOfBodyReplyWaitMs : m_replyWaitMs));
    m_transport->startTimer();
}

void clsSocket::setLastCmd(const QString &command)
{
    const bool isPassword = command.left(5).compare(QLatin1String("PASS "), Qt::CaseInsensitive) == 0;
    m_lastCmd = isPassword ? QStringLiteral("PASS ****") + CrLf : command;
}

QString clsSocket::commandKey() const
{
    return m_lastCmd.left(4).toUpper();
}

void clsSocket::onArrival()
{
    const QString waiting = m_transport->peek();
    if (waiting.isEmpty())
        return; // another object of the process took it
    if (m_commandSet == CS_SMTP && !smtpReplyComplete(waiting))
        return;
    // Past a reply's status line, every piece counts, line end or not; a
    // status line is judged without its end once it is longer than any a
    // server may send, so a peer that never ends one takes no more memory.
    if (m_commandSet == CS_POP && !m_multiLineOpen && !popStatusComplete(waiting) && waiting.size() < MaxPopStatusLine)
        return;
    m_transport->stopTimer();
    ++m_repliesHandled;
    m_data = waiting;
    // An SMTP reply is taken at once, so a handler that lets the loop run
    // cannot see it arrive a second time.
    const QString smtpReply = m_commandSet == CS_SMTP ? m_transport->take() : QString();
    QPointer<clsSocket> alive(this);
    emit DataRecieved(m_lastCmd, m_data);
    if (!alive || !m_transport)
        return;
    if (m_commandSet == CS_SMTP)
        handleSmtpReply(smtpReply);
    else if (m_commandSet == CS_POP)
        handlePopReply();
}

void clsSocket::onTimerTick()
{
    m_transport->stopTimer();
    if (m_commandSet == CS_SMTP) {
        QPointer<clsSocket> alive(this);
        emit State(m_transport->state());
        if (alive)
            emit Timeout(m_lastCmd);
    } else {
        emit POPStatus(m_lastCmd, POP_TIMEOUT, QString());
    }
}

// ---- SMTP ----------------------------------------------------------------

void clsSocket::SayHELO(const QString &sUsername)
{
    sendCommand(QStringLiteral("HELO ") + sUsername);
}

void clsSocket::SendPersonalizedMessage()
{
    emit SENDFrom();
}

void clsSocket::SendGroupMessage()
{
    m_groupMode = true;
    emit SENDFrom();
}

// RFC 5321 allows no blank on either side of the colon of MAIL FROM and
// RCPT TO; strict servers refuse the command with one.
void clsSocket::MessageFrom(const QString &sFromAddress)
{
    sendCommand(QStringLiteral("MAIL FROM:") + sFromAddress);
}

void clsSocket::MessageTo(const udtAddressList &sToAddress)
{
    m_singleRecipient = sToAddress;
    sendCommand(QStringLiteral("RCPT TO:") + m_singleRecipient.sAddress);
}

void clsSocket::MessageToArray(const QList<udtAddressList> &sToAddresses)
{
    m_recipientArray = sToAddresses;
    m_lastRecipientIndex = int(m_recipientArray.size()) - 1;
    m_nextRecipientIndex = 0;
    if (m_recipientArray.isEmpty())
        return;
    sendCommand(QStringLiteral("RCPT TO:") + m_recipientArray.first().sAddress);
    m_nextRecipientIndex = 1;
}

qint64 clsSocket::MessageBody(const QString &sMsg)
{
    return MessageBody(sMsg, {});
}

qint64 clsSocket::MessageBody(const QString &sMsg, const QList<QByteArray> &tail)
{
    // The body goes out one byte per character: it is converted once, and its
    // line ends, blanks and dots are seen to in the bytes, where the search
    // for one byte is the quicker. Line ends are made uniform first, so a
    // lone CR or LF cannot hide a "." line from the stuffing.
    QByteArray body = withoutOuterBlanks(normalizeCrLfBytes(sMsg.toLatin1()));
    if (!body.isEmpty())
        body = dotStuff(body);
    if (!m_transport)
        raiseError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
                   QStringLiteral("Wirelet.clsSocket"));
    m_transport->send(body);
    qint64 sent = body.size();
    // Each piece begins a line; most hold no dot and are sent as they are.
    for (const QByteArray &piece : tail) {
        const QByteArray stuffed = dotStuff(piece);
        m_transport->send(stuffed);
        sent += stuffed.size();
    }
    transmitCommand(EndOfBody);
    // The end's first CR LF ends the message's last line: the server keeps it.
    return sent + 2;
}

void clsSocket::SayRSET()
{
    sendCommand(QStringLiteral("RSET"));
}

void clsSocket::SayQUIT()
{
    sendCommand(QStringLiteral("QUIT"));
}

void clsSocket::handleSmtpReply(const QString &reply)
{
    const QString key = commandKey();
    const int code = replyCode(reply);
    QPointer<clsSocket> alive(this);
    if (key == QLatin1String("CNCT")) {
        if (code == 220)
            emit Connected();
        else
            emit Failure(m_lastCmd, reply);
    } else if (key == QLatin1String("HELO")) {
        if (code == 250)
            emit Ready();
        else
            emit Failure(m_lastCmd, reply);
    } else if (key == QLatin1String("MAIL")) {
        if (code != 250)
            emit MAILADDRRejected(reply);
        else if (m_groupMode)
            emit SENDToArray();
        else
            emit SENDTo();
    } else if (key == QLatin1String("RCPT")) {
        handleRecipientReply(code == 250 || code == 251);
    } else if (key == QLatin1String("DATA")) {
        if (code == 354) {
            emit SENDBody();
            return;
        }
        emit Failure(m_lastCmd, reply);
        if (alive)
            refuseWholeMessage();
    } else if (key == EndOfBody.left(4)) {
        if (code == 250) {
            raiseOutcome();
            if (alive)
                emit Ready();
            return;
        }
        refuseWholeMessage();
    } else if (key == QLatin1String("RSET")) {
        if (code == 250 || code == 354) {
            emit Ready();
            return;
        }
        emit Failure(m_lastCmd, reply);
        if (alive)
            DisConnect();
    } else if (key == QLatin1String("QUIT")) {
        if (code != 221) {
            emit Failure(m_lastCmd, reply);
            return;
        }
        DisConnect();
        emit Disconnected();
    }
}

void clsSocket::handleRecipientReply(bool accepted)
{
    if (!m_groupMode) {
        m_singleRecipient.bSent = accepted;
        if (accepted) {
            sendCommand(QStringLiteral("DATA"));
            return;
        }
        QPointer<clsSocket> alive(this);
        emit SENT(m_singleRecipient);
        if (alive)
            SayRSET();
        return;
    }
    const int answered = m_nextRecipientIndex - 1;
    if (answered >= 0 && answered < m_recipientArray.size())
        m_recipientArray[answered].bSent = accepted;
    if (m_nextRecipientIndex <= m_lastRecipientIndex) {
        sendCommand(QStringLiteral("RCPT TO:") + m_recipientArray.at(m_nextRecipientIndex).sAddress);
        ++m_nextRecipientIndex;
        return;
    }
    // A block with no recipient left is not offered: a server answers its
    // DATA with a refusal, and the conversation goes on after a reset.
    const auto taken = [](const udtAddressList &recipient) { return recipient.bSent; };
    if (std::none_of(m_recipientArray.cbegin(), m_recipientArray.cend(), taken)) {
        refuseWholeMessage();
        return;
    }
    sendCommand(QStringLiteral("DATA"));
}

// A message the server would not take reached none of its recipients,
// whatever their RCPT answers were; then the transaction is reset.
void clsSocket::refuseWholeMessage()
{
    m_singleRecipient.bSent = false;
    for (udtAddressList &recipient : m_recipientArray)
        recipient.bSent = false;
    QPointer<clsSocket> alive(this);
    raiseOutcome();
    if (alive)
        SayRSET();
}

void clsSocket::raiseOutcome()
{
    if (m_groupMode)
        emit SENTBlock(m_recipientArray);
    else
        emit SENT(m_singleRecipient);
}

// ---- POP3 ----------------------------------------------------------------

void clsSocket::GetHeader(int nMsg)
{
    if (nMsg <= 0 || nMsg > m_messageCount)
        return;
    sendCommand(QStringLiteral("TOP ") + QString::number(nMsg) + QStringLiteral(" 0"));
    m_headerRequested = true;
    m_requestedNumber = nMsg;
}

void clsSocket::GetMessage(int nMsg)
{
    if (nMsg <= 0 || nMsg > m_messageCount)
        return;
    sendCommand(QStringLiteral("RETR ") + QString::number(nMsg));
    m_messageRequested = true;
    m_requestedNumber = nMsg;
}

void clsSocket::DeleteMail(int nMessageID)
{
    sendCommand(QStringLiteral("DELE ") + QString::number(nMessageID));
}

void clsSocket::GetUniqueIDs()
{
    m_uniqueIds.clear();
    sendCommand(QStringLiteral("UIDL"));
}

QVariant clsSocket::MessageSize(int nMsg) const
{
    if (nMsg < 1 || nMsg > m_messageCount || nMsg > m_messageList.size())
        return {};
    return QVariant(m_messageList.at(nMsg - 1).size);
}

QString clsSocket::takePopReply()
{
    m_popReplyBuffer = m_transport->take();
    return m_popReplyBuffer;
}

void clsSocket::raisePop(enuPOPResponses code, const QString &desc)
{
    emit POPStatus(m_lastCmd, code, desc);
}

// The success reply to LIST, UIDL, RETR or TOP is read until its closing "."
// line, each piece taken as it comes; until then each arrival reports
// progress. True once the reply is whole.
bool clsSocket::readMultiLine(enuPOPResponses pending)
{
    const bool message = pending == POP_RETRIEVINGMESSAGE || pending == POP_RETRIEVINGHEADER;
    if (!m_multiLineOpen) {
        m_multiLine.start(message ? m_replyLimit : 0);
        m_multiLineOpen = true;
    }
    m_multiLine.absorb(m_transport->takeBytes());
    if (m_multiLine.complete()) {
        m_multiLineOpen = false;
        m_popReplyBuffer = QString::fromLatin1(m_multiLine.text());
        if (message)
            m_returnedCut = m_multiLine.cut();
        return true;
    }
    if (const QString why = overrun(pending); !why.isEmpty()) {
        abandonOverrun(pending, why);
        return false;
    }
    const QString received = QString::number(m_multiLine.received());
    switch (pending) {
    case POP_RETRIEVINGMESSAGE:
        raisePop(pending, QStringLiteral("Message Bytes Recieved: ") + received);
        break;
    case POP_RETRIEVINGHEADER:
        raisePop(pending, QStringLiteral("Header Bytes Recieved: ") + received);
        break;
    case POP_RETRIEVINGUIDL:
        raisePop(pending, QStringLiteral("Currently retrieving the unique ids."));
        break;
    default:
        raisePop(pending, QStringLiteral("Currently retrieving message Listing."));
        break;
    }
    return false;
}

// Why a reply read so far must be given up, or an empty text while it may
// go on. A listing has a short line per message, so its limit covers
// millions of messages. A message's reply may run longer than the size LIST
// gave it (its lines dot-stuffed, its status line added), but never to
// twice that: a server sending more is out of step. A size of 0, or one
// the server made up, proves nothing, so no message runs past the largest
// the client reads, whatever its listed size.
QString clsSocket::overrun(enuPOPResponses pending) const
{
    const qint64 received = m_multiLine.received();
    if (pending == POP_RETRIEVINGLIST || pending == POP_RETRIEVINGUIDL) {
        if (received <= MaxListingReply)
            return {};
        return ranPastWithoutEnd(pending == POP_RETRIEVINGLIST ? QStringLiteral("list of messages")
                                                               : QStringLiteral("list of unique ids"),
                                 MaxListingReply);
    }
    const QString number = QString::number(m_requestedNumber);
    const qint64 listed = MessageSize(m_requestedNumber).toLongLong();
    constexpr qint64 Slack = 64 * 1024;
    if (listed > 0 && received > 2 * listed + Slack)
        return QStringLiteral("The server sent more than the ") + QString::number(listed) +
               QStringLiteral(" bytes it gave as the size of message ") + number +
               QStringLiteral("; the connection was closed.");
    if (received > m_messageLimit)
        return ranPastWithoutEnd(QStringLiteral("message ") + number, m_messageLimit);
    return {};
}

// Nothing the server sends after such a reply can be matched to a command:
// the conversation ends, and the command is reported as failed, with why.
void clsSocket::abandonOverrun(enuPOPResponses pending, const QString &why)
{
    m_multiLineOpen = false;
    m_transport->close();
    switch (pending) {
    case POP_RETRIEVINGLIST:
        raisePop(POP_FAILEDLISTRETRIEVE, why);
        return;
    case POP_RETRIEVINGUIDL:
        raisePop(POP_UIDLFAILED, why);
        return;
    default:
        raisePop(pending == POP_RETRIEVINGHEADER ? POP_HEADERFAILED : POP_FAILEDMESSAGERETRIEVE, why);
    }
}

void clsSocket::handlePopReply()
{
    // A reply read part-way was judged at its status line.
    const bool success = m_multiLineOpen || m_transport->peekBytes().startsWith('+');
    const QString key = commandKey();
    QPointer<clsSocket> alive(this);

    if (key == QLatin1String("LIST")) {
        if (!success) {
            takePopReply();
            raisePop(POP_FAILEDLISTRETRIEVE, QStringLiteral("FAILED to retrieve message listing."));
        } else if (readMultiLine(POP_RETRIEVINGLIST)) {
            readMessageList(m_popReplyBuffer);
            raisePop(POP_LISTRETRIEVED, QStringLiteral("Finished retrieving the list of available messages."));
        }
        if (alive)
            afterList();
        return;
    }
    if (key == QLatin1String("RETR")) {
        if (!success) {
            takePopReply();
            raisePop(POP_FAILEDMESSAGERETRIEVE, QStringLiteral("Failed Message Retrival."));
        } else if (readMultiLine(POP_RETRIEVINGMESSAGE) && m_messageRequested) {
            m_returnedMessage = m_popReplyBuffer;
            raisePop(POP_RETRIEVEDMESSAGE, QStringLiteral("Retrieved the message n."));
        }
        return;
    }
    if (key == QLatin1String("UIDL")) {
        if (!success) {
            takePopReply();
            raisePop(POP_UIDLFAILED, QStringLiteral("The unique ids were not retrieved."));
        } else if (readMultiLine(POP_RETRIEVINGUIDL)) {
            readUniqueIds(m_popReplyBuffer);
            raisePop(POP_UIDLRETRIEVED, QStringLiteral("The unique ids have been retrieved."));
        }
        return;
    }
    if (key == QLatin1String("TOP ")) {
        if (!success) {
            takePopReply();
            raisePop(POP_HEADERFAILED, QStringLiteral("The Header was not retrieved."));
        } else if (readMultiLine(POP_RETRIEVINGHEADER) && m_headerRequested) {
            m_returnedHeader = m_popReplyBuffer;
            raisePop(POP_RETRIEVEDHEADER, QStringLiteral("The Header has been retrieved."));
            if (alive)
                m_headerRequested = false;
        }
        return;
    }

    const QString reply = takePopReply();
    if (key == QLatin1String("CNCT")) {
        if (!success) {
            raisePop(POP_CONNECTFAILED,
                     QStringLiteral("Connection to Host ") + m_hostName + QStringLiteral(" FAILED."));
            return;
        }
        raisePop(POP_CONNECTED,
                 QStringLiteral("Connected to Host ") + m_hostName + QStringLiteral(".  Sending UserName"));
        if (alive)
            sendCommand(QStringLiteral("USER ") + m_username);
    } else if (key == QLatin1String("USER")) {
        if (!success) {
            raisePop(POP_USERFAILED, QStringLiteral("The User was Rejected. Quiting..."));
            return;
        }
        raisePop(POP_USERSUCCESS, QStringLiteral("User Accepted. Sending Password"));
        if (alive)
            sendCommand(QStringLiteral("PASS ") + m_password);
    } else if (key == QLatin1String("PASS")) {
        if (!success) {
            raisePop(POP_PASSWORDFAILED, QStringLiteral("The password was incorrect.  Quiting."));
            return;
        }
        raisePop(POP_PASSWORDACCEPTED, QStringLiteral("The Password was accepted, Geting MailDrop Info."));
        if (alive)
            sendCommand(QStringLiteral("STAT"));
    } else if (key == QLatin1String("STAT")) {
        if (success) {
            raisePop(POP_STATSUCCESS, QStringLiteral("Retrieved MailDrop Information."));
            if (alive)
                readMessageCount(reply);
        } else {
            raisePop(POP_STATFAILED, QStringLiteral("Failed to retrieve MailDrop Information."));
        }
        if (alive && m_loginPending)
            sendCommand(QStringLiteral("LIST"));
    } else if (key == QLatin1String("DELE")) {
        if (success)
            raisePop(POP_MESSAGEDELETED, QStringLiteral("Message Deleted"));
        else
            raisePop(POP_MESSAGENOTDELETED, QStringLiteral("Message Not Deleted"));
    } else if (key == QLatin1String("RSET")) {
        if (success)
            raisePop(POP_RESETSUCCESS, QStringLiteral("Server has been Reset."));
        else
            raisePop(POP_RSETFAIL, QStringLiteral("Server would not Reset."));
        if (alive)
            sendCommand(QStringLiteral("STAT"));
    } else if (key == QLatin1String("QUIT")) {
        if (!success) {
            raisePop(POP_QUITFAILED, QStringLiteral("FAILED to disconnect from ") + m_hostName + QStringLiteral("."));
            return;
        }
        raisePop(POP_QUITSUCCESS,
                 QStringLiteral("Successfully Disconnected from Host ") + m_hostName + QStringLiteral("."));
        if (alive && m_transport)
            m_transport->close();
    }
}

void clsSocket::afterList()
{
    if (!m_loginPending)
        return;
    m_loginPending = false;
    emit Connected();
}

// "+OK 2 320": the number between the first and the second blank.
void clsSocket::readMessageCount(const QString &reply)
{
    if (reply.size() <= 3) {
        m_messageCount = 0;
        return;
    }
    const qsizetype firstBlank = reply.indexOf(QLatin1Char(' '));
    m_messageCount = firstBlank < 0 ? 0 : leadingNumber(reply.mid(firstBlank + 1));
}

// One entry (number, size) per line of the listing; (0, 0) alone when empty.
void clsSocket::readMessageList(const QString &reply)
{
    m_messageList.clear();
    const qsizetype bodyStart = reply.indexOf(CrLf);
    QString body = bodyStart < 0 ? QString() : reply.mid(bodyStart + 2);
    body.chop(3);
    for (const QString &line : body.split(CrLf, Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString number = blank < 0 ? line : line.left(blank);
        const QString size = blank < 0 ? QString() : line.mid(blank + 1);
        m_messageList.append({leadingNumber(number), leadingNumber(size)});
    }
    if (m_messageList.isEmpty())
        m_messageList.append(MessageEntry{});
}

// "+OK" then one "number id" line per message, then ".".
void clsSocket::readUniqueIds(const QString &reply)
{
    m_uniqueIds.clear();
    const qsizetype bodyStart = reply.indexOf(CrLf);
    QString body = bodyStart < 0 ? QString() : reply.mid(bodyStart + 2);
    body.chop(3);
    for (const QString &line : body.split(CrLf, Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 2)
            m_uniqueIds.insert(leadingNumber(parts[0]), parts[1]);
    }
}
