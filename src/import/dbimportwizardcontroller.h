#pragma once

#include "import/sourcebrowser.h"
#include "listdb/sourcedriver.h"
#include "shell/listenginehost.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ImportOutcome;

// The rules of the contact-database import wizard `frmDBImportWiz`, callable
// without a click: six steps (source type, source file, table, field trays,
// filter, build), or two for the one-step ACT-4 and GoldMine sources; the
// drive, folder, file, table and field lists; the trays of the field map;
// the build and its Interrupt. The widget frmDBImportWiz is a thin view over
// it. While it is loaded the list engine reaches it as the host's import
// wizard (Interrupt, criterion, counters).
class DBImportWizardController : public QObject, public ImportWizard
{
    Q_OBJECT

  public:
    enum Button { Help = 0, Exit = 1, Back = 2, Next = 3, Finish = 4 };
    static constexpr int ButtonCount = 5;
    enum Tray { EmailTray = 0, TitleTray = 1, FirstNameTray = 2, LastNameTray = 3 };
    static constexpr int TrayCount = 4;
    static constexpr int PageCount = 6;

    // Loading: engine reset, step 1 with Access chosen, the lists on the
    // program folder.
    explicit DBImportWizardController(QObject *parent = nullptr);
    ~DBImportWizardController() override;

    // The wizard that is loaded, null when none is.
    static DBImportWizardController *loaded();

    // First activation shows step 1.
    void activate();
    // cmdWizard: Help, Exit, Back, Next, Finish.
    void HandleImportWizardButton(int Index);
    // The close box: true when the window may close now.
    bool Form_QueryUnload();

    // Step 1.
    void lstDBTypes_Click(int row);
    // Step 2.
    void drvSource_Change(const QString &drive);
    void dirSource_Click(const QString &folder);
    void filSource_Click(int index);
    void filSource_DblClick(int index);
    // Step 3.
    void lstTables_Click(int row);
    void lstTableFields_Click(int row);
    void btnTableView_Click();
    // Stops the count of a table's rows; the step is then not taken.
    void cmdCancelCount_Click();
    // Step 4: the field list and the trays.
    void lstFields_Click(int row, bool checked);
    void setCurrentField(int row) { m_currentField = row; }
    void dropOnTray(Tray tray); // the field list's current row
    // The field goes to the first empty tray (e-mail, title, first name,
    // last name); a field that already fills a tray, or no empty tray,
    // leaves the trays as they are.
    void fillFirstEmptyTray(int row);
    void trayMouseDown(Tray tray) { m_pressedTray = tray; }
    void mnuRemove_Click();
    QString GetFieldNames() const;
    QStringList chosenFields() const override;
    // Step 5.
    void cmdFilter_Click();
    // Step 6.
    void cmdBuild_Click();
    void cmdInterrupt_Click();

    // ImportWizard: what the list engine writes and reads.
    void showQuickCounter() override;
    void setQuickImport(const QString &caption) override;
    void setCounter1(const QString &caption) override;
    bool isShown() const override { return m_shown; }
    void hide() override;
    void setShown(bool shown) { m_shown = shown; }

    // What the window shows.
    QString caption() const;
    QString heading() const { return m_heading; }
    int currentStep() const { return m_currentStep; }
    int helpContext() const { return 45 + m_currentStep; }
    bool buttonEnabled(Button button) const { return m_buttonEnabled[button] && !m_counting; }
    // Enter presses Finish on the last step, else Next.
    bool finishIsDefault() const { return m_currentStep == m_lastStep; }
    QStringList lstDBTypes() const;
    int sourceType() const { return m_sourceType; }
    const SourceBrowser &browser() const { return m_browser; }
    bool folderListVisible() const { return m_folderListVisible; }
    bool fileListEnabled() const { return m_fileListEnabled; }
    bool fileListYellow() const { return m_filsourceYellow; }
    const QStringList &lstTables() const { return m_tables; }
    int tableIndex() const { return m_tableIndex; }
    const QStringList &lstTableFields() const { return m_tableFields; }
    int tableFieldIndex() const { return m_tableFieldIndex; }
    QString lblFieldSample() const { return m_fieldSample; }
    bool tableViewVisible() const { return m_tableViewVisible; }
    // While a table's rows are counted or its columns read: how far, and
    // Cancel.
    bool countingRows() const { return m_counting; }
    QString lblCounting() const { return m_countCaption; }
    const QStringList &lstFields() const { return m_fields; }
    bool fieldChecked(int row) const { return m_checked.value(row); }
    QString trayCaption(Tray tray) const { return m_trays[tray]; }
    bool buildEnabled() const { return m_buildEnabled; }
    bool interruptEnabled() const { return m_interruptEnabled; }
    bool building() const { return m_building; }
    QString lblCounter1() const { return m_counter1; }
    bool counterVisible() const { return m_counterVisible; }
    bool finishPromptVisible() const { return m_finishPromptVisible; }
    bool quickLabelsVisible() const { return m_quickVisible; }
    QString lblQuickImport() const { return m_quickImport; }
    bool offsetForMailingWizard() const { return m_offsetForMailingWizard; }

