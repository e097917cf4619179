/*
 * Holds the state of the four-step extraction wizard for a view: current page, button states,
 * listed files and selection, type and name options and progress captions, announcing each change
 * through changed(). On construction it registers with the AddrManager driver and as the loaded
 * instance. Next validates the page it leaves, entering step 3 clears the keyword settings, and
 * Build runs the driver's BuildList with navigation disabled, then finishes. Every close goes
 * through Form_QueryUnload, which interrupts a running build, asks to confirm an exit and emits
 * unloaded. result gives the temp list name only after an uncancelled finish with a destination
 * file set.
 */
#include "import/emailwizardcontroller.h"

#include "import/addrmanager.h"
#include "import/emailparser.h"
#include "listdb/templistnames.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "shell/filedisplay.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"

#include <array>

namespace {

// The controller most recently constructed; the destructor clears it only while it still points at
// that controller.
EmailWizardController *s_loaded = nullptr;

struct StepText
{
    const char *title;
    int helpTopic;
};

// One title and help topic per page, read at m_currentPage - 1 because pages count from 1.
constexpr std::array<StepText, EmailWizardController::PageCount> Steps{{
    {"Import Addresses from Mailbox or Text Files", 52},
    {"Select File(s) to Scan for Addresses", 53},
    {"Extract Personal Names", 54},
    {"Extract Addresses and Build Mailing List", 55},
}};

} // namespace

EmailWizardController::EmailWizardController(AddrManager &driver, QObject *parent)
    : QObject(parent)
    , m_driver(&driver)
{
    // Read once at construction; false when no program state exists.
    m_offsetForMailingWizard = hasProgramState() && programState().mailingWizardOpen;
    driver.setWizard(this);
    s_loaded = this;
}

EmailWizardController::~EmailWizardController()
{
    // Detaching keeps the driver from calling back into a destroyed wizard.
    if (m_driver)
        m_driver->setWizard(nullptr);
    if (s_loaded == this)
        s_loaded = nullptr;
}

EmailWizardController *EmailWizardController::loaded()
{
    return s_loaded;
}

void EmailWizardController::activate()
{
    // The first step is shown once per activation; unload resets the flag so a later activate
    // shows it again.
    if (m_activated)
        return;
    m_activated = true;
    ShowExtractStep();
}

QString EmailWizardController::caption() const
{
    // With m_currentPage 2 this appends " - Step 2 of " followed by PageCount to the title.
    return mstrTitle + QStringLiteral(" - Step %1 of %2").arg(m_currentPage).arg(PageCount);
}

QString EmailWizardController::pageTitle() const
{
    return QString::fromLatin1(Steps.at(size_t(m_currentPage - 1)).title);
}

int EmailWizardController::helpTopic() const
{
    return Steps.at(size_t(m_currentPage - 1)).helpTopic;
}

void EmailWizardController::ShowExtractStep()
{
    UpdateExtractWizardButtons();
    emit changed();
}

void EmailWizardController::UpdateExtractWizardButtons()
{
    // Back works from page 2 on and Next up to the last page; Finish stays off until a build
    // completes.
    m_buttonEnabled[Back] = m_currentPage >= 2;
    m_buttonEnabled[Next] = m_currentPage < PageCount;
    m_buttonEnabled[Finish] = false;
}

void EmailWizardController::cmdWizard_Click(Button index)
{
    // Help always answers; a click on any other disabled button is ignored, which keeps the page
    // inside 1..PageCount.
    if (index != Help && !m_buttonEnabled[index])
        return;
    switch (index) {
    case Help:
        ShowHelp(QString::number(helpTopic()));
        break;
    case Exit:
        // Exit counts as a cancel and arms the confirmation prompt in Form_QueryUnload.
        m_cancelled = true;
        m_confirmExit = true;
        Form_QueryUnload();
        break;
    case Back:
        --m_currentPage;
        EnterExtractStep(m_currentPage);
        ShowExtractStep();
        // Going back re-enables Build, which an interrupt turns off.
        setBuildEnabled(true);
        break;
    case Next:
        // Only step 2 is checked; a failed check leaves the page unchanged.
        if (!ValidateExtractStep(m_currentPage))
            return;
        ++m_currentPage;
        EnterExtractStep(m_currentPage);
        ShowExtractStep();
        break;
    case Finish:
        finish();
        break;
    }
}

