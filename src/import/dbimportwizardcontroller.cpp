// The frame of the contact-database import wizard: its steps, buttons, the
// check made before a step is left and the set-up made when one is entered.

#include "import/dbimportwizardcontroller.h"

#include "listdb/importtypes.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "shell/programstate.h"

#include <QDir>

namespace {

// The most recently constructed controller, returned by loaded(). The destructor clears it only
// while it still points at the object being destroyed, so destroying an older wizard after a newer
// one exists leaves the newer one reachable.
DBImportWizardController *s_loaded = nullptr;

const QString EmailRequired = QStringLiteral(
    "You must select a field to represent E-Mail addresses before you can continue.\nDrag a field name from the "
    "Field List onto a tray to the right to identify a specific field.");

} // namespace

// The order matters: the pages and source-type list are set first. The folder and file to remember
// are read only after the browser has been pointed at the program folder and its list refreshed,
// so the first entry to step 2 restores that folder and its first file.
DBImportWizardController::DBImportWizardController(QObject *parent)
    : QObject(parent)
{
    m_listedTable.clear();
    // Program state is checked for existence before it is read, so a wizard built with no program
    // state is never offset.
    m_offsetForMailingWizard = hasProgramState() && programState().mailingWizardOpen;
    InitImportWizardPages();
    SQLtext.clear();
    strTargetName.clear();
    // The lists start on the program folder.
    m_browser.setPath(AppPath());
    m_rememberedFolder = m_browser.path();
    RefreshSourceFileList();
    m_rememberedFile = m_browser.fileName();
    s_loaded = this;
}

DBImportWizardController::~DBImportWizardController()
{
    if (s_loaded == this)
        s_loaded = nullptr;
}

DBImportWizardController *DBImportWizardController::loaded()
{
    return s_loaded;
}

// Every start puts the wizard on step 1 of PageCount (six) pages.
void DBImportWizardController::InitImportWizardPages()
{
    m_lastStep = PageCount;
    m_currentStep = 1;
    FillSourceTypeList();
}

void DBImportWizardController::activate()
{
    // Repeated activation shows nothing new. unload() clears the flag, so a later activate() shows
    // the current step again.
    if (m_activated)
        return;
    m_activated = true;
    ShowImportStep();
}

QString DBImportWizardController::caption() const
{
    // For example, step 3 of an Access import reads "Contact Database Import Wizard - Step 3 of
    // 6", and step 2 of a one-step source reads "Step 2 of 2".
    return m_title + QStringLiteral(" - Step %1 of %2").arg(m_currentStep).arg(m_lastStep);
}

void DBImportWizardController::ShowImportStep()
{
    UpdateImportWizardButtons();
    emit changed();
}

bool DBImportWizardController::IsQuickImportFileStep(int step) const
{
    return step == 2 && IsOneStepImportType(m_sourceType);
}

// Worked case: a one-step source on step 2 has m_lastStep 2, which gives Back on, Next off (2 < 2
// fails) and Finish on. On step 2 of a one-step source that is not the last step, Finish keeps
// whatever EnterImportStep set.
void DBImportWizardController::UpdateImportWizardButtons()
{
    m_buttonEnabled[Back] = m_currentStep > 1;
    m_buttonEnabled[Next] = m_currentStep < m_lastStep && !IsQuickImportFileStep(m_currentStep);
    if (m_currentStep == m_lastStep)
        m_buttonEnabled[Finish] = true;
    else if (!IsQuickImportFileStep(m_currentStep))
        m_buttonEnabled[Finish] = false;
    // For a source that is not one-step, an enabled Build always turns Finish off, overriding the
    // last-step rule above.
    if (!IsOneStepImportType(m_sourceType) && m_buildEnabled)
        m_buttonEnabled[Finish] = false;
}

