#include "shell/programend.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int StepMs = 100;

bool g_ending = false;
bool g_loopRunning = false;
// The window in front that was asked to close last: it goes once its work
// has stopped (the send window's mailing), and is not asked again meanwhile.
QPointer<QWidget> g_askedFront;

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

// One step of the closing; true once the program ends. Only the window in
// front is closed while there is one: the code that opened it is still
// waiting for it, and the windows behind close once it has gone on.
bool closeNextWindow()
{
    if (QWidget *front = QApplication::activeModalWidget()) {
        if (front != g_askedFront) {
            g_askedFront = front;
            front->close();
        }
        return false;
    }
    if (!g_loopRunning)
        return false;
    // The main window's close ends the loop; one closed before the loop ran
    // could not, and the loop would run on without a window.
    QApplication::closeAllWindows();
    if (anyWindowShown())
        return false;
    QCoreApplication::quit();
    return true;
}

} // namespace

void endProgramAsItsCloseBoxesDo()
{
    if (std::exchange(g_ending, true))
        return; // the closing is under way
    auto *steps = new QTimer(QCoreApplication::instance());
    steps->setInterval(StepMs);
    QObject::connect(steps, &QTimer::timeout, steps, [steps] {
        if (closeNextWindow())
            steps->deleteLater();
    });
    steps->start();
    if (closeNextWindow())
        steps->deleteLater();
}

int runProgramLoop()
{
    g_loopRunning = true;
    return QApplication::exec();
}
