#include "platform/ui/desktopsession.h"

#include "platform/terminationsignal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray g_address;

struct Session
{
    SmcConn connection = nullptr;
    QSocketNotifier *messages = nullptr;
    DesktopSessionCalls calls;
    // A save request not yet answered with its done.
    bool saving = false;
};
Session g_session;

// Runs on the loop, not inside the library's reading of a message: what it
// runs may let the loop run, and the connection's messages be read again.
void later(std::function<void()> step)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

void closeConnection()
{
    if (!g_session.connection)
        return;
    SmcCloseConnection(std::exchange(g_session.connection, nullptr), 0, nullptr);
    // Perhaps inside its own activation.
    if (QSocketNotifier *messages = std::exchange(g_session.messages, nullptr)) {
        messages->setEnabled(false);
        messages->deleteLater();
    }
}

// The session manager has gone, or broke the protocol: the program leaves
// the session and goes on. (The libraries' own handlers would end the
// process.)
void connectionBroken(IceConn)
{}

void protocolBroken(int severity)
{
    if (severity != IceCanContinue)
        later(closeConnection);
}

void iceError(IceConn, Bool, int, unsigned long, int, int severity, IcePointer)
{
    protocolBroken(severity);
}

void smError(SmcConn, Bool, int, unsigned long, int, int severity, SmPointer)
{
    protocolBroken(severity);
}

void readMessages()
{
    if (g_session.connection &&
        IceProcessMessages(SmcGetIceConnection(g_session.connection), nullptr, nullptr) == IceProcessMessagesIOError)
        closeConnection();
}

void sayDone(SmcConn connection)
{
    g_session.saving = false;
    SmcSaveYourselfDone(connection, True);
}

void askAndSayDone()
{
    if (!g_session.saving)
        return; // the logout was cancelled before the question came
    const bool goOn = g_session.calls.ask();
    // The session may have ended meanwhile, or its manager gone; a logout
    // cancelled meanwhile has had its save's done, and wants no answer.
    if (!g_session.connection || terminationRequested() || !g_session.saving)
        return;
    SmcInteractDone(g_session.connection, !goOn);
    sayDone(g_session.connection);
}

void interactionAllowed(SmcConn, SmPointer)
{
    later(askAndSayDone);
}

void saveYourself(SmcConn connection, SmPointer, int, Bool shutdown, int interactStyle, Bool)
{
    // Whatever kind of save, and whatever question is open: a logout may
    // follow without another word.
    g_session.calls.save();
    g_session.saving = true;
    if (shutdown && interactStyle == SmInteractStyleAny && g_session.calls.wantsToAsk() &&
        SmcInteractRequest(connection, SmDialogNormal, interactionAllowed, nullptr))
        return; // done once asked
    sayDone(connection);
}

// The logout has been cancelled, perhaps by another program while the
// question was open: the question goes, and its answer is no longer
// wanted. The save itself was done before anything was asked.
void shutdownCancelled(SmcConn connection, SmPointer)
{
    if (!g_session.saving)
        return;
    sayDone(connection);
    later(g_session.calls.stopAsking);
}

void die(SmcConn, SmPointer)
{
    later(g_session.calls.end);
}

void nothingToDo(SmcConn, SmPointer)
{}

void setProperty(const char *name, const char *type, QList<QByteArray> values)
{
    QList<SmPropValue> parts;
    for (QByteArray &value : values)
        parts.append({int(value.size()), value.data()});
    SmProp property{const_cast<char *>(name), const_cast<char *>(type), int(parts.size()), parts.data()};
    SmProp *properties[] = {&property};
    SmcSetProperties(g_session.connection, 1, properties);
}

// What the session manager needs to know of every client: what it is, whose
// it is, and how to start it again.
void describeTheProgram()
{
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    setProperty(SmProgram, SmARRAY8, {program});
    setProperty(SmRestartCommand, SmLISTofARRAY8, {program});
    setProperty(SmCloneCommand, SmLISTofARRAY8, {program});
    if (const passwd *user = ::getpwuid(::geteuid()))
        setProperty(SmUserID, SmARRAY8, {QByteArray(user->pw_name)});
    char hint = g_session.calls.restartWithTheSession ? SmRestartIfRunning : SmRestartNever;
    setProperty(SmRestartStyleHint, SmCARD8, {QByteArray(&hint, 1)});
}

} // namespace

void takeDesktopSessionAddress()
{
    g_address = qgetenv("SESSION_MANAGER");
    qunsetenv("SESSION_MANAGER");
}

void joinDesktopSession(DesktopSessionCalls calls)
{
    if (g_address.isEmpty() || g_session.connection)
        return;
    IceSetIOErrorHandler(connectionBroken);
    IceSetErrorHandler(iceError);
    SmcSetErrorHandler(smError);
    SmcCallbacks callbacks = {};
    callbacks.save_yourself.callback = saveYourself;
    callbacks.die.callback = die;
    callbacks.save_complete.callback = nothingToDo;
    callbacks.shutdown_cancelled.callback = shutdownCancelled;
    g_session.calls = std::move(calls);
    char *clientId = nullptr;
    char error[256] = {};
    g_session.connection = SmcOpenConnection(g_address.data(), nullptr, SmProtoMajor, SmProtoMinor,
                                             SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                                 SmcShutdownCancelledProcMask,
                                             &callbacks, nullptr, &clientId, sizeof error, error);
    std::free(clientId);
    if (!g_session.connection)
        return;
    g_session.messages = new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(g_session.connection)),
                                             QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_session.messages, &QSocketNotifier::activated, g_session.messages, readMessages);
    describeTheProgram();
}

void leaveDesktopSession()
{
    closeConnection();
}
