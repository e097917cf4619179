#pragma once

#include <QString>

// What the foundation and the list engine ask of the main window's status
// bar (mdiMain's staMain). Its windows are the main window's other role
// (ListEngineHost). The main program installs its main window here when it
// has one; until then the requests go nowhere, and tests install a double.
class MainWindowServices
{
  public:
    virtual ~MainWindowServices() = default;
    // Sets the text of a status-bar panel (numbered from 1) and repaints the
    // bar at once, while start-up keeps the thread busy.
    virtual void setStatusText(int panel, const QString &text) = 0;
};

// The main window in charge, or nullptr. The caller keeps ownership.
void setMainWindowServices(MainWindowServices *services);

// Sets a status-bar panel's text when there is a main window.
void setStatusText(int panel, const QString &text);
