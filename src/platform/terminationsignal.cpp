#include "platform/terminationsignal.h"

#include "platform/conversions.h"
#include "platform/ownfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the loop reads the
// other end and runs the request there.
int g_pipe[2] = {-1, -1};
// The same for a wait without the loop, which reads it whenever it wakes,
// and how many signals have come so far.
int g_waitPipe[2] = {-1, -1};
std::atomic<int> g_signalCount{0};
std::function<void()> g_onRequest;

// What began the end, the first of them: a session's end often sends SIGHUP
// and then SIGTERM, or takes the display as it signals, and the end is the
// first one's.
enum class EndCause { None, Signal, SessionEnd, DisplayLost };
EndCause g_cause = EndCause::None;
// The first signal, as its handler took it: the handlers of two signals may
// run on two threads at once, and their bytes reach the loop in either order.
std::atomic<int> g_firstSignal{0};
bool g_displayLost = false;
static_assert(std::atomic<int>::is_always_lock_free, "used by a signal handler");

void handleSignal(int signal)
{
    // The code it interrupts may be about to read errno.
    const int savedErrno = errno;
    int none = 0;
    g_firstSignal.compare_exchange_strong(none, signal);
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    ++g_signalCount; // before the byte that wakes a wait to look at it
    [[maybe_unused]] const ssize_t woken = ::write(g_waitPipe[1], &byte, 1);
    errno = savedErrno;
}

void noteCause(EndCause cause)
{
    if (g_cause == EndCause::None)
        g_cause = cause;
}

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// All a fatal signal's handler needs, made beforehand: it may not allocate.
struct FatalWord
{
    int signal = 0;
    FatalSignalWord word;
};
std::array<FatalWord, kFatalSignals.size()> g_fatalWords;
QByteArray g_logPath;
std::int64_t g_utcOffset = 0; // the local time's, at set-up

void writeAll(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

// Copies bytes into record from at, as far as it has room; returns the new end.
std::size_t append(char *record, std::size_t room, std::size_t at, const char *bytes, std::size_t size)
{
    const std::size_t count = std::min(size, room - at);
    std::memcpy(record + at, bytes, count);
    return at + count;
}

void appendRecord(const FatalSignalWord &word)
{
    const int log = openOwnFileToAppend(g_logPath.constData());
    if (log < 0)
        return;
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char date[32];
    const std::size_t dateSize = formatGeneralDate(now.tv_sec, g_utcOffset, date);
    // One write, as every record of the log is written.
    char record[2048];
    std::size_t size = append(record, sizeof record, 0, word.recordBeforeDate.constData(),
                              std::size_t(word.recordBeforeDate.size()));
    size = append(record, sizeof record, size, date, dateSize);
    size = append(record, sizeof record, size, word.recordAfterDate.constData(),
                  std::size_t(word.recordAfterDate.size()));
    writeAll(log, record, size);
    ::close(log);
}

void handleFatalSignal(int signal)
{
    const auto word = std::find_if(g_fatalWords.begin(), g_fatalWords.end(),
                                   [signal](const FatalWord &w) { return w.signal == signal; });
    if (word != g_fatalWords.end()) {
        writeAll(STDERR_FILENO, word->word.output.constData(), std::size_t(word->word.output.size()));
        appendRecord(word->word);
    }
    // The handler was reset to the default on entry: raised again, the
    // signal ends the process once this returns (a fault's instruction would
    // fault again), with the exit status and core dump it has without us.
    ::raise(signal);
}

std::int64_t localUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    struct tm local = {};
    return ::localtime_r(&now, &local) ? std::int64_t(local.tm_gmtoff) : 0;
}

} // namespace

void onTerminationRequest(std::function<void()> onRequest)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    // Should it fail, a wait without the loop ends at its deadline alone.
    [[maybe_unused]] const int waitPipe = ::pipe2(g_waitPipe, O_NONBLOCK | O_CLOEXEC);
    // A handler never waits: when signals come faster than the loop reads
    // them, the bytes already there wake it all the same.
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    g_onRequest = std::move(onRequest);
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(g_pipe[1], &byte, 1) == 1)
            noteCause(EndCause::Signal);
        g_onRequest();
    });
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // On one thread the second signal waits for the first one's handler.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void requestEndForTheDesktopSession()
{
    noteCause(EndCause::SessionEnd);
    if (g_onRequest)
        g_onRequest();
}

bool terminationRequested()
{
    return g_cause != EndCause::None;
}

void noteDisplayLost()
{
    // A signal whose handler has run, its byte not read yet, came first.
    noteCause(g_firstSignal.load() != 0 ? EndCause::Signal : EndCause::DisplayLost);
    g_displayLost = true;
}

bool displayLost()
{
    return g_displayLost;
}

int terminationSignalsSoFar()
{
    return g_signalCount.load();
}

bool waitUntilReadable(int descriptor, QDeadlineTimer deadline, int signalsBefore)
{
    pollfd watched[2] = {{descriptor, POLLIN, 0}, {g_waitPipe[0], POLLIN, 0}};
    const nfds_t count = g_waitPipe[0] >= 0 ? 2 : 1;
    while (g_signalCount.load() <= signalsBefore) {
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(watched, count, left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (count == 2 && watched[1].revents != 0) {
            // Bytes of signals, those before the wait's start too: the count says which.
            char bytes[64];
            while (::read(g_waitPipe[0], bytes, sizeof bytes) > 0) {
            }
            continue;
        }
        return watched[0].revents != 0;
    }
    return false;
}

QString terminationReason()
{
    switch (g_cause) {
    case EndCause::DisplayLost:
        return QStringLiteral("The display was lost.");
    case EndCause::SessionEnd:
        return sessionEndReason();
    default:
        break;
    }
    const char *name = sigabbrev_np(g_firstSignal.load());
    return QStringLiteral("The program was asked to end (SIG%1).").arg(QString::fromLatin1(name ? name : "TERM"));
}

QString sessionEndReason()
{
    return QStringLiteral("The desktop session is ending.");
}

QString fatalSignalReason(int signal)
{
    const char *name = sigabbrev_np(signal);
    return QStringLiteral("The program ended on a fatal error (SIG%1).").arg(QString::fromLatin1(name ? name : "?"));
}

void leaveWordOnFatalSignals(const QString &logPath, const std::function<FatalSignalWord(const QString &reason)> &wordFor)
{
    if (!g_logPath.isEmpty())
        return;
    g_logPath = QFile::encodeName(logPath);
    g_utcOffset = localUtcOffset();
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        const int signal = kFatalSignals[i];
        g_fatalWords[i] = {signal, wordFor(fatalSignalReason(signal))};
        struct sigaction action = {};
        action.sa_handler = handleFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

void keepRunningWhenOutputCloses()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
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
