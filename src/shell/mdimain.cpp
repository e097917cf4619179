/*
 * Builds and runs the program's main frame. The constructor wires up the MDI area, the status bar,
 * the icon-bar dock and the command tools. Load(), run afterward, restores the placement and
 * settings and starts two one-shot timers. Document windows enter through loadDocumentWindow,
 * which arms the refresh timer; its tick recounts the status bar, resets the default tool states
 * and rebuilds the Window menu list. Closing runs QueryUnload, which may refuse, and then Unload,
 * which saves settings; a flag keeps the pair from running twice.
 */
#include "shell/mdimain.h"

#include "shell/commanddispatcher.h"
#include "shell/commandtable.h"
#include "shell/documentwindow.h"
#include "shell/frmbackground.h"
#include "shell/listbar.h"
#include "shell/listbarcommands.h"
#include "shell/listbarorder.h"
#include "shell/listenginehost.h"
#include "shell/mainwindowsettings.h"
#include "shell/objectcommands.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"
#include "shell/shellcommands.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "shell/windowmenu.h"

#include "common/programfolders.h"
#include "common/programinfo.h"
#include "common/uiservices.h"
#include "editor/dhtmledit.h"
#include "platform/apppath.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "platform/ui/menukeys.h"
#include "platform/ui/prompt.h"
#include "platform/twips.h"
#include "platform/vberror.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

namespace {

// Delay before the status counts, tool states and Window menu list follow a change; the value is
// passed through scaledInterval before use.
constexpr int kRefreshMs = 50;
// Delay after Load() before the console opens, when StartPVCentral is set.
constexpr int kConsoleDelayMs = 500;

// Matches by objectName only, so a window counts only when its name equals the list or message
// form name exactly.
bool isListOrMessage(const QWidget *window)
{
    return window->objectName() == QLatin1String(FormNames::List) ||
           window->objectName() == QLatin1String(FormNames::Message);
}

// One action per key in the frame: a document window's own frame menu gives
// up the keys the main window's tools hold (its Close holds Ctrl+W, as File >
// Close does), or the key would do nothing once two windows are open.
void yieldToolKeys(QWidget &window, const ToolSet &tools)
{
    // Every shortcut held by any tool, gathered once so that each frame action is checked against
    // the whole set.
    QList<QKeySequence> toolKeys;
    for (const QAction *tool : tools.tools())
        toolKeys += tool->shortcuts();
    for (QAction *action : window.actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        // removeIf returns how many keys it dropped, and only an action that lost a key is
        // reassigned. Example: the tools hold Ctrl+W and Ctrl+O, and an action holds Ctrl+W and
        // Ctrl+F4; the action keeps Ctrl+F4 alone.
        if (keys.removeIf([&](const QKeySequence &key) { return toolKeys.contains(key); }) > 0)
            action->setShortcuts(keys);
    }
}

} // namespace

bool opensWindowMenuAt(int xPixels)
{
    // Scales the pixels by TwipsPerPixel before comparing; an x of 0 never passes, whatever the
    // scale.
    return xPixels * TwipsPerPixel > 1;
}

mdiMain::mdiMain(ConsoleShow showConsole, QWidget *parent)
    : QMainWindow(parent)
    , m_showConsole(std::move(showConsole))
    , m_area(new QMdiArea(this))
    , m_status(new StatusBar(this))
    , m_iconBar(new QDockWidget(this))
    , m_tools(new ToolSet(this))
{
    setObjectName(QStringLiteral("mdiMain"));
    // Message windows bring editing panes in: the window is made ready for
    // them now, so none makes its native window anew while the user types.
    prepareWindowForEditingPanes(*this);
    // Registers the window with Forms, whose loaded() list documentWindows and QueryUnload later
    // walk; the destructor's Forms::unload undoes it.
    Forms::load(this);
    setUpMenuKeys();
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter sees sub-windows as they are added to the viewport, and right clicks on it; see
    // eventFilter.
    m_area->viewport()->installEventFilter(this);
    // A list or message window that becomes active sets the tools for its kind.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        // A null activation (the last window going) or a window of another kind leaves the tools
        // as they are until the next refresh.
        if (window && isListOrMessage(window))
            setupActiveMenus(window->objectName());
    });
    setCentralWidget(m_area);
    setStatusBar(m_status);
    m_iconBar->setObjectName(QStringLiteral("picIconBar"));
    m_iconBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_iconBar->setTitleBarWidget(new QWidget(m_iconBar));
    addDockWidget(Qt::LeftDockWidgetArea, m_iconBar);
    // Must follow the dock's creation, because buildCommands places the list bar inside m_iconBar
    // and builds the Window menu over m_area.
    buildCommands();

    m_tmrPVCShow->setObjectName(QStringLiteral("tmrPVCShow"));
    m_tmrPVCShow->setSingleShot(true);
    m_tmrPVCShow->setInterval(scaledInterval(kConsoleDelayMs));
    connect(m_tmrPVCShow, &QTimer::timeout, this, &mdiMain::consoleTick);
    m_tmrListStatUpdate.setObjectName(QStringLiteral("tmrListStatUpdate"));
    m_tmrListStatUpdate.setSingleShot(true);
    m_tmrListStatUpdate.setInterval(scaledInterval(kRefreshMs));
    connect(&m_tmrListStatUpdate, &QTimer::timeout, this, &mdiMain::refreshTick);
    // The icon bar's visibility and the window list are read at click time, not when the
    // connection is made.
    connect(m_status, &StatusBar::PanelDblClick, this,
            [this](int panel) { PanelDblClick(*m_status, panel, m_iconBar->isVisible(), documentWindows()); });
}

