#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class clsSocket;

// The program-wide stop request of mailbox processing: the wizard's Stop sets
// it, its Start clears it, the processor reads it before each message.
extern bool gbStopPOPProcessing;

// A message the walk picked: its number in this session and what tells it
// from another message at that number in a later session (its Message-ID,
// or its whole header when it has none).
struct MarkedMessage
{
    qint32 number = 0;
    QString identity;
};
using DeleteMessageList = QList<MarkedMessage>;

// Reads a POP3 mailbox one message at a time, picks messages by subject,
// takes one address with a guessed name from each picked message into the
// scratch table POPTemp, and turns that table into a new list. A fresh
// processor deletes the picked messages afterwards. Every wait on the server
// ends: on the awaited status, a refusal, a lost connection, the socket's
// reply time-out, or a time-out of the processor's own when a reply stops
// part-way.
class ProcessEMail : public QObject
{
    Q_OBJECT

  public:
    explicit ProcessEMail(QObject *parent = nullptr);
    ~ProcessEMail() override;

    // The new list's path, or an empty text when nothing was collected. With
    // deleting on, aDeleteMessageList receives the picked messages. A
    // database fault (the scratch table or the new list cannot be made)
    // raises VbError.
    QString processMailBox(bool bPreDefined, DeleteMessageList &aDeleteMessageList, bool bReturnedMail);
    // True when the login and the message list succeeded.
    bool connectToMailBox(const QString &sServerName, const QString &sUsername, const QString &sPassword,
                          quint16 nPortNum, bool bShowStatus);
    // No phrases (nullopt): the phrases are marked as not stored.
    void setSearchVariables(bool bDeleteMessages, bool bSearchAllMessages,
                            const std::optional<QStringList> &sSearchString);
    // The number of messages the server confirmed as deleted. A listed
    // message whose header no longer matches is left alone.
    qint32 KillMail(const DeleteMessageList &aDeleteMessageList);

    // The subject tests, open for the wizard's tests of its rules.
    static bool IsBounceSubject(const QString &subject, bool builtInRules, const std::optional<QStringList> &phrases);
    static QString GetHeaderField(const QString &fieldName, const QString &text);

  signals:
    void connectionNotEstablished();
    void showCurrentOperation(const QString &sCurrOp);
    void showAddressesCollected(const QString &sCurrOp);

  private:
    enum class Fetch { Header, Message };

    QString retrieve(Fetch what, qint32 number);
    bool waitForServer(const std::function<bool()> &done);
    void onPopStatus(const QString &lastCommand, int code, const QString &description);
    void onTimedOut();
    void reportLostConnection();
    QString messageIdentity(const QString &header) const;
    QString harvest(qint32 number, const QString &header, const QString &subject, bool returnedMail, QString &firstName,
                    QString &lastName);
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
    bool m_timedOut = false;
    bool m_lostShown = false;
    quint64 m_activity = 0;
};
