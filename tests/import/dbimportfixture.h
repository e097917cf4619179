#pragma once

#include "import/contactimportcommands.h"
#include "import/dbimportwizardcontroller.h"
#include "import/extractioncommands.h"
#include "listwin/frmlist.h"
#include "listwin/importcommands.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"
#include "shell/commanddispatcher.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "listwin/fakehost.h"
#include "support/hostparts.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QStringList>

#include <functional>

class frmDBImportWiz;
class frmEmailWizard;
class QListWidget;
class QListWidgetItem;

// Answers the import wizard's window by driving its controller (the wizard
// is modal: its steps run while the window would be shown), records the
// summary box and the table view, and hands every other prompt to the
// scripted answers.
class ImportWizardPrompts : public PromptResponder
{
  public:
    ImportWizardPrompts(ScriptedPrompts &prompts, ListOperations &operations);
    ~ImportWizardPrompts() override;
    PromptAnswer answer(const PromptRequest &request) override;

    std::function<void(DBImportWizardController &)> drive;
    // Set instead of `drive`: the wizard's window is made, shown and handed
    // over, as the user meets it.
    std::function<void(frmDBImportWiz &)> driveWindow;
    // The address-extraction wizard's window, made, shown and handed over.
    std::function<void(frmEmailWizard &)> driveExtractionWindow;
    QStringList summaryTitles;
    // What each summary box showed, line by line as a user reads it (the
    // title, each list's caption and count, what became of the rows read);
    // each box is closed with the Enter key, which presses its OK.
    QStringList summariesShown;
    QStringList tableViews; // the captions of the table views shown
    // The criteria builder's window when it is shown: the fields its first
    // row offers, then the window's answer (the start text, as Cancel).
    QList<QStringList> builderFields;

  private:
    ScriptedPrompts &m_prompts;
    ListOperations &m_operations;
};

// The import wizard's window as a user's hand works it: clicks on list rows
// and buttons, the space key on a field's check box, and a drag of a field
// whose data the field list makes itself, dropped on a tray.
class ImportWindowHand
{
  public:
    explicit ImportWindowHand(frmDBImportWiz &window)
        : m_window(window)
    {}

    // Clicks the row of a list ("lstDBTypes", "dirSource", ...) by its text
    // or its number.
    void click(const char *list, const QString &row);
    void click(const char *list, int row);
    // Double-clicks the row of a list by its text (a folder opens).
    void open(const char *list, const QString &row);
    // Clicks a wizard button (Help 0 ... Finish 4) or a named button.
    void press(DBImportWizardController::Button button);
    void press(const char *button);
    // Ticks a field's check box with the space key.
    void tick(const QString &field);
    // Drags the field from the field list onto a tray ("lblEMail", ...);
    // whether the tray took the drop.
    bool drag(const QString &field, const char *tray);
    // A key pressed on the field list with that field current.
    void key(const QString &field, Qt::Key key);
    QString trayText(const char *tray) const;

  private:
    QListWidget *list(const char *name) const;
    QListWidgetItem *item(const char *list, const QString &text) const;
    void click(QListWidget *list, QListWidgetItem *item);

    frmDBImportWiz &m_window;
};

// A program folder with its settings and system database, and the main
// window composed as the program composes it: list windows, summary box,
// import commands and the import wizard lent to the list engine. The
// criteria builder answers `criterion`.
class DBImportTest : public HomeTest
{
  protected:
    using Wiz = DBImportWizardController;

    DBImportTest();
    ~DBImportTest() override;

    // Copies fixture files into a folder of the program folder; its path.
    QString folderWith(const QString &name, const QStringList &fixtures) const;
    // Steps 1 and 2: the type, the folder and (for a file source) the file.
    static void chooseSource(Wiz &wizard, int type, const QString &folder, const QString &file = {});
    // The field list's row of a name.
    static int fieldRow(const Wiz &wizard, const QString &name);
    // Drops the field on the tray.
    static void drop(Wiz &wizard, const QString &field, Wiz::Tray tray);
    // The list's rows, columns joined by "|", in stored order.
    static QStringList rows(const QString &path, const QStringList &columns);
    static QStringList columns(const QString &path);
    // The captions of the list windows in load order.
    static QStringList captions();
    // The lists the list windows show, in load order.
    static QStringList listPaths();

    // The criteria builder: answers `criterion` (the start text when null),
    // or, with `criteriaWindow`, opens the builder's window.
    QString criteriaBuilder(const QString &tblName, bool wiz, const QString &fName, const QString &start,
                            const QStringList &fields);
    QString criterion;
    bool criteriaWindow = false;
    QStringList asked;                // table, and "|wizard" when the wizard asked
    QList<QStringList> offeredFields; // the fields each builder was given

    ProgramState state;
    ScriptedPrompts prompts;
    mdiMain frame{HostParts::noConsoleToShow};
    ListWindowOpener opener{frame, cancelledSave};
    ListOperations operations{opener};
    ImportCommands imports{
        opener, operations, {.NewListInitiate = extractionWizard(), .LoadImportWizard = contactImportWizard()}};
    FakeProfileWizard profileWizard;
    MainProgramHost host{frame,
                         lentListWindows(opener, operations),
                         profileWizard,
                         [this](const QString &table, bool wiz, const QString &file, const QString &start,
                                const QStringList &fields) { return criteriaBuilder(table, wiz, file, start, fields); },
                         []() -> ImportWizard * { return DBImportWizardController::loaded(); },
                         HostParts::noMailingWizard,
                         HostParts::noConsole};
    ImportWizardPrompts wizardPrompts{prompts, operations};
};

// The files of a folder that this process holds open, -wal and -shm among them.
QStringList openFilesIn(const QString &folder);

// Writes a file, making its folder.
void writeText(const QString &path, const QByteArray &content);
