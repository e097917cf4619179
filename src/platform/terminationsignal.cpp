#include "platform/terminationsignal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the loop reads the
// other end and runs the request there.
int g_pipe[2] = {-1, -1};
int g_signal = 0; // the signal that asked, once the loop has read it

void handleSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

void onTerminationRequest(std::function<void()> onRequest)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onRequest = std::move(onRequest)] {
        char byte = 0;
        if (::read(g_pipe[1], &byte, 1) == 1)
            g_signal = byte;
        onRequest();
    });
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool terminationRequested()
{
    return g_signal != 0;
}

QString terminationReason()
{
    const char *name = sigabbrev_np(g_signal);
    return QStringLiteral("The program was asked to end (SIG%1).").arg(QString::fromLatin1(name ? name : "TERM"));
}

QString keptWorkName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    const QString kept = name + QStringLiteral(" (kept ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm")) +
                         QLatin1Char(')');
    QString free = kept;
    for (int n = 2; taken(free); ++n)
        free = kept + QLatin1Char(' ') + QString::number(n);
    return free;
}
