#pragma once

#include "listwin/listsavechooser.h"

#include <QString>

class frmList;
class mdiMain;

// How the main window opens and presents lists in list windows: a new
// empty list, a registered list by name, a result list of an operation,
// and the numbering of untitled list windows. Its windows save through the
// chooser it is given.
class ListWindowOpener
{
  public:
    ListWindowOpener(mdiMain &frame, ListSaveChooser saveChooser);

    mdiMain &frame() { return m_frame; }

    // A new list window taken into the main window, not shown yet.
    frmList *newListWindow();
    // Opens a list file in a new list window and shows it.
    frmList *openListWindow(const QString &path, const QString &recordSource, const QString &caption, bool dataChanged);

    // getCaptionNumber: the next number of an untitled list window.
    int getCaptionNumber();
    QString nextUntitledCaption();

    // createEmptyList: a new list window on a new empty temporary list.
    QString createEmptyList();
    // showList: presents a result list (a list file, or a status text that
    // begins with "<") in a new untitled window; clears `path` when it
    // opens none.
    void showList(QString &path);
    // Keeps a result list for the session's end, under the caption its
    // window would have had (keepUnsavedList), unless a window shows it.
    void keepList(const QString &path, const QString &reason);
    // ShowListFromName: a registered list, or the window that has it open.
    void ShowListFromName(const QString &name);

  private:
    mdiMain &m_frame;
    ListSaveChooser m_saveChooser;
    qint16 m_untitledCount = 0;
};
