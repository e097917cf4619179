#pragma once

#include "listdb/importrowsaccount.h"
#include "listdb/listmailboxes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class clsSocket;
class Database;
struct FoundAddress;
struct ReturnedRecipients;

// The program-wide stop request of mailbox processing: the wizard's Stop sets
// it, its Start clears it, the processor reads it before each message.
extern bool gbStopPOPProcessing;

// A message the walk picked: its number in this session and what finds it
// again in a later session, when another client may have removed or added
// mail meanwhile: the server's unique id (empty when the server offered none
// or gave it to more than one message) and its whole header.
struct MarkedMessage
{
    qint32 number = 0;
    QString uniqueId;
    QString header;
};
using DeleteMessageList = QList<MarkedMessage>;

// Reads a POP3 mailbox one message at a time, picks messages by subject,
// takes the addresses with guessed names from each picked message into the
// scratch table POPTemp, and turns that table into a new list. Looking for
// returned mail, a message whose header carries a delivery-status report or
// failed recipients, or whose sender's address is the mail system's, is
// judged whatever its subject, and a message gives
// only the recipients its failure evidence shows to have failed; a read
// receipt, a reply or an automatic answer without such a header is never
// picked, and an empty envelope sender alone proves nothing. Taking
// senders, mail from the mail system is never picked, and an automatic
// answer only when every message is wanted. The
// program's own addresses (the senders of its mailings and the POP3
// account's address) are never taken. A fresh
// processor deletes the picked messages afterwards. Every wait on the server
// ends: on the awaited status, a refusal, a lost connection, the socket's
// reply time-out, a time-out of the processor's own when a reply stops
// part-way or runs past its total time, or a stop request.
class ProcessEMail : public QObject
{
    Q_OBJECT

  public:
    // How the last walk of processMailBox ended.
    enum class WalkEnd { Finished, Stopped, TimedOut, ConnectionLost };

    explicit ProcessEMail(QObject *parent = nullptr);
    ~ProcessEMail() override;

    // The new list's path, or an empty text when nothing was collected. With
    // deleting on, aDeleteMessageList receives the picked messages. A
    // database fault (the scratch table or the new list cannot be made)
    // raises VbError.
    QString processMailBox(bool bPreDefined, DeleteMessageList &aDeleteMessageList, bool bReturnedMail);
    WalkEnd walkEnd() const { return m_walkEnd; }
    // What became of the addresses the last walk found: in the new list,
    // left out for repeating one already there, or refused as not valid.
    const ImportRowsAccount &found() const { return m_found; }
    // True when the login and the message list succeeded.
    bool connectToMailBox(const QString &sServerName, const QString &sUsername, const QString &sPassword,
                          quint16 nPortNum, bool bShowStatus);
    // No phrases (nullopt): the phrases are marked as not stored.
    void setSearchVariables(bool bDeleteMessages, bool bSearchAllMessages,
                            const std::optional<QStringList> &sSearchString);
    // The number of messages deleted: those the server confirmed, once the
    // session ended with QUIT (a server keeps all its mail otherwise). A
    // listed message that cannot be found again for certain is left alone,
    // and the user is told when not all of them went.
    qint32 KillMail(const DeleteMessageList &aDeleteMessageList);

    // The subject test, open for the wizard's tests of its rules.
    static bool IsBounceSubject(const QString &subject, bool builtInRules, const std::optional<QStringList> &phrases);

  signals:
    void connectionNotEstablished();
    void showCurrentOperation(const QString &sCurrOp);
    void showAddressesCollected(const QString &sCurrOp);

  private:
    enum class Fetch { Header, Message };

    bool fetch(const std::function<void()> &send, qint64 limitMs);
    QString retrieve(Fetch what, qint32 number);
    void readUniqueIds();
    qint32 currentNumber(const MarkedMessage &marked);
    bool deleteMessage(qint32 number);
    bool quit();
    bool waitForServer(const std::function<bool()> &done, qint64 limitMs);
    void stopSession();
    void onPopStatus(const QString &lastCommand, int code, const QString &description);
    void onTimedOut();
    QString readingName() const;
    QString serverAnswer() const;
    void reportLostConnection();
    bool picks(const QString &header, const QString &subject, bool builtInRules, bool returnedMail) const;
    ReturnedRecipients harvest(qint32 number, const QString &header, bool returnedMail);
    QList<FoundAddress> sender(qint32 number, const QString &from);
    bool takeAddress(Database &scratch, ListMailboxes &taken, const FoundAddress &found, const QString &subject);
    void leaveTooLarge(qint32 number, const QString &why);
    void endWalk();
    QString buildList(const QString &scratchPath);

    clsSocket *m_popMain;
    std::optional<QStringList> m_phrases;
    bool m_deleteProcessed = false;
    bool m_takeEveryMessage = false;
    bool m_fetchDone = false;
    bool m_fetchRefused = false;
    bool m_connected = false;
    bool m_sawGreeting = false;
    bool m_loginWait = false;
    bool m_deletionWait = false;
    bool m_messageDeleted = false;
    bool m_quitWait = false;
    bool m_quitConfirmed = false;
    bool m_timedOut = false;
    bool m_lostShown = false;
    bool m_stopped = false;
    WalkEnd m_walkEnd = WalkEnd::Finished;
    quint64 m_activity = 0;
    QString m_refusal; // the description of the last refused fetch
    // The message being fetched (0 between fetches), and the message the
    // walk is at with its subject, once its header is read.
    qint32 m_reading = 0;
    qint32 m_walkMessage = 0;
    QString m_walkSubject;
    qint32 m_tooLarge = 0; // messages of this walk left as too large to judge
    ImportRowsAccount m_found{.counted = ImportRowsAccount::Counted::FoundAddresses};
    QString m_accountUser; // the user name of the POP3 login
    // The mailbox keys of the program's own addresses.
    QSet<QString> m_ownAddresses;
    // The server's unique ids of this session; an id it gave to several
    // messages maps to 0 and tells none of them.
    bool m_uniqueIdsOffered = false;
    QMap<qint32, QString> m_idOfNumber;
    QHash<QString, qint32> m_numberOfId;
};
