/*
 * Doubles stand in for the host the list engine reaches. FakeHost answers both host interfaces and
 * hands out the list window, import wizard, ask box and profile wizard it owns. Each call is
 * recorded as a string or a counter in public fields, which tests preset and then read. The import
 * wizard's two callbacks let a test act at a chosen row or counter caption while an import is
 * running.
 */
#pragma once

#include "common/mainwindowservices.h"
#include "listwin/listsavechooser.h"
#include "shell/listenginehost.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// Doubles of the windows the list engine reaches, recording what it does.

// A list window's save chooser as if the user cancelled: nothing is saved.
inline ListSaveChoice cancelledSave(QWidget *, bool)
{
    // Both arguments are ignored; the engine receives a default-constructed choice.
    return {};
}

// Keeps what the engine sets on a list window's data control and counts refreshes, closes and
// last-and-first moves, without touching any database.
class FakeDataControl : public ListDataControl
{
  public:
    QString DatabaseName() const override { return databaseName; }
    void setDatabaseName(const QString &path) override { databaseName = path; }
    void setRecordSource(const QString &sql) override { recordSource = sql; }
    void setRecordsetType(int type) override { recordsetType = type; }
    void Refresh() override { ++refreshes; }
    void closeDatabase() override { ++closes; }
    void moveLastAndFirst() override { ++movedLastAndFirst; }

    QString databaseName;
    QString recordSource;
    int recordsetType = 0;
    int refreshes = 0;
    int closes = 0;
    int movedLastAndFirst = 0;
};

class FakeGrid : public ListGrid
{
  public:
    // Each grid call is appended by name, so a test can check both which calls came and their
    // order.
    void ClearFields() override { calls << "ClearFields"; }
    void Refresh() override { calls << "Refresh"; }
    void ReBind() override { calls << "ReBind"; }
    QList<int> SelectedColumns() const override { return selected; }
    // Returns the preset caption, or an empty string for an index past the end of captions.
    QString columnCaption(int index) const override { return captions.value(index); }

    QStringList calls;
    QList<int> selected;
    QStringList captions;
};

// The engine's accessors return the data and grid members, so a test reads what the engine did to
// the window straight from them.
class FakeListWindow : public QWidget, public ListWindow
{
  public:
    FakeListWindow();
    QWidget *widget() override { return this; }
    ListDataControl &dtaAddresstarget() override { return data; }
    ListGrid &grdAddresstarget() override { return grid; }

    FakeDataControl data;
    FakeGrid grid;
};

class FakeMessageWindow : public MessageWindow
{
  public:
    QString Caption() const override { return caption; }
    // True only for the one name equal to mergeList, so a test marks a single list as used by the
    // open message.
    bool ListUsedInMailMergeForOpenMessage(const QString &name) const override { return name == mergeList; }
    QString caption;
    QString mergeList;
};

class FakeImportWizard : public ImportWizard
{
  public:
    void showQuickCounter() override { quickShown = true; }
    // The caption carries the number of rows copied so far. rowCopied receives it as a number.
    // Once it reaches interruptAfter, ImportInterrupt is raised: with interruptAfter 120, the
    // caption "120" stops the import.
    void setQuickImport(const QString &caption) override
    {
        quickImport = caption;
        if (rowCopied)
            rowCopied(caption.toLongLong());
        if (interruptAfter > 0 && caption.toInt() >= interruptAfter)
            ImportInterrupt = true;
    }
    void setCounter1(const QString &caption) override
    {
        // Captions are kept in arrival order, for example "0", "50", "100", "120", before
        // counterSet hears each one.
        counter1 << caption;
        if (counterSet)
            counterSet(caption);
    }
    bool isShown() const override { return shown; }
    void hide() override { shown = false; }
    QStringList chosenFields() const override { return {}; }

    bool quickShown = false;
    QString quickImport;
    QStringList counter1;
    // Starts true, and only hide() clears it, so a test can check the engine hid the wizard.
    bool shown = true;
    int interruptAfter = 0;                          // presses Interrupt once this many rows are copied
    std::function<void(const QString &)> counterSet; // told each caption of the counter
    std::function<void(qint64 row)> rowCopied;       // told each row copied
};

class FakeProfileWizard : public ProfileWizard
{
  public:
    void NewProfile() override { calls << "NewProfile"; }
    void showModal() override { calls << QStringLiteral("showModal(gbDefProfile=%1)").arg(gbDefProfile); }
    QStringList calls;
};

class FakeHost : public MainWindowServices, public ListEngineHost
{
  public:
    FakeHost();
    ~FakeHost() override;

    void setStatusText(int panel, const QString &text) override
    {
        statusTexts << QStringLiteral("%1:%2").arg(panel).arg(text);
    }
    bool mailingWizardOpen() const override { return MailingWizardOpen; }
    void setMailingWizardListPath(const QString &path) override { MailingWizardListPath = path; }
    void showList(QString &path) override;
    void keepList(const QString &, const QString &) override {}
    QWidget *activeForm() override { return active; }
    QList<MessageWindow *> OpenMessageWindows() override;
    ListWindow *newListWindow() override;
    // Null unless the test sets wizardOpen, so the engine sees a wizard only when one is open.
    ImportWizard *importWizard() override { return wizardOpen ? &wizard : nullptr; }
    AskBox *askBox() override { return &askBoxDouble; }
    ProfileWizard *profileWizard() override { return &profileWizardDouble; }
    QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL) override;
    void UpdateListInPVDisplay(const QString &name) override { consoleRefreshes << name; }
    void ReturnValueGoNextPage(const QString &name, const QString &description, int page) override
    {
        wizardPages << QStringLiteral("%1|%2|%3").arg(name, description).arg(page);
    }

    bool MailingWizardOpen = false;
    QString MailingWizardListPath;
    QStringList statusTexts;
    QStringList shownLists;
    // The latest window made by showList or newListWindow. It is deleted through Forms in the
    // destructor, never through this pointer.
    QWidget *active = nullptr;
    std::vector<std::unique_ptr<FakeMessageWindow>> messages;
    bool wizardOpen = false;
    FakeImportWizard wizard;
    AskBox askBoxDouble;
    FakeProfileWizard profileWizardDouble;
    QStringList sqlDialogAnswers; // answered in turn
    QStringList sqlDialogCalls;
    QStringList consoleRefreshes;
    QStringList wizardPages;
    // Counts only windows made by showList and numbers their captions.
    int windowCount = 0;
};