bool EmailWizardController::Form_QueryUnload()
{
    if (m_building) {
        // Closing acts as Stop; the build's own end then finishes the wizard.
        cmdInterrupt_Click();
        return false;
    }
    if (m_confirmExit) {
        // The system ends the program: nobody is there to answer, the wizard goes.
        if (!terminationRequested() &&
            MsgBox(QStringLiteral("Are you sure you wish to exit?  Any changes you made in the wizard "
                                  "will be lost\nUse the finish button to save modifications."),
                   vbYesNo | vbInformation, mstrTitle) != vbYes) {
            // On a No the cancel is undone, while the prompt stays armed so the next close asks
            // again.
            m_cancelled = false;
            m_confirmExit = true;
            return false;
        }
        m_cancelled = true;
    }
    unload();
    return true;
}

void EmailWizardController::finish()
{
    // Finish closes without the prompt and sets the flag result() requires.
    m_confirmExit = false;
    m_finished = true;
    Form_QueryUnload();
}

void EmailWizardController::unload()
{
    m_activated = false;
    m_closed = true;
    emit unloaded();
}

QString EmailWizardController::result() const
{
    // Only a build makes the list; without one the temp name made last is
    // some other operation's.
    if (!m_finished || m_cancelled || !m_driver || m_driver->DestFile.isEmpty())
        return {};
    return CurrentTempListName();
}

bool EmailWizardController::ValidateExtractStep(int step)
{
    if (step != 2)
        return true;
    // Selecting the first listed file brings its type into the options; with no files the
    // selection is left as it was.
    if (!m_files.isEmpty())
        lstSelected_Click(0);
    if (!m_driver || !m_driver->gCurSrcFileO || m_driver->SourceFilesColl.Count() == 0) {
        MsgBox(QStringLiteral("Please select at least one source file for addresses, or exit."), vbOKOnly | vbQuestion,
               QStringLiteral("No Source Files Selected"));
        return false;
    }
    return true;
}

void EmailWizardController::EnterExtractStep(int step)
{
    if (step == 3 && hasProgramState()) {
        // Extracted rows carry these as keywords: they are to stay empty.
        ApplicationSettings &settings = programState().settings;
        settings.KeyCategoryVal1.clear();
        settings.KeyCategoryVal2.clear();
        // The cleared values are written out only when a settings file is open.
        if (programState().settingsFile) {
            settingsFile().WriteKeyName(QStringLiteral("ApplicationDefaults"), QStringLiteral("KeyCategoryVal1"), {});
            settingsFile().WriteKeyName(QStringLiteral("ApplicationDefaults"), QStringLiteral("KeyCategoryVal2"), {});
        }
    } else if (step == PageCount) {
        // On the last page the progress captions stay hidden until showScanProgress and Finish
        // waits for the build.
        m_progressVisible = false;
        m_buttonEnabled[Finish] = false;
    }
}

void EmailWizardController::setOptMailBox(bool chosen)
{
    m_optMailBox = chosen;
    // Choosing one type option clears the other; unchoosing one leaves the other as it is.
    if (chosen)
        m_optAscii = false;
    emit changed();
}

void EmailWizardController::setOptAscii(bool chosen)
{
    m_optAscii = chosen;
    if (chosen)
        m_optMailBox = false;
    emit changed();
}

void EmailWizardController::cmdSelect_Click()
{
    if (m_driver)
        m_driver->SelectSourceFile();
}

