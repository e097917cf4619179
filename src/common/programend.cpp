#include "common/programend.h"

#include "common/errorlog.h"
#include "common/uiservices.h"
#include "platform/terminationsignal.h"
#include "platform/ui/desktopsession.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int StepMs = 100;

QTimer *g_steps = nullptr;
// A close under way, or the keeping of typed work, lets the loop run (a
// message's page read, a run stopping): the next step waits for it to
// return rather than ask again from inside it.
bool g_closing = false;
int g_windowsBeingBuilt = 0;
std::function<void(const QString &reason)> g_keepTypedWork;
// The end came while a window was being built: its work is kept once it is
// whole, before the steps close it.
bool g_keepWhenBuilt = false;

QList<WorkUnderWay *> g_workUnderWay;

void keepTypedWorkForTheEnd()
{
    const QScopedValueRollback closing(g_closing, true);
    keepTypedWork(terminationReason());
}

void stopWorkUnderWay()
{
    const QScopedValueRollback closing(g_closing, true);
    // A stop may end other work with its own.
    for (WorkUnderWay *work : QList(g_workUnderWay))
        if (g_workUnderWay.contains(work))
            work->stopForTheEnd(terminationReason());
}

// The loop runs: an exit now is not the program's own, whose windows close
// before its loop ends.
bool g_loopRunning = false;

void endWithoutTheLoop()
{
    if (!std::exchange(g_loopRunning, false))
        return;
    noteDisplayLost();
    // An end a signal began has been named already, and is the end's reason.
    if (!g_steps)
        logProgramEnd(QStringLiteral("runProgramLoop in programend"), terminationReason());
    keepTypedWorkForTheEnd();
    stopWorkUnderWay();
}

// The X platform plugin says that its connection broke just before it ends
// the process (exit): the end runs there, while everything the process made
// is whole. On the way out, the statics made after the registration of
// endWithoutTheLoop would already be gone (a send's file locks among them).
QtMessageHandler g_nextMessageHandler = nullptr;

void endAtTheDisplaysLoss(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_nextMessageHandler(type, context, message);
    if (!g_loopRunning || !message.startsWith(QLatin1String("The X11 connection broke")) ||
        QThread::currentThread() != qApp->thread())
        return;
    endWithoutTheLoop();
    // The plugin's exit would say the program failed: it ended as at a signal.
    std::exit(0);
}

WorkUnderWay *workThatAsks()
{
    const auto asking = std::find_if(g_workUnderWay.begin(), g_workUnderWay.end(),
                                     [](const WorkUnderWay *work) { return work->asksBeforeStopping(); });
    return asking == g_workUnderWay.end() ? nullptr : *asking;
}

// The question whether to stop work under way at a logout is open; the
// window that was in front before it came.
bool g_asking = false;
QPointer<QWidget> g_frontBeforeTheQuestion;

bool askWhetherToStopTheWork()
{
    WorkUnderWay *work = workThatAsks();
    if (!work)
        return true;
    g_frontBeforeTheQuestion = QApplication::activeModalWidget();
    const QScopedValueRollback asking(g_asking, true);
    return work->askToStop();
}

// Closes the question as its close box does, once it is on the screen.
void takeTheQuestionAway()
{
    if (!g_asking)
        return;
    QWidget *front = QApplication::activeModalWidget();
    if (front && front != g_frontBeforeTheQuestion)
        front->close();
    else
        QTimer::singleShot(StepMs, takeTheQuestionAway);
}

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

// One step of the closing. Only the window in front is closed while there
// is one: the code that opened it waits for it, and goes on before the
// windows behind it close. A window that stays is asked again at the next
// step, whatever it answered: one that stays while its work stops (a
// mailbox read, a backup's copy) goes once it has stopped.
void closeNextWindow()
{
    if (g_closing)
        return;
    const QScopedValueRollback closing(g_closing, true);
    if (QWidget *front = QApplication::activeModalWidget()) {
        front->close();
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
    // Typed work is kept before any window is touched: a display that goes
    // in the same instant (a session's end signals every process of it)
    // ends the program at the first window it touches.
    if (g_windowsBeingBuilt > 0)
        g_keepWhenBuilt = true;
    else
        keepTypedWorkForTheEnd();
    stopWorkUnderWay();
    g_steps->start();
    closeNextWindow();
}

void setTypedWorkKeeper(std::function<void(const QString &reason)> keep)
{
    g_keepTypedWork = std::move(keep);
}

void keepTypedWork(const QString &reason)
{
    if (g_keepTypedWork)
        g_keepTypedWork(reason);
}

WorkUnderWay::WorkUnderWay()
{
    g_workUnderWay.append(this);
}

WorkUnderWay::~WorkUnderWay()
{
    g_workUnderWay.removeOne(this);
}

void takePartInSessionEnd(SessionRestart restart)
{
    joinDesktopSession({.save = [] { keepTypedWork(sessionEndReason()); },
                        .wantsToAsk = [] { return workThatAsks() != nullptr; },
                        // The logout goes on unless the user keeps the work.
                        .ask = askWhetherToStopTheWork,
                        .stopAsking = takeTheQuestionAway,
                        .end = requestEndForTheDesktopSession,
                        .restartWithTheSession = restart == SessionRestart::IfRunning});
}

void endAsEveryProgramEnds(SessionRestart restart)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    takePartInSessionEnd(restart);
    logPromptsAnsweredForTheEnd();
}

WindowBuilding::WindowBuilding()
{
    ++g_windowsBeingBuilt;
}

WindowBuilding::~WindowBuilding()
{
    // The keys held while it was built reach it before the next step closes it.
    if (--g_windowsBeingBuilt == 0 && g_steps) {
        if (std::exchange(g_keepWhenBuilt, false))
            keepTypedWorkForTheEnd();
        g_steps->start();
    }
}

int runProgramLoop()
{
    // Registered once what the keeping uses has been made (the local time
    // and its formats among it, which a new message's window may be the
    // first to use): on the way out, what the process made before the
    // registration runs down after the keeping, the rest before it.
    [[maybe_unused]] const QString made = keptWorkName(QString(), [](const QString &) { return false; });
    static const bool endsOnTheWayOut = std::atexit(endWithoutTheLoop) == 0;
    if (!g_nextMessageHandler)
        g_nextMessageHandler = qInstallMessageHandler(endAtTheDisplaysLoss);
    g_loopRunning = endsOnTheWayOut;
    const int code = QApplication::exec();
    g_loopRunning = false;
    leaveDesktopSession();
    return code;
}
