#pragma once

#include "listwin/frmlistoperations.h"
#include "listwin/listactionsummary.h"
#include "shell/mainprogramhost.h"

#include <QString>

class ListWindowOpener;
class frmList;

// The main window's commands that derive a new list from open lists (merge,
// clean, find duplicates, select from a list) or write a list out (export),
// and the summary that follows them. The engine does the database work; these
// choose the lists, present the result in an untitled list window and show
// the List Action Summary.
class ListOperations
{
  public:
    explicit ListOperations(ListWindowOpener &opener);

    ListActionSummary &summary() { return m_summary; }

    void MergeLists();
    void cleanList();
    void findDuplicates();
    void filterList();
    void exportList();
    // ListSummary: shows the summary of the result list whose window has the
    // tag `name` (an empty name: no result list) under the title `act`.
    void ListSummary(const QString &name, const QString &act);

    // The dialog's answer: a list path, "<Cancel" or the engine's status.
    QString ListOperationResult;

  private:
    // The list windows that hold a list, in load order.
    static QList<frmList *> listWindows();
    static QList<OpenListEntry> openLists();
    // Runs an operation on two lists: directly on the only two, the earlier
    // loaded first, or on the two the dialog gives. False when there was
    // nothing to run.
    bool chooseAndRun(ListOperation operation, bool direct);
    // Runs the engine's operation on the two lists, in this order, and names
    // them (and for a merge what became of their rows) in the summary.
    void run(ListOperation operation, const OpenListEntry &first, const OpenListEntry &second);
    frmList *openResultWindow(const QString &path);
    frmList *activeList() const;

    ListWindowOpener &m_opener;
    ListActionSummary m_summary;
};

// What the list windows lend the main window's host: the opener's new list
// windows and its presenting of result lists, and the operations' summary box.
MainProgramHost::ListWindows lentListWindows(ListWindowOpener &opener, ListOperations &operations);