void DBImportWizardController::HandleImportWizardButton(int Index)
{
    // Indexes outside Help..Finish are ignored. Help is never blocked, while the other buttons
    // also stay dead during a row count, because buttonEnabled() checks m_counting.
    if (Index < Help || Index > Finish)
        return;
    if (Index != Help && !buttonEnabled(Button(Index)))
        return;
    switch (Index) {
    case Help:
        ShowHelp(QString::number(helpContext()));
        break;
    case Exit:
        // Setting exited makes Form_QueryUnload ask for confirmation. The target name records the
        // cancel for whoever reads it after closing.
        exited = true;
        strTargetName = QStringLiteral("<Cancel: User pressed exit button>");
        Form_QueryUnload();
        break;
    case Back:
        // Going back sets m_trayRefresh, so re-entering step 4 copies the engine's chosen fields
        // into the tray captions again.
        m_trayRefresh = true;
        --m_currentStep;
        EnterImportStep(m_currentStep);
        ShowImportStep();
        break;
    case Next:
        // The step being left is checked before the step counter moves. A refusal leaves the step,
        // and its buttons, exactly as they were.
        if (!ValidateImportStep(m_currentStep))
            return;
        ++m_currentStep;
        EnterImportStep(m_currentStep);
        ShowImportStep();
        break;
    case Finish:
        // Clearing exited first means closing after Finish skips the "are you sure" prompt.
        exited = false;
        if (!ValidateImportStep(m_currentStep))
            return;
        FinishImportStep();
        Form_QueryUnload();
        break;
    }
}

bool DBImportWizardController::Form_QueryUnload()
{
    // Once unloaded, any further close request is granted at once without repeating the unload.
    if (m_closed)
        return true;
    if (m_building) {
        // Closing acts as Interrupt; the build closes the window when it returns.
        cmdInterrupt_Click();
        return false;
    }
    if (m_counting) {
        // Closing stops the count first, as Cancel does.
        cmdCancelCount_Click();
        return false;
    }
    // The system ends the program: nobody is there to answer, the wizard goes.
    if (exited && !terminationRequested()) {
        const int answer = MsgBox(QStringLiteral("Are you sure you wish to exit?  Any changes you made in the wizard "
                                                 "will be lost\nUse the finish button to save modifications."),
                                  vbYesNo | vbInformation, m_title);
        // Any answer but Yes keeps the window open and clears exited, so a later close by other
        // means does not ask again.
        if (answer != vbYes) {
            exited = false;
            return false;
        }
    }
    unload();
    return true;
}

void DBImportWizardController::unload()
{
    // m_activated is cleared so that a later activate() shows the step again. The open source is
    // dropped before listeners learn of the close.
    m_closed = true;
    m_activated = false;
    closeSource();
    emit unloaded();
}

void DBImportWizardController::closeSource()
{
    m_source.reset();
}

bool DBImportWizardController::ValidateImportStep(int step)
{
    switch (step) {
    case 1:
        if (m_sourceType == DBBTRIEVE) {
            // The driver cannot read the format here; say so before a file is sought.
            MsgBox(QStringLiteral("Btrieve databases cannot be imported: reading them is not available on this "
                                  "system."));
            return false;
        }
        LoadDefaultDirectory();
        return true;
    case 2: {
        const QString filter = ImportType(m_sourceType).filterText;
        const bool dbf = filter.contains(QLatin1String("*.dbf"));
        const bool text = filter.contains(QLatin1String("*.txt"));
        // An empty file list always refuses. Sources whose filter names *.dbf or *.txt may go on
        // with no file highlighted, because EnterImportStep clears the selection for folder
        // sources.
        if (m_browser.files().isEmpty() || (m_browser.fileIndex() < 0 && !dbf && !text)) {
            MsgBox(QStringLiteral("You must select a source file before you can continue."));
            return false;
        }
        const QString folder = m_browser.path();
        // These folder checks refuse without a message of their own here.
        if (dbf && !SourceBrowser::holdsFiles(folder, QStringLiteral("*.dbf")))
            return false;
        if ((text || filter.contains(QLatin1String("*.csv"))) &&
            !SourceBrowser::holdsFiles(folder, QStringLiteral("*.txt;*.csv")))
            return false;
        // The old source is closed so that step 3 opens the one just chosen.
        closeSource();
        return true;
    }
    case 3: {
        if (m_tables.isEmpty()) {
            MsgBox(QStringLiteral("There are no source tables available in the currently selected database. \r\nYou "
                                  "must select a database with data, then select a source table before you can "
                                  "continue."));
            return false;
        }
        bool ok = true;
        if (m_tableIndex < 0) {
            MsgBox(QStringLiteral("You must select a source table before you can continue."));
            ok = false;
        } else if (!selectedTableReadable()) {
            ok = false;
        }
        // A table refused above has said why once; its fields are not read again.
        const QString table = m_tableIndex >= 0 ? m_tables.at(m_tableIndex) : QString();
        // Fields are reloaded only when the table changed, and the four mapped engine fields are
        // then emptied, so a mapping made for one table never carries over to another.
        if (ok && table != m_listedTable) {
            LoadSourceFields();
            for (Tray tray : {EmailTray, TitleTray, FirstNameTray, LastNameTray})
                engineField(tray).clear();
            m_listedTable = table;
        }
        return ok;
    }
    case 4:
        if (ImportEmailField.isEmpty()) {
            MsgBox(EmailRequired);
            return false;
        }
        return true;
    default:
        return true;
    }
}

