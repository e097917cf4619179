#include "platform/timescale.h"

#include "platform/terminationsignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <limits>

#include <algorithm>
#include <optional>

namespace {
std::optional<double> g_scale;
}

double timeScale()
{
    if (!g_scale) {
        bool ok = false;
        const double fromEnv = qEnvironmentVariable("PLENVOX_TIME_SCALE").toDouble(&ok);
        g_scale = (ok && fromEnv > 0) ? fromEnv : 1.0;
    }
    return *g_scale;
}

void setTimeScale(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

int scaledInterval(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return int(std::max<qint64>(milliseconds, 0));
    const double scaled = double(milliseconds) * timeScale();
    return int(std::clamp(scaled, 1.0, double(std::numeric_limits<int>::max())));
}

void DoEvents()
{
    // Past the display's loss the loop never runs again: the platform
    // plugin would end the process at its first turn.
    if (displayLost())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoEventsAtIntervals()
{
    static QElapsedTimer sinceLastRun;
    if (sinceLastRun.isValid() && sinceLastRun.elapsed() < 10)
        return;
    DoEvents();
    sinceLastRun.start();
}

bool waitUntil(const std::function<bool()> &done, qint64 limitMs, QEventLoop::ProcessEventsFlags flags)
{
    if (done() || displayLost())
        return done();
    QElapsedTimer clock;
    clock.start();
    // A nested loop that sleeps in the event dispatcher and looks at the
    // flag every millisecond: replies keep arriving while it waits. Posted
    // events are sent from here too: a wait begun while the loop delivers
    // posted events would not see those posted meanwhile (the browser
    // engine's work among them) until it ended.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QCoreApplication::sendPostedEvents();
        if (done() || (limitMs >= 0 && clock.elapsed() >= limitMs))
            loop.quit();
    });
    poll.start();
    loop.exec(flags);
    return done();
}
