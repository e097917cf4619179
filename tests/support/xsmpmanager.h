#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// A desktop's session manager as far as a logout goes (XSMP over ICE, taking
// clients on this machine's local sockets only): a program started with
// SESSION_MANAGER=networkIds() registers with it, and a logout asks it to
// save (what it saves, whether the session ends, whether it may ask its
// user), grants it the interaction it asks for, then ends the session or,
// the user having cancelled, lets it go on; or the manager closes the
// connection, as one that gives up on a client does. Runs on the test's
// event loop; one at a time.
class XsmpManager : public QObject
{
  public:
    XsmpManager();
    ~XsmpManager() override;
    XsmpManager(const XsmpManager &) = delete;
    XsmpManager &operator=(const XsmpManager &) = delete;

    // Empty when the manager could not listen.
    QString networkIds() const { return m_networkIds; }
    bool clientRegistered() const { return m_client != nullptr; }
    enum class Save { Local, Global, Both };
    enum class Interaction { None, Errors, Any };
    // The logout's first step (or a checkpoint): the client is asked to save.
    void askToSave(Save save = Save::Both, bool shutdown = true, Interaction interaction = Interaction::Any);
    // The client has said it saved.
    bool saveDone() const { return m_saveDone; }
    // The client asked to interact with its user (and was let), and has done
    // so, wanting the logout cancelled or not.
    int interactionsAsked() const { return m_interactionsAsked; }
    bool interactionDone() const { return m_interactionDone; }
    bool shutdownCancelledByClient() const { return m_cancelledByClient; }
    // The user cancelled the logout: the client goes on.
    void cancelShutdown();
    // The logout's last step: the session ends.
    void die();
    // The manager closes the client's connection without a word.
    void closeConnection();

    // From the library's callbacks.
    void registered(void *client) { m_client = client; }
    void saveFinished() { m_saveDone = true; }
    void interactionAsked() { ++m_interactionsAsked; }
    void interacted(bool cancelShutdown)
    {
        m_interactionDone = true;
        m_cancelledByClient = cancelShutdown;
    }
    void clientGone() { m_client = nullptr; }

  private:
    void accept(void *listener);
    void readMessages();

    void *m_listeners = nullptr; // IceListenObj[]
    int m_listenerCount = 0;
    QString m_networkIds;
    void *m_connection = nullptr; // IceConn
    QSocketNotifier *m_messages = nullptr;
    void *m_client = nullptr; // SmsConn
    bool m_saveDone = false;
    int m_interactionsAsked = 0;
    bool m_interactionDone = false;
    bool m_cancelledByClient = false;
};