    // Public state of the window.
    bool exited = true;
    bool filsourceOff = false;
    QString strTargetName;

    bool closed() const { return m_closed; }

  signals:
    void changed();
    // The window is to close.
    void unloaded();

  private:
    void InitImportWizardPages();
    void ShowImportStep();
    void UpdateImportWizardButtons();
    bool ValidateImportStep(int step);
    void EnterImportStep(int step);
    bool IsQuickImportFileStep(int step) const;
    bool FinishImportStep();
    void unload();
    void closeSource();

    // Source selection.
    void FillSourceTypeList();
    void LoadDefaultDirectory();
    void SaveDefaultDirectory();
    void RefreshSourceFileList();
    bool LoadSourceTables();
    void LoadSourceFields();
    void dirSource_Change();
    void enableFinishForDbfFolder(const QString &folder);
    bool selectedTableReadable();
    void walkShowingProgress(const std::function<QString(qint64)> &caption,
                             const std::function<void(const RowProgress &)> &walk);
    int readFieldCount(const QString &table, QString &reason);
    bool tableHasRows(const QString &table, const QString &unreadable);
    QString namesWithoutRows(const QString &table) const;
    bool goOnWithoutMissingPart(const QString &table);

    // Mapping and build.
    QString &engineField(Tray tray);
    void UncheckSourceField(const QString &name);
    void QuickImport();
    void markPartial(const ImportOutcome &outcome) const;

    QString m_title = QStringLiteral("Contact Database Import Wizard");
    int m_currentStep = 1;
    int m_lastStep = PageCount;
    bool m_activated = false;
    bool m_trayRefresh = true;
    bool m_closed = false;
    bool m_shown = false;
    bool m_building = false;
    bool m_offsetForMailingWizard = false;
    bool m_buttonEnabled[ButtonCount] = {false, true, false, true, false};
    QString m_heading;

    int m_sourceType = 0;
    SourceBrowser m_browser;
    QString m_rememberedFolder;
    QString m_rememberedFile;
    QString m_rememberedTable;
    QString m_listedTable;
    std::unique_ptr<SourceDatabase> m_source;
    bool m_folderListVisible = true;
    bool m_fileListEnabled = true;
    bool m_filsourceYellow = false;

    QStringList m_tables;
    int m_tableIndex = -1;
    QStringList m_tableFields;
    int m_tableFieldIndex = -1;
    QString m_fieldSample;
    // Why the highlighted table lists no fields, shown in the sample's place.
    QString m_fieldsNote;
    bool m_tableViewVisible = true;
    bool m_counting = false;
    bool m_countCancelled = false;
    QString m_countCaption;

    QStringList m_fields;
    QList<bool> m_checked;
    int m_currentField = -1;
    QString m_trays[TrayCount];
    Tray m_pressedTray = EmailTray;

    // Build stays off until step 6 finds a source open.
    bool m_buildEnabled = false;
    bool m_interruptEnabled = false;
    // Why the build was interrupted, in the words a partial list keeps.
    QString m_stopCause;
    bool m_counterVisible = false;
    QString m_counter1;
    bool m_finishPromptVisible = false;
    bool m_quickVisible = false;
    QString m_quickImport;
};