mdiMain::~mdiMain()
{
    Forms::unload(this);
}

void mdiMain::buildCommands()
{
    // The tools come first: the Window menu, the dispatcher and the list bar all read from
    // m_tools, and the install calls set commands on the dispatcher, which must already exist.
    buildCommandBars(*this, *m_tools);
    m_windowMenu = new WindowMenu(m_tools->menu(QStringLiteral("id_Window")), m_area);
    m_commands = std::make_unique<CommandDispatcher>(
        *m_tools, CommandDispatcher::Frame{[this] { return activeForm(); }, [this] { return documentWindows(); }});
    m_commands->connectTools();
    installShellCommands(*this);
    installObjectCommands(*this);
    m_albMain = new ListBar(*m_tools, m_iconBar);
    m_iconBar->setWidget(m_albMain);
    // The built-in list bar is the default layout; setListbar may replace it, and Load and
    // consoleTick then read the positions into the replacement.
    m_listbar = m_albMain;
    connect(m_albMain, &ListBar::ListItemClick, this,
            [this](const QString &caption) { albMain_ListItemClick(*this, caption); });
}

ToolStateInputs mdiMain::toolStateInputs() const
{
    // activeForm returns the active sub-window frame, so activeChild is that frame's object name,
    // or empty when nothing is active.
    const QWidget *active = activeForm();
    return {.wizardOpen = programState().mailingWizardOpen,
            .lists = CountFormInstances(QLatin1String(FormNames::List)),
            .messages = CountFormInstances(QLatin1String(FormNames::Message)),
            .messageCollection = m_messageWindows.count(),
            .activeChild = active ? active->objectName() : QString()};
}

void mdiMain::setupActiveMenus(const QString &kind)
{
    ::setupActiveMenus(*m_tools, kind, toolStateInputs());
}

void mdiMain::setupDefaultMenus()
{
    ::setupDefaultMenus(*m_tools, toolStateInputs());
}

void mdiMain::Load()
{
    m_background = new frmBackground(m_area);
    RowDeletionInProgress = false;
    restorePlacement();
    ProgramState &state = programState();
    state.settings.GroupMailBlockSize = readGroupMailBlockSize(settingsFile());
    StartPVCentral = readStartPVCentral(settingsFile());
    disableToolsAtLoad(*m_tools);
    setWindowTitle(QLatin1String(ProgramInfo::Title) + QLatin1Char(' ') + state.versionText);
    setupDefaultMenus();
    setupActiveMenus(QStringLiteral("mdiMain"));
    m_iconBar->setVisible(true);
    emptyTempFolder();
    // Needs at least three groups; with fewer, no group is opened.
    if (m_listbar && m_listbar->groupKeys().size() >= 3)
        m_listbar->openGroup(m_listbar->groupKeys().at(2)); // the mailings group
    // The console's start restores the order; without it the saved order
    // would otherwise be overwritten by the design order at exit.
    if (m_listbar && !StartPVCentral)
        ReadListbarPositions(*m_listbar, settingsFile());
    m_tools->setChecked(QStringLiteral("id_PVCentral"), StartPVCentral);
    if (StartPVCentral) // the console opens once the start is over
        m_tmrPVCShow->start();
    // The first refresh runs after Load() returns to the event loop, so it also counts windows
    // opened during start-up.
    m_tmrListStatUpdate.start();
}

void mdiMain::restorePlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, the placement is read against an 800 by 600 screen.
    const QSize screenSize = screen ? screen->size() : QSize(800, 600);
    const MainWindowPlacement placement = readPlacement(settingsFile(), screenSize);
    setGeometry(placement.pixels());
    setWindowState(placement.state == 2 || placement.state == 1 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void mdiMain::emptyTempFolder()
{
    QDir temp(dataFolder(AppNames::Temp));
    // Removes plain, hidden and system files only; subfolders and their contents stay, and a file
    // that cannot be removed is passed over.
    for (const QString &name : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(name);
}

void mdiMain::addDocumentWindow(DocumentWindow *window)
{
    // Loading before showing means the refresh is already armed when the document appears.
    loadDocumentWindow(window);
    window->showDocument();
}

void mdiMain::loadDocumentWindow(DocumentWindow *window)
{
    m_area->addSubWindow(window);
    // Each window's unload re-arms the refresh, so counts and menus follow closings as well as
    // openings.
    connect(window, &DocumentWindow::unloaded, this, &mdiMain::armRefresh);
    armRefresh();
}

QWidget *mdiMain::activeForm() const
{
    return m_area->activeSubWindow();
}

QList<QWidget *> mdiMain::documentWindows() const
{
    QList<QWidget *> windows;
    // The order comes from Forms::loaded(); top-level forms and sub-windows of any other MDI area
    // are left out.
    for (QWidget *window : Forms::loaded())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window); sub && sub->mdiArea() == m_area)
            windows.append(window);
    return windows;
}

