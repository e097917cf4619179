#include "common/programend.h"

#include "common/errorlog.h"
#include "platform/terminationsignal.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int StepMs = 100;

QTimer *g_steps = nullptr;
// The window in front that was asked to close last: it goes once its work
// has stopped (the send window's mailing), and is not asked again meanwhile.
QPointer<QWidget> g_askedFront;
int g_windowsBeingBuilt = 0;

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

// One step of the closing. Only the window in front is closed while there
// is one: the code that opened it waits for it, and goes on before the
// windows behind it close.
void closeNextWindow()
{
    if (QWidget *front = QApplication::activeModalWidget()) {
        if (front != g_askedFront) {
            g_askedFront = front;
            front->close();
        }
        return;
    }
    if (g_windowsBeingBuilt > 0)
        return; // closed once whole, at a later step
    QApplication::closeAllWindows();
    // The main window's close ends the loop; one closed before the loop ran
    // could not, nor one closed while another window stayed (a backup
    // stopping its copy refuses the loop's end, which is not asked again):
    // the loop would run on without a window, so the steps go on until it
    // has ended.
    if (!anyWindowShown())
        QCoreApplication::quit();
}

} // namespace

void endProgramAsItsCloseBoxesDo()
{
    if (g_steps)
        return; // the closing is under way
    // The windows close with nobody asked: the output and the error log say why.
    logProgramEnd(QStringLiteral("endProgramAsItsCloseBoxesDo in programend"), terminationReason());
    g_steps = new QTimer(QCoreApplication::instance());
    g_steps->setInterval(StepMs);
    QObject::connect(g_steps, &QTimer::timeout, g_steps, closeNextWindow);
    g_steps->start();
    closeNextWindow();
}

WindowBuilding::WindowBuilding()
{
    ++g_windowsBeingBuilt;
}

WindowBuilding::~WindowBuilding()
{
    // The keys held while it was built reach it before the next step closes it.
    if (--g_windowsBeingBuilt == 0 && g_steps)
        g_steps->start();
}

int runProgramLoop()
{
    return QApplication::exec();
}
