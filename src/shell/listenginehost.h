#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What the list windows' side of the list engine reaches of the program's
// windows: the main window, the list and message windows, the import wizard,
// the summary box, the criteria builder, the delivery-options wizard and the
// mailings console. The list engine (src/listdb) shows no window; the main
// program implements these interfaces over its windows, tests over doubles.
// Members keep the names the windows give them.

// The data control `dtaAddresstarget` of a list window.
class ListDataControl
{
  public:
    virtual ~ListDataControl() = default;
    virtual QString DatabaseName() const = 0;
    virtual void setDatabaseName(const QString &path) = 0;
    virtual void setRecordSource(const QString &sql) = 0;
    virtual void setRecordsetType(int type) = 0; // 1: dynaset
    // Re-runs the record source; raises VbError when it cannot.
    virtual void Refresh() = 0;
    // Closes the control's own connection to the file.
    virtual void closeDatabase() = 0;
    // Moves to the last row and back to the first, so the count is complete.
    virtual void moveLastAndFirst() = 0;
};

// The data-bound grid `grdAddresstarget` of a list window.
class ListGrid
{
  public:
    virtual ~ListGrid() = default;
    virtual void ClearFields() = 0;
    virtual void Refresh() = 0;
    virtual void ReBind() = 0;
    // The selected columns, left to right (a Ctrl+click selection may leave
    // gaps between them).
    virtual QList<int> SelectedColumns() const = 0;
    virtual QString columnCaption(int index) const = 0;
};

// A list window, `frmList`: a window of the Forms collection (its caption
// is the window title, its Tag the list file) that also offers these.
class ListWindow
{
  public:
    virtual ~ListWindow() = default;
    virtual QWidget *widget() = 0;
    virtual ListDataControl &dtaAddresstarget() = 0;
    virtual ListGrid &grdAddresstarget() = 0;
};

// The list window behind a loaded window, null when it is none.
ListWindow *asListWindow(QWidget *window);
// Unloads a window: closes it (it may refuse) and lets it go.
void unloadWindow(QWidget *window);

// A message window, `frmMessageEdit`.
class MessageWindow
{
  public:
    virtual ~MessageWindow() = default;
    virtual QString Caption() const = 0;
    virtual bool ListUsedInMailMergeForOpenMessage(const QString &strListName) const = 0;
};

// The database import wizard, `frmDBImportWiz`, while it is loaded.
class ImportWizard
{
  public:
    virtual ~ImportWizard() = default;
    bool ImportInterrupt = false; // set by its Interrupt button
    QString SQLtext;              // the criterion of its filter step
    // The source fields dropped on its trays, the import's field map.
    QString ImportEmailField;
    QString ImportFirstNameField;
    QString ImportLastNameField;
    QString ImportTitleField;
    // lblQuickLabel and lblQuickImport: shown, and the count of every row.
    virtual void showQuickCounter() = 0;
    virtual void setQuickImport(const QString &caption) = 0;
    // lblCounter1, repainted at once.
    virtual void setCounter1(const QString &caption) = 0;
    virtual bool isShown() const = 0;
    virtual void hide() = 0;
    // The source fields the import takes (ticked or in a tray), in the field
    // list's order: what its filter step offers the criteria builder.
    virtual QStringList chosenFields() const = 0;
};

// The list-action summary box, `frmAskBox`.
class AskBox
{
  public:
    virtual ~AskBox() = default;
    QString SecondaryList;   // caption of the second list whose count it shows
    QString lblList2Caption; // the label in front of that count
    // What became of the rows an import read, line by line; empty for
    // other actions.
    QString RowsAccount;
};

// The delivery-options wizard, `frmPVProfileWiz`.
class ProfileWizard
{
  public:
    virtual ~ProfileWizard() = default;
    bool gbDefProfile = false;
    virtual void NewProfile() = 0;
    // Returns when the wizard has closed, whether or not a set was stored.
    virtual void showModal() = 0;
};

// The main window's document windows and its neighbours, and the mailing
// wizard's program-wide values. The status bar is the main window's other
// role (MainWindowServices); the main program implements both on one object.
class ListEngineHost
{
  public:
    virtual ~ListEngineHost() = default;

    // The mailing wizard is open; a saved list becomes its list.
    virtual bool mailingWizardOpen() const = 0;
    virtual void setMailingWizardListPath(const QString &path) = 0;

    // mdiMain.showList: opens the list in a new list window, which becomes
    // the active child; sets `path` to the empty text when it opens none.
    virtual void showList(QString &path) = 0;
    // Keeps a new list that gets no window, as its window would keep it for
    // the session's end, with its reason.
    virtual void keepList(const QString &path, const QString &reason) = 0;
    // The active child window, null when there is none.
    virtual QWidget *activeForm() = 0;
    virtual QList<MessageWindow *> OpenMessageWindows() = 0;
    // A new list window, loaded and not shown yet.
    virtual ListWindow *newListWindow() = 0;

    // Neighbouring windows; null when the window is not loaded.
    virtual ImportWizard *importWizard() = 0;
    virtual AskBox *askBox() = 0;
    virtual ProfileWizard *profileWizard() = 0; // created when needed

    // frmSQLQuery.ShowSQLDialog: the accepted criterion, or strInitSQL on Cancel.
    virtual QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName,
                                  const QString &strInitSQL) = 0;
    // frmPVCentral.UpdateListInPVDisplay.
    virtual void UpdateListInPVDisplay(const QString &strListName) = 0;
    // frmPVWalkWiz.ReturnValueGoNextPage.
    virtual void ReturnValueGoNextPage(const QString &sReturnString, const QString &sRetDesc, int nPage) = 0;
};

// The host in charge: the main program's or a test's (the caller keeps
// ownership). Only the main program runs the list windows' side, and it
// installs its host before any window opens; listEngineHost() requires one.
void setListEngineHost(ListEngineHost *host);
ListEngineHost &listEngineHost();
