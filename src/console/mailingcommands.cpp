/*
 * Connects the mailing console to the main window. MainProgramConsoleHost answers the console's
 * requests from the program state, the settings file and the main window's command dispatcher, and
 * passes list and message opening to the routines it was given. MailingCommands loads the console
 * on first use as an MDI subwindow, keeps a guarded pointer to it, and shows it either in front
 * with the keyboard or behind another window. registerMailingCommands binds the main window's
 * command ids to these routines. groupObjects and deliveryOptionsObjects bundle the group and
 * delivery-options routines for other subsystems.
 */
#include "console/mailingcommands.h"

#include "console/frmpvcentral.h"

#include "common/errorlog.h"
#include "engine/clslistmgr.h"
#include "mailings/deliveryoptionscommands.h"
#include "mailings/frmsenderrornoaddr.h"
#include "mailings/frmsendmail.h"
#include "mailings/mailinggroups.h"
#include "mailings/mailingsendsetup.h"
#include "mailings/optionsmenuwindow.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/toolset.h"
#include "shell/toolstates.h"

#include <QAction>
#include <QMdiArea>

namespace {

// Builds the engine's report callbacks for one mailing run. noAddresses captures the mailing by
// reference, so the returned reports must not outlive that mailing.
MailingReports mainProgramReports(clsListMgr &mailing)
{
    MailingReports reports;
    // The console dates a mailing by the end of its run, not by its start.
    reports.record = {QStringLiteral("Plenvox"), true};
    reports.ended = [](const MailingOutcome &outcome) { ReturnMailResults(outcome, true); };
    // Each call passes a fresh, default-constructed ProfileSentFlags to the dialog.
    reports.noAddresses = [&mailing] {
        ProfileSentFlags flags;
        showAllAddressesSentDialog(mailing.MailOptionsName(), flags);
    };
    reports.logError = [](const QString &location, qint32 number, const QString &description) {
        LogError(location, number, description);
    };
    // The error number appears only in the title of the message box; number 3024 gives the title
    // "Error - 3024".
    reports.systemDatabaseUnavailable = [](qint32 number) {
        MsgBox(QStringLiteral("There was a problem opening the Plenvox Database."), vbCritical,
               QStringLiteral("Error - ") + QString::number(number));
    };
    return reports;
}

} // namespace

MainProgramConsoleHost::MainProgramConsoleHost(mdiMain &window, DeliveryOptionsWizard &wizard,
                                               ListOpener showListFromName, MessageOpener openMessage)
    : m_window(window)
    , m_wizard(wizard)
    , m_showListFromName(std::move(showListFromName))
    , m_openMessage(std::move(openMessage))
{}

void MainProgramConsoleHost::saveSetting(const QString &key, const QString &value)
{
    settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), key, value);
}

clsListMgr &MainProgramConsoleHost::currentMailing()
{
    return *programState().currentMailing;
}

// The send window runs modally inside ShowModalWindow. Its lambda returns an empty PromptAnswer
// once exec() ends, because the send window gives no answer.
void MainProgramConsoleHost::ShowSendMailWindow()
{
    clsListMgr &mailing = currentMailing();
    // Starting the mailing makes its set the current delivery options.
    programState().currentDeliveryOptions = mailing.MailOptionsName();
    // The settings are wrapped in a lambda, so the send setup reads the program settings as they
    // are when it calls, not as a copy taken here.
    const auto settings = [] {
        const ApplicationSettings &now = programState().settings;
        return MailingSettings{sendSettingsOf(now), now.MailServer};
    };
    frmSendMail window(mailingSendSetup(mailing, false, settings, mainProgramReports(mailing)), &m_window);
    ShowModalWindow(QLatin1String(FormNames::SendMail), window.windowTitle(), [&window] {
        window.exec();
        return PromptAnswer{};
    });
}

// Marks the delivery-options wizard as opened from the console and makes the mailing's list
// current before the set opens on page 0.
void MainProgramConsoleHost::showDeliveryOptionsForMailing(const QString &deliveryOptions, const QString &list)
{
    ProgramState &state = programState();
    state.deliveryOptionsWizardFromConsole = true;
    state.currentList = list;
    m_wizard.editSet(deliveryOptions, 0);
}

DeliveryOptionsWizard &MainProgramConsoleHost::deliveryOptionsWizard()
{
    return m_wizard;
}

void MainProgramConsoleHost::ShowListFromName(const QString &list)
{
    m_showListFromName(list);
}

void MainProgramConsoleHost::OpenMessage(const QString &message, const QString &list)
{
    m_openMessage(message, list);
}

// Group descriptions are edited through the open-group command, run as if its select button had
// been clicked.
void MainProgramConsoleHost::editGroupDescription()
{
    m_window.commands().run(QStringLiteral("id_OpenPV"), QStringLiteral("mnuOpenPlenvox_Click"));
}

MailingCommands::MailingCommands(mdiMain &window, DeliveryOptionsWizard &wizard,
                                 MainProgramConsoleHost::ListOpener showListFromName,
                                 MainProgramConsoleHost::MessageOpener openMessage)
    : m_window(window)
    , m_host(window, wizard, std::move(showListFromName), std::move(openMessage))
{}

