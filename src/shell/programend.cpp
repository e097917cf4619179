#include "shell/programend.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int WatchMs = 100;

bool g_endRequested = false;
bool g_loopRunning = false;

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

// Runs `tick` every moment until it answers true.
void watch(std::function<bool()> tick)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(WatchMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tick = std::move(tick)] {
        if (tick())
            timer->deleteLater();
    });
    timer->start();
}

} // namespace

void endProgramAsItsCloseBoxesDo()
{
    const bool first = !g_endRequested;
    g_endRequested = true;
    const QPointer<QWidget> front = QApplication::activeModalWidget();
    QApplication::closeAllWindows();
    if (front && front->isVisible()) {
        // It closes only once its work has stopped (or its user kept it):
        // the closing goes on once it has gone.
        watch([front] {
            if (front && front->isVisible())
                return false;
            endProgramAsItsCloseBoxesDo();
            return true;
        });
        return;
    }
    if (!g_loopRunning) {
        // The start-up goes on to its end: a box it shows after this one is
        // closed as well, until the loop runs and finishes the closing.
        if (first)
            watch([] {
                if (!g_loopRunning && QApplication::activeModalWidget())
                    QApplication::closeAllWindows();
                return g_loopRunning;
            });
        return;
    }
    // The main window's close ends the loop; one closed before the loop ran
    // could not, and the loop would run on without a window.
    if (!anyWindowShown())
        QCoreApplication::quit();
}

int runProgramLoop()
{
    g_loopRunning = true;
    if (g_endRequested)
        QTimer::singleShot(0, endProgramAsItsCloseBoxesDo);
    return QApplication::exec();
}
