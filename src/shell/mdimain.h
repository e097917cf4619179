#pragma once

#include "shell/documentwindows.h"
#include "shell/toolstates.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class CommandDispatcher;
class DocumentWindow;
class ListBar;
class ListbarLayout;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class StatusBar;
class ToolSet;
class WindowMenu;
class frmBackground;

// The main window: a multiple-document frame holding every list, message and
// console window, with the menus and toolbars on top, the list bar's
// container picIconBar on the left and the status bar at its foot.
//
// Where the rest of the program attaches:
// - commands: the menus and toolbars are built from the command table; a
//   subsystem sets the commands it serves on commands() (setCommand by tool
//   ID); the tools themselves are tools(). The Window menu
//   windowMenu()->menu() keeps the tools and separators the table gives it;
// - the list bar albMain (listBar()) lies in listBarContainer(); Load()
//   restores its order from the settings file and opens its third group,
//   Unload() saves the order; setListbar() puts another layout in its place;
// - document windows: addDocumentWindow();
// - tool states: an active list or message window sets the tools for its
//   kind by itself; windows call setupActiveMenus() with their kind when
//   their state changes (a list's count), setupDefaultMenus() after windows
//   have gone;
// - the mailings console: the subsystem that owns it lends its showing when
//   the window is built; showConsole() asks for it.
class mdiMain : public QMainWindow
{
    Q_OBJECT
  public:
    // Shows the mailings console, loading it first when needed: in front
    // with the keyboard, or behind the window given, which keeps it.
    using ConsoleShow = std::function<void(QMdiSubWindow *behind)>;

    explicit mdiMain(ConsoleShow showConsole, QWidget *parent = nullptr);
    ~mdiMain() override;

    // The window's load, run by start-up before it shows the window: the
    // placement and settings, the caption, the emptied temp folder and the
    // timers. Connect to the signals first.
    void Load();

    QMdiArea *mdiArea() const { return m_area; }
    WindowMenu *windowMenu() const { return m_windowMenu; }
    StatusBar *staMain() const { return m_status; }
    QDockWidget *listBarContainer() const { return m_iconBar; }
    frmBackground *background() const { return m_background; }
    void setListbar(ListbarLayout *listbar) { m_listbar = listbar; }
    ListBar *listBar() const { return m_albMain; }
    ToolSet &tools() const { return *m_tools; }
    CommandDispatcher &commands() const { return *m_commands; }

    // Tool states for a window kind ("frmList", "frmMessageEdit", "Plenvox
    // Central", "mdiMain"; empty for the active child) and after windows
    // have gone.
    void setupActiveMenus(const QString &kind);
    void setupDefaultMenus();
    ToolStateInputs toolStateInputs() const;
    // The user's own showing: in front, with the keyboard.
    void showConsole() { m_showConsole(nullptr); }

    // Public values other windows use.
    bool StartPVCentral = true;
    bool RowDeletionInProgress = false;
    MessageWindowCollection &messageWindows() { return m_messageWindows; }

    // Takes a new document window into the frame and shows it in the shared
    // document-window state.
    void addDocumentWindow(DocumentWindow *window);
    // Takes a new document window into the frame without showing it.
    void loadDocumentWindow(DocumentWindow *window);
    // The active document window, null when there is none.
    QWidget *activeForm() const;
    // The loaded document windows in load order, hidden ones included.
    QList<QWidget *> documentWindows() const;

    // Re-arms the one-shot refresh: counts, tools and the Window menu follow
    // 50 ms after the last change.
    void armRefresh();
    void UpdateStatusbarCount();
    // The list-mode indicator: "List Mode" in panel 1 while more than one
    // list window holds a list.
    void imgList_Click();
    void AddToWindowList();

    // Closes every list and message window in turn; false when one refused
    // (the user cancelled its closing), which leaves the rest open.
    bool QueryUnload();
    // Saves the list-bar order, placement and exit settings, and clears the
    // read-only mark of the system database.
    void Unload();

  protected:
    // None: the bars are shown and hidden by the window's own commands.
    QMenu *createPopupMenu() override { return nullptr; }
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildCommands();
    void restorePlacement();
    void emptyTempFolder();
    void refreshTick();
    void consoleTick();
    void popupWindowMenu(const QPoint &globalPos);

    ConsoleShow m_showConsole;
    QMdiArea *m_area;
    StatusBar *m_status;
    QDockWidget *m_iconBar;
    ToolSet *m_tools;
    std::unique_ptr<CommandDispatcher> m_commands;
    WindowMenu *m_windowMenu = nullptr;
    frmBackground *m_background = nullptr;
    ListBar *m_albMain = nullptr;
    ListbarLayout *m_listbar = nullptr;
    MessageWindowCollection m_messageWindows;
    // A child of the window, so that it is found by its name.
    QTimer *m_tmrPVCShow = new QTimer(this);
    QTimer m_tmrListStatUpdate;
    bool m_unloaded = false;
};

// The main window's right click on its empty area opens the Window menu only
// past the very left edge.
bool opensWindowMenuAt(int xPixels);
