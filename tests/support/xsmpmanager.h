#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// A desktop's session manager as far as a logout goes (XSMP over ICE, taking
// clients on this machine's local sockets only): a program started with
// SESSION_MANAGER=networkIds() registers with it, and a logout asks it to
// save (its data and its state, the session ending, interaction allowed),
// then ends the session or, the user having cancelled, lets it go on. Runs
// on the test's event loop; one at a time.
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
    // The logout's first step: the client is asked to save.
    void askToSave();
    // The client has said it saved.
    bool saveDone() const { return m_saveDone; }
    // The user cancelled the logout: the client goes on.
    void cancelShutdown();

    // From the library's callbacks.
    void registered(void *client) { m_client = client; }
    void saveFinished() { m_saveDone = true; }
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
};