void DBImportWizardController::EnterImportStep(int step)
{
    // The count is reset on each entry, so switching away from a one-step source restores all six
    // steps.
    m_lastStep = PageCount;
    switch (step) {
    case 2: {
        const bool folderSource = IsFolderImportType(m_sourceType);
        if (folderSource) {
            m_folderListVisible = true;
            m_fileListEnabled = true;
            filsourceOff = true;
            m_filsourceYellow = true;
        } else {
            m_buttonEnabled[Finish] = false;
            filsourceOff = false;
            m_fileListEnabled = true;
            m_filsourceYellow = false;
        }
        if (IsOneStepImportType(m_sourceType)) {
            m_lastStep = 2;
            m_buttonEnabled[Finish] = true;
        }
        m_heading = QStringLiteral("Select Your ") + ImportType(m_sourceType).displayText() + QStringLiteral("Data");
        m_browser.setPath(m_rememberedFolder);
        RefreshSourceFileList();
        // On the first visit the browser's current file becomes the remembered one. Later visits
        // reselect the remembered file instead.
        if (m_rememberedFile.isEmpty())
            m_rememberedFile = m_browser.fileName();
        else
            m_browser.selectFile(m_rememberedFile);
        // Folder sources import a whole folder, so any file selection is cleared.
        if (filsourceOff)
            m_browser.setFileIndex(-1);
        dirSource_Change();
        break;
    }
    case 3:
        m_tableViewVisible = m_sourceType != DBTEXTFILE;
        // If the tables cannot be listed, the wizard steps back. Back is enabled here because the
        // current step is 3, which is greater than 1, so the handler returns to step 2 and
        // re-enters it.
        if (!LoadSourceTables()) {
            HandleImportWizardButton(Back);
            return;
        }
        // The remembered table is reselected only when it is still listed and not already the
        // selection.
        if (m_tableIndex < 0 || m_tables.at(m_tableIndex) != m_rememberedTable) {
            const qsizetype at = m_tables.indexOf(m_rememberedTable);
            if (at >= 0)
                lstTables_Click(int(at));
        }
        break;
    case 4:
        // Arriving at the trays with no table chosen picks the first table, if there is one.
        if (m_tableIndex < 0 && !m_tables.isEmpty())
            lstTables_Click(0);
        if (m_trayRefresh) {
            for (Tray tray : {EmailTray, TitleTray, FirstNameTray, LastNameTray})
                m_trays[tray] = engineField(tray);
        }
        break;
    case 5:
        DoEvents();
        m_buttonEnabled[Finish] = false;
        break;
    case 6:
        // Build is offered only when a source database is open.
        m_buildEnabled = m_source != nullptr;
        m_interruptEnabled = false;
        m_buttonEnabled[Finish] = false;
        break;
    default:
        break;
    }
}

bool DBImportWizardController::FinishImportStep()
{
    // The quick-import labels are shown only while the window is on screen.
    if (m_shown)
        m_quickVisible = true;
    if (IsOneStepImportType(m_sourceType))
        QuickImport();
    return true;
}

void DBImportWizardController::hide()
{
    m_shown = false;
    emit changed();
}