void mdiMain::armRefresh()
{
    // start() on a running single-shot timer restarts its countdown, so a burst of loads and
    // unloads within the interval yields a single refresh.
    m_tmrListStatUpdate.start();
}

void mdiMain::UpdateStatusbarCount()
{
    ::UpdateStatusbarCount(*m_status);
}

void mdiMain::imgList_Click()
{
    // With zero or one list window, the panel is cleared.
    m_status->setPanelText(1, CountFormInstances(QLatin1String(FormNames::List)) > 1 ? QStringLiteral("List Mode")
                                                                                     : QString());
}

void mdiMain::AddToWindowList()
{
    m_windowMenu->AddToWindowList();
}

void mdiMain::refreshTick()
{
    UpdateStatusbarCount();
    setupDefaultMenus();
    AddToWindowList();
}

// The console opens by itself a moment into the start. A window the user
// has opened meanwhile keeps the keyboard and stays in front: the console
// comes up behind it, never taking the focus from a cell being typed into.
void mdiMain::consoleTick()
{
    // Read before the console is shown, since the console may then become the current sub-window.
    QMdiSubWindow *usersWindow = m_area->currentSubWindow();
    // StartPVCentral is read again at the tick, so a change made during the delay decides the
    // outcome: when it is cleared, the console stays closed and its tool is unchecked.
    if (StartPVCentral) {
        m_showConsole(usersWindow);
        AddToWindowList();
    } else {
        UncheckPVCentral(*m_tools);
    }
    // Runs on both branches, because Load skipped this read when the console was set to start.
    if (m_listbar)
        ReadListbarPositions(*m_listbar, settingsFile());
    // With no user window, the console is in front, so the tools follow the console's kind.
    if (!usersWindow)
        setupActiveMenus(QLatin1String(FormNames::ConsoleCaption));
}

bool mdiMain::QueryUnload()
{
    ProgramState &state = programState();
    // Reset first, so that a cancel left over from an earlier attempt does not stop this one.
    state.shutDownCancelled = false;
    for (QWidget *window : Forms::loaded()) {
        if (!isListOrMessage(window))
            continue;
        if (window->isVisible())
            window->setFocus();
        // Windows closed before a cancel stay closed.
        unloadWindow(window);
        if (state.shutDownCancelled)
            return false;
    }
    return true;
}

void mdiMain::Unload()
{
    SettingsFile &settings = settingsFile();
    // Each step's failure is told and the next step runs.
    const QString procedure = QStringLiteral("MDIForm_Unload");
    reportCommandFailure(
        [&] {
            if (m_listbar)
                WriteListbarPositions(*m_listbar, settings);
        },
        procedure);
    reportCommandFailure(
        [&] {
            const qint16 state = windowStateCode(windowState());
            // A window shown maximized from the start has no normal placement yet.
            const QRect normal = normalGeometry();
            // A state code of 0, or no valid normal geometry, saves the current frame geometry;
            // otherwise the normal geometry is saved, so a maximized window reopens at its
            // restored size.
            const QRect geometry = state == 0 || !normal.isValid() ? this->geometry() : normal;
            writePlacement(settings, MainWindowPlacement::fromPixels(geometry, state));
        },
        procedure);
    reportCommandFailure([&] { writeExitSettings(settings, programState()); }, procedure);
    // Passed directly, as it is already a callable.
    reportCommandFailure(ClearSystemDatabaseReadOnly, procedure);
}

void mdiMain::closeEvent(QCloseEvent *event)
{
    // m_unloaded lets a later close event skip both the question and the saving, so the settings
    // are written only once.
    if (!m_unloaded && !QueryUnload()) {
        event->ignore();
        return;
    }
    if (!m_unloaded) {
        Unload();
        m_unloaded = true;
    }
    event->accept();
    // Quits the application once the close is accepted.
    QCoreApplication::quit();
}

bool mdiMain::eventFilter(QObject *watched, QEvent *event)
{
    // Sub-windows are children of the viewport, so each one has its keys trimmed as it arrives.
    if (watched == m_area->viewport() && event->type() == QEvent::ChildAdded)
        if (auto *window = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
            yieldToolKeys(*window, *m_tools);
    if (watched == m_area->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && opensWindowMenuAt(int(mouse->position().x()))) {
            popupWindowMenu(mouse->globalPosition().toPoint());
            // Returning true consumes the press, so the viewport never receives it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiMain::popupWindowMenu(const QPoint &globalPos)
{
    m_windowMenu->menu()->popup(globalPos);
}