frmPVCentral &MailingCommands::console()
{
    // m_console is a QPointer, so it reads null once the console window is destroyed, and the next
    // call builds a new console. When the console unloads, its tool is unchecked and a refresh is
    // armed.
    if (!m_console) {
        m_console = new frmPVCentral(m_host);
        m_window.mdiArea()->addSubWindow(m_console);
        QObject::connect(m_console, &frmPVCentral::resized, &m_window, &mdiMain::armRefresh);
        QObject::connect(m_console, &DocumentWindow::unloaded, &m_window, [this] {
            UncheckPVCentral(m_window.tools());
            m_window.armRefresh();
        });
    }
    return *m_console;
}

// With behind given, the console is placed under that subwindow and the function returns before it
// activates, so the other window keeps the keyboard. Only the in-front case activates the console,
// gives it the keyboard and sets up its menus.
void MailingCommands::showConsole(QMdiSubWindow *behind)
{
    frmPVCentral &window = console();
    if (!window.isVisible()) {
        if (behind)
            window.showDocumentBehind(*behind);
        else
            window.showDocument();
    }
    m_window.tools().setChecked(QStringLiteral("id_PVCentral"), true);
    m_window.armRefresh();
    if (behind)
        return;
    m_window.mdiArea()->setActiveSubWindow(&window);
    window.takeKeyboard();
    m_window.setupActiveMenus(frmPVCentral::Caption);
}

// showConsole() runs first, so the console is loaded and its action exists. An enabled action runs
// as usual. A disabled PrepareMailing still asks the controller for a new mailing, while a
// disabled send or schedule only beeps.
void MailingCommands::runConsoleCommand(frmPVCentral::MailingCommand command)
{
    showConsole();
    QAction *action = console().mailingAction(command);
    if (action->isEnabled())
        action->trigger();
    else if (command == frmPVCentral::PrepareMailing)
        console().controller().askForNewMailing();
    else
        Beep(); // nothing on this row to send or schedule
}

// Static: it goes through the controller's instance, so callers need no MailingCommands object.
void MailingCommands::UpdateListInPVDisplay(const QString &strListName)
{
    if (ConsoleController *console = ConsoleController::instance())
        console->UpdateListInPVDisplay(strListName);
}

void registerMailingCommands(MailingCommands &mailings, mdiMain &window)
{
    CommandDispatcher &commands = window.commands();
    // run(id) makes a closure that dispatches id as a select-button click. The closures hold
    // commands and window by reference, so both must outlive the registered commands.
    const auto run = [&commands](const char *id) {
        return [&commands, id] { commands.run(QLatin1String(id), QStringLiteral("cmdSelect_Click")); };
    };
    DeliveryOptionsWizard &wizard = mailings.deliveryOptionsWizard();
    const auto newDeliveryOptions = [&wizard] { wizard.newSet(); };
    commands.setCommand(QStringLiteral("id_GroupsWindow"), [run, &window] {
        showGroupOptionsWindow({run("id_NewPV"), run("id_OpenPV"), run("id_DeletePV")}, &window);
    });
    commands.setCommand(QStringLiteral("id_DeliveryOptionsWindow"), [run, newDeliveryOptions, &window] {
        showDeliveryOptionsWindow(
            {newDeliveryOptions, run("id_FileOpenPlenvoxSetup"), run("id_FileDeletePlenvoxSetup")}, &window);
    });
    commands.setCommand(QStringLiteral("id_FileNewPlenvoxSetup"), newDeliveryOptions);
    // The console's side-bar commands, from the keyboard: on the console's
    // current row, showing the console first.
    const std::pair<const char *, frmPVCentral::MailingCommand> consoleCommands[] = {
        {"id_MailingNew", frmPVCentral::PrepareMailing},
        {"id_MailingSend", frmPVCentral::SendMailing},
        {"id_MailingSchedule", frmPVCentral::ScheduleMailing}};
    // Each side-bar id gets its own closure with its command copied in; mailings is held by
    // reference.
    for (const auto &[id, command] : consoleCommands)
        commands.setCommand(QLatin1String(id), [&mailings, command] { mailings.runConsoleCommand(command); });
}

GroupObjects groupObjects()
{
    return {
        .AddMailingGroup = AddMailingGroup,
        .UpdateMailingGroupDescription =
            [](const QString &name, const QString &description) { UpdateMailingGroupDescription(name, description); },
        .DeleteMailingGroup = [](const QString &name) { DeleteMailingGroup(name); }};
}

// UpdateDeliveryOptionsInPVDisplay ignores the name it is given and refreshes the display only
// when a console controller exists.
DeliveryOptionsObjects deliveryOptionsObjects(DeliveryOptionsWizard &wizard)
{
    return {.EditDeliveryOptions = [&wizard](const QString &name, int page) { wizard.editSet(name, page); },
            .DeleteDeliveryOptions = DeleteDeliveryOptions,
            .UpdateDeliveryOptionsInPVDisplay =
                [](const QString &) {
                    if (ConsoleController *console = ConsoleController::instance())
                        console->UpdateDeliveryOptionsInPVDisplay();
                }};
}
