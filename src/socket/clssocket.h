#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "socket/multilinereply.h"

#include <functional>

class SocketTransport;

// Where the library tells the failures no object's signal can carry, those
// of making and of releasing an object; its program shows them. None set:
// they go to the debug output.
void setSocketNotices(std::function<void(const QString &)> tell);

// One recipient of a message: the address as it follows "RCPT TO:", and
// whether the server took it.
struct udtAddressList
{
    QString sAddress;
    bool bSent = false;
};
Q_DECLARE_METATYPE(udtAddressList)

// The protocol of a conversation.
enum enCommandSet : int {
    CS_SMTP = 0,
    CS_POP = 1,
    CS_HTTP = 2,
    CS_FTP = 3,
};

// The status of every POP3 step, carried by POPStatus.
enum enuPOPResponses : int {
    POP_CONNECTED = 1,
    POP_CONNECTFAILED,
    POP_MESSAGEDELETED,
    POP_MESSAGENOTDELETED,
    POP_LISTRETRIEVED,
    POP_RETRIEVINGLIST,
    POP_FAILEDLISTRETRIEVE,
    POP_NOOPSUCCESS,
    POP_NOOPFAIL,
    POP_PASSWORDACCEPTED,
    POP_PASSWORDFAILED,
    POP_QUITSUCCESS,
    POP_QUITFAILED,
    POP_RETRIEVEDMESSAGE,
    POP_RETRIEVINGMESSAGE,
    POP_FAILEDMESSAGERETRIEVE,
    POP_RESETSUCCESS,
    POP_RSETFAIL,
    POP_STATSUCCESS,
    POP_STATFAILED,
    POP_RETRIEVEDHEADER,
    POP_RETRIEVINGHEADER,
    POP_HEADERFAILED,
    POP_USERSUCCESS,
    POP_USERFAILED,
    POP_LOGGEDIN,
    POP_TIMEOUT,
    POP_UIDLRETRIEVED,
    POP_RETRIEVINGUIDL,
    POP_UIDLFAILED,
};

// Connection states of the transport, as the State event carries them.
enum SocketStates : int {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8, // the peer has closed; lasts until the local close
    sckError = 9,
};

// A mail client for one SMTP or POP3 conversation over one TCP connection,
// driven one command at a time; every reply, failure and time-out comes back
// as a signal. All objects of a process share one connection and one reply
// timer, so a process holds one conversation at a time.
//
// SMTP: set CommandSet, Port, HostName, TimeoutLength; connect() ->
// Connected -> SayHELO -> Ready -> SendPersonalizedMessage / SendGroupMessage
// -> SENDFrom -> MessageFrom -> SENDTo / SENDToArray -> MessageTo /
// MessageToArray -> SENDBody -> MessageBody -> SENT / SENTBlock, Ready ...
// -> SayQUIT -> Disconnected. A group whose every recipient is refused gets
// no DATA: SENTBlock with every flag False, then RSET and Ready.
// POP3: also set username and password; connect() logs in, reads STAT and
// LIST by itself and raises Connected; then GetHeader, GetMessage,
// GetUniqueIDs, DeleteMail, SayRSET, SayQUIT, each reported through
// POPStatus.
class clsSocket : public QObject
{
    Q_OBJECT

  public:
    explicit clsSocket(QObject *parent = nullptr);
    ~clsSocket() override;

    // True while the connection is open (state 1 or 7). Named apart from the
    // Connected signal, which C++ cannot overload on the result alone.
    bool IsConnected() const;
    // Raises State with the transport's state now; when the server has
    // closed, after the reply it sent last, if that is still waiting.
    void SocketState();

    // Reply time-out in seconds, kept within 10 to 60; takes effect at the
    // next connect(). Until set, no time-out. The reply to the end of a
    // message body is waited for ten minutes.
    void setTimeoutLength(short nSeconds);
    short TimeoutLength() const;

    // Always false: the outcome comes through the signals.
    bool connect();
    // Closes the connection; true when no socket is left open.
    bool DisConnect();
    // Waits up to milliseconds, without the event loop, for the server's next
    // reply, whole however many pieces it comes in, and handles it as its
    // arrival is handled: for a program whose loop will not run again. False
    // when none came whole in time, or when a signal asked the program to
    // end while it waited.
    bool WaitForReply(int milliseconds);

    // SMTP
    void SayHELO(const QString &sUsername);
    void SendPersonalizedMessage();
    void SendGroupMessage();
    void MessageFrom(const QString &sFromAddress);
    void MessageTo(const udtAddressList &sToAddress);
    void MessageToArray(const QList<udtAddressList> &sToAddresses);
    // Sends the body and the closing dot; returns the bytes of the message
    // as they went out (line ends made CR LF, dots stuffed) up to the line
    // of the closing dot. Throws VbError 40006 when the connection is gone.
    qint64 MessageBody(const QString &sMsg);
    // The same for a body whose text is followed by prepared pieces (encoded
    // attachments, ASCII lines ending in CR LF), which go out as they are,
    // without a copy: the text ends with a line break.
    qint64 MessageBody(const QString &sMsg, const QList<QByteArray> &tail);
    void SayRSET();
    void SayQUIT();

