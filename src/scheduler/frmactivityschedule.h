#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QMenu;
class QTableWidget;
class ScheduleController;

// The scheduler's window "Horadex": the list of scheduled mailings with its
// menu, and the notification-area icon with its own menu where the desktop
// has a notification area. With an icon the window's Close command is
// disabled and the scheduler ends from the icon's menu; without one the
// window alone carries the scheduler, and closing it asks the exit question.
class frmActivitySchedule : public QWidget
{
    Q_OBJECT

  public:
    explicit frmActivitySchedule(ScheduleController &controller, bool useTray, QWidget *parent = nullptr);
    ~frmActivitySchedule() override;

    // Plays the opening animation, shows the window, fills the list and
    // starts the poll.
    void load();

    QTableWidget *list() const { return m_list; }
    QMenu *listMenu() const { return m_listMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    // A command of the two menus by its name ("mnuSendNow", "mnuExit", ...).
    QAction *command(const QString &name) const;
    // The list menu as a right-button release or the menu's keys over the
    // list open it, on the row the keyboard is on.
    void prepareListMenu();
    // Close Horadex: the exit question, then the window unloads.
    void askToClose();

  signals:
    // The window has unloaded: the scheduler ends.
    void unloaded();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void buildList();
    void buildMenus();
    void buildTray();
    void redraw();
    void showScheduler();
    void hideIfTray();
    void pickColour();
    void pickFont();

    ScheduleController &m_controller;
    bool m_useTray;
    QTableWidget *m_list = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QIcon m_activeIcon;
    QIcon m_inactiveIcon;
    bool m_redrawing = false;
    bool m_unloading = false;
};