void EmailWizardController::lstSelected_Click(int index)
{
    // An index outside the list clears the selection; DoEvents lets pending window events run
    // before the check.
    m_selected = index >= 0 && index < m_files.size() ? index : -1;
    DoEvents();
    if (m_selected < 0) {
        MsgBox(QStringLiteral("Listbox did not register selection yet."), vbOKOnly,
               QStringLiteral("No file selected!"));
        return;
    }
    if (!m_driver)
        return;
    const QString type = m_driver->GetFileType(m_files.at(m_selected));
    if (type == QLatin1String("Mailbox")) {
        m_optMailBox = true;
        m_optAscii = false;
    } else if (type == QLatin1String("Text")) {
        m_optAscii = true;
        m_optMailBox = false;
    } else if (type == QLatin1String("Binary")) {
        // "Binary" clears both options; a type other than the three listed leaves them unchanged.
        m_optAscii = m_optMailBox = false;
    }
    emit changed();
}

QString EmailWizardController::selectedFile(const QString &refusal, const QString &title) const
{
    if (m_selected < 0) {
        // With no selection the refusal is shown and an empty path returned, which every caller
        // takes as a signal to stop.
        MsgBox(refusal, vbOKOnly, title);
        return {};
    }
    return m_files.at(m_selected);
}

void EmailWizardController::cmdRemoveFile_Click()
{
    const QString file = selectedFile(QStringLiteral("Please select a file to remove."));
    if (file.isEmpty() || !m_driver)
        return;
    // The path leaves the driver's collection first, then the shown list at the same position;
    // Remove raises error 5 when the collection lacks that path.
    m_driver->SourceFilesColl.Remove(file);
    m_files.removeAt(m_selected);
    m_selected = -1;
    emit changed();
}

void EmailWizardController::cmdSrcOptions_Click()
{
    const QString file = selectedFile(QStringLiteral("Please select a file whose options you wish to view."));
    if (!file.isEmpty() && m_driver)
        m_driver->ChangeSearchOptions(file);
}

void EmailWizardController::cmdViewFile_Click()
{
    const QString file = selectedFile(QStringLiteral("Please select a file to view."));
    if (!file.isEmpty())
        ViewFile(file);
}

void EmailWizardController::setNameOption(NameOption option)
{
    m_nameOption = option;
    emit changed();
}

void EmailWizardController::cmdBuild_Click()
{
    // The build lets the window's events through: a second click must not
    // start a second build inside the first.
    if (!m_buildEnabled || m_building)
        return;
    m_building = true;
    // Navigation stays off during the build; Help remains usable.
    for (Button button : {Exit, Back, Next, Finish})
        m_buttonEnabled[button] = false;
    emit changed();
    if (m_driver)
        m_driver->BuildList(m_nameOption == AskMe);
    m_building = false;
    // Enabling Finish lets the following click pass its enabled check, so the wizard finishes
    // after every build, an interrupted one included.
    m_buttonEnabled[Finish] = true;
    emit changed();
    cmdWizard_Click(Finish);
}

void EmailWizardController::cmdInterrupt_Click()
{
    if (!m_interruptEnabled)
        return;
    // Sets the global stop flag the scanner reads between lines, and disables Build so the run
    // cannot be restarted from this page.
    gbExtractInterrupt = true;
    setBuildEnabled(false);
}

void EmailWizardController::addSelectedFile(const QString &path)
{
    m_files.append(path);
    emit changed();
}

void EmailWizardController::setBuildEnabled(bool enabled)
{
    m_buildEnabled = enabled;
    emit changed();
}

void EmailWizardController::setInterruptEnabled(bool enabled)
{
    m_interruptEnabled = enabled;
    emit changed();
}

void EmailWizardController::showScanProgress(const QString &linesCaption, const QString &addressesCaption)
{
    m_linesCaption = linesCaption;
    m_addressesCaption = addressesCaption;
    m_progressVisible = true;
    emit changed();
}

void EmailWizardController::setCounter1(const QString &caption)
{
    m_counter1 = caption;
    emit changed();
}

void EmailWizardController::setCounter2(const QString &caption)
{
    m_counter2 = caption;
    emit changed();
}