    // POP3
    void GetHeader(int nMsg);
    void GetMessage(int nMsg);
    void DeleteMail(int nMessageID);
    // UIDL: the server's unique id of every message, which a later session
    // finds the same message by even when its number has changed.
    void GetUniqueIDs();
    int MessageCount() const { return m_messageCount; }
    // The size of message nMsg (an int), or an empty variant out of range.
    QVariant MessageSize(int nMsg) const;
    QString ReturnedMessage() const { return m_returnedMessage; }
    QString ReturnedHeader() const { return m_returnedHeader; }
    // The most of a RETR or TOP reply kept, in bytes (0, the default: all).
    // The rest is read and dropped, so a message of any size, or a server
    // that never ends one, takes bounded memory; the kept part ends on a
    // whole line and the closing "." line.
    void setReplyLimit(qint64 nBytes) { m_replyLimit = nBytes; }
    // True when the last RETR or TOP reply was longer than the limit.
    bool ReturnedCut() const { return m_returnedCut; }
    // The largest message read, whatever size LIST gave it: a RETR or TOP
    // reply that runs past it is given up and the conversation ends
    // (POP_FAILEDMESSAGERETRIEVE or POP_HEADERFAILED), so a server that
    // never ends a message cannot hold the client. Far above the largest
    // message any common mail service accepts (about 150 MB).
    static constexpr qint64 LargestMessage = 256 * 1024 * 1024;
    // Another bound in place of LargestMessage (tests lower it).
    void setMessageLimit(qint64 nBytes) { m_messageLimit = nBytes; }
    qint64 MessageLimit() const { return m_messageLimit; }
    // Message number -> unique id, from the last complete UIDL reply.
    QMap<int, QString> UniqueIDs() const { return m_uniqueIds; }

    // The text waiting at the last arrival of data.
    QString Data() const { return m_data; }
    // The command sent last, line end included; a password shows as "****".
    QString GetLastCmd() const { return m_lastCmd; }

    QString username() const { return m_username; }
    void setUsername(const QString &sName) { m_username = sName; }
    QString password() const { return m_password; }
    void setPassword(const QString &sPass) { m_password = sPass; }
    QString HostName() const { return m_hostName; }
    void setHostName(const QString &sHost) { m_hostName = sHost; }
    QString Port() const { return m_port; }
    void setPort(const QString &sPort) { m_port = sPort; }
    int CommandSet() const { return m_commandSet; }
    void setCommandSet(int nSet) { m_commandSet = nSet; }

  signals:
    void Timeout(const QString &sCmd);
    void Connected();
    void Disconnected();
    void Failure(const QString &sFailedCommand, const QString &sFailDescription);
    void error(short iNum, const QString &sDesc, const QString &sSrc);
    void DataRecieved(const QString &sCmd, const QString &sResponse);
    void MAILADDRRejected(const QVariant &sFailDescription);
    void State(int socketState);
    void Ready();
    void SENDFrom();
    void SENDTo();
    void SENDToArray();
    void SENDBody();
    void SENT(const udtAddressList &sAddr);
    void SENTBlock(const QList<udtAddressList> &Block);
    void POPStatus(const QString &sLastCommand, int eCmdResponse, const QString &sDesc);

  private:
    struct MessageEntry
    {
        int number = 0;
        int size = 0;
    };

    void bindTransport();
    void sendCommand(const QString &line);
    void transmitCommand(const QString &command);
    void setLastCmd(const QString &command);
    void onArrival();
    void onTimerTick();
    QString commandKey() const;

    // SMTP
    void handleSmtpReply(const QString &reply);
    void handleRecipientReply(bool accepted);
    void raiseOutcome();
    void refuseWholeMessage();

    // POP3
    void handlePopReply();
    bool readMultiLine(enuPOPResponses pending);
    QString overrun(enuPOPResponses pending) const;
    void abandonOverrun(enuPOPResponses pending, const QString &why);
    QString takePopReply();
    void raisePop(enuPOPResponses code, const QString &desc);
    void afterList();
    void readMessageCount(const QString &reply);
    void readMessageList(const QString &reply);
    void readUniqueIds(const QString &reply);

    QPointer<SocketTransport> m_transport;
    bool m_timerBound = false;

    int m_timeoutMilliseconds = 0;
    int m_replyWaitMs = 0; // the time-out the last connect() took
    QString m_lastCmd;
    QString m_popReplyBuffer;
    QString m_username;
    QString m_password;
    QString m_hostName;
    QString m_port;
    int m_messageCount = 0;
    bool m_loginPending = false;
    QString m_returnedHeader;
    QString m_returnedMessage;
    bool m_headerRequested = false;
    bool m_messageRequested = false;
    int m_requestedNumber = 0; // the message of the RETR or TOP in hand
    qint64 m_replyLimit = 0;
    qint64 m_messageLimit = LargestMessage;
    bool m_returnedCut = false;
    bool m_multiLineOpen = false; // a success reply is being read to its end
    MultiLineReply m_multiLine;
    bool m_groupMode = false;
    int m_commandSet = CS_SMTP;
    udtAddressList m_singleRecipient;
    QList<udtAddressList> m_recipientArray;
    int m_lastRecipientIndex = 0;
    int m_nextRecipientIndex = 0;
    QList<MessageEntry> m_messageList{MessageEntry{}};
    QMap<int, QString> m_uniqueIds;
    QString m_data;
    quint64 m_repliesHandled = 0; // whole replies handed on, for WaitForReply
};
