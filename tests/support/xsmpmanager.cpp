/*
 * Acts as an X session manager for one client at a time. The constructor initialises SMlib once
 * per process, listens for ICE connections and watches the local listeners with QSocketNotifiers.
 * accept takes a connection and readMessages runs the ICE protocol on it. The static callbacks
 * report registration, interaction, save completion and disconnection to the live manager through
 * g_manager. askToSave, die and cancelShutdown send requests to the held client and flush them at
 * once.
 */
#include "support/xsmpmanager.h"

#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdlib>
#include <utility>

namespace {

// The callbacks receive no manager argument, so they reach the current one through this pointer.
// The constructor sets it and the destructor clears it.
XsmpManager *g_manager = nullptr;

// Only a client on this machine's local sockets is taken.
Bool localClientsOnly(char *hostname)
{
    const QString host = QString::fromLatin1(hostname);
    // ICE names a host as transport/address, so any tcp connection is refused.
    return host.startsWith(QLatin1String("local/")) || host.startsWith(QLatin1String("unix/"));
}

// A client that goes away ends its connection, never the test (the
// library's own handler would exit).
void connectionLost(IceConn)
{
    if (g_manager)
        g_manager->clientGone();
}

Status registerClient(SmsConn client, SmPointer, char *)
{
    // The library allocates the generated ID, and it is freed once the reply has gone. The manager
    // is told of the registration whatever the reply returned.
    char *id = SmsGenerateClientID(client);
    const Status replied = SmsRegisterClientReply(client, id);
    std::free(id);
    g_manager->registered(client);
    return replied;
}

void interactRequest(SmsConn client, SmPointer, int)
{
    g_manager->interactionAsked();
    // Interaction is granted as soon as the manager has been told of the request.
    SmsInteract(client);
}

void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    g_manager->interacted(cancelShutdown);
}
// A save request that comes from the client is ignored.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{}

void saveYourselfPhase2Request(SmsConn client, SmPointer)
{
    SmsSaveYourselfPhase2(client);
}

void saveYourselfDone(SmsConn, SmPointer, Bool)
{
    g_manager->saveFinished();
}

void closeConnection(SmsConn client, SmPointer, int count, char **reasons)
{
    // SMlib leaves the reasons and the connection to this callback, so both are freed before the
    // manager hears that the client is gone.
    SmFreeReasons(count, reasons);
    SmsCleanUp(client);
    g_manager->clientGone();
}

// No properties are kept: each one is freed as it arrives, and getProperties answers with none.
void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn client, SmPointer)
{
    SmsReturnProperties(client, 0, nullptr);
}

Status newClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    // Returning 1 accepts every client that has passed host authentication.
    return 1;
}

} // namespace

XsmpManager::XsmpManager()
{
    g_manager = this;
    // The static makes SmsInitialize run once per process, and every later manager reuses its
    // result.
    static const bool initialized = [] {
        char error[256];
        return SmsInitialize("plenvox-tests", "1", newClient, nullptr, localClientsOnly, sizeof error, error) != 0;
    }();
    IceSetIOErrorHandler(connectionLost);
    IceListenObj *listeners = nullptr;
    char error[256];
    // If this fails, the manager keeps no listeners, m_networkIds stays empty and no connection is
    // ever accepted.
    if (!initialized || !IceListenForConnections(&m_listenerCount, &listeners, sizeof error, error))
        return;
    m_listeners = listeners;
    QList<IceListenObj> local;
    for (int i = 0; i < m_listenerCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], localClientsOnly);
        char *id = IceGetListenConnectionString(listeners[i]);
        // The network's listeners are never answered: only local clients come.
        if (localClientsOnly(id))
            local.append(listeners[i]);
        std::free(id);
    }
    // Only the local listeners are advertised in the network ID string.
    char *ids = IceComposeNetworkIdList(int(local.size()), local.data());
    m_networkIds = QString::fromLatin1(ids);
    std::free(ids);
    for (IceListenObj listener : local) {
        auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listener), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, listener] { accept(listener); });
    }
}

XsmpManager::~XsmpManager()
{
    if (m_connection)
        IceCloseConnection(static_cast<IceConn>(m_connection));
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, static_cast<IceListenObj *>(m_listeners));
    g_manager = nullptr;
}

void XsmpManager::accept(void *listener)
{
    IceAcceptStatus status;
    IceConn connection = IceAcceptConnection(static_cast<IceListenObj>(listener), &status);
    if (!connection || m_connection) {
        if (connection)
            IceCloseConnection(connection); // one client at a time
        return;
    }
    m_connection = connection;
    m_messages = new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(m_messages, &QSocketNotifier::activated, this, &XsmpManager::readMessages);
}

void XsmpManager::readMessages()
{
    const IceProcessMessagesStatus status = IceProcessMessages(static_cast<IceConn>(m_connection), nullptr, nullptr);
    if (status == IceProcessMessagesSuccess)
        return;
    // Closed: the library has freed the connection; broken: it is ours to close.
    if (status == IceProcessMessagesIOError)
        IceCloseConnection(static_cast<IceConn>(m_connection));
    // In both cases the client and notifier are dropped. The notifier is deleted later because
    // this slot runs inside its own signal.
    m_connection = nullptr;
    m_client = nullptr;
    m_messages->deleteLater();
    m_messages = nullptr;
}

void XsmpManager::askToSave(Save save, bool shutdown, Interaction interaction)
{
    m_saveDone = false;
    m_interactionDone = false;
    // Both tables are indexed by the enum values, so Save and Interaction must list their values
    // in this order.
    static constexpr int saveTypes[] = {SmSaveLocal, SmSaveGlobal, SmSaveBoth};
    static constexpr int styles[] = {SmInteractStyleNone, SmInteractStyleErrors, SmInteractStyleAny};
    auto *client = static_cast<SmsConn>(m_client);
    // Requires a registered client; m_client is null until one registers.
    SmsSaveYourself(client, saveTypes[int(save)], shutdown ? True : False, styles[int(interaction)], False);
    IceFlush(SmsGetIceConnection(client));
}

void XsmpManager::die()
{
    auto *client = static_cast<SmsConn>(m_client);
    SmsDie(client);
    IceFlush(SmsGetIceConnection(client));
}

void XsmpManager::closeConnection()
{
    if (!m_connection)
        return;
    // The notifier is deleted at once here because this method does not run from its signal. The
    // client is cleaned up before its ICE connection is closed.
    delete std::exchange(m_messages, nullptr);
    if (m_client)
        SmsCleanUp(static_cast<SmsConn>(std::exchange(m_client, nullptr)));
    // With shutdown negotiation off, IceCloseConnection closes the connection at once without
    // asking the other side.
    IceSetShutdownNegotiation(static_cast<IceConn>(m_connection), False);
    IceCloseConnection(static_cast<IceConn>(std::exchange(m_connection, nullptr)));
}

void XsmpManager::cancelShutdown()
{
    auto *client = static_cast<SmsConn>(m_client);
    // Flushing sends the cancellation now instead of leaving it until the next message.
    SmsShutdownCancelled(client);
    IceFlush(SmsGetIceConnection(client));
}
