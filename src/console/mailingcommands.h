#pragma once

#include "console/frmpvcentral.h"
#include "mailings/consolecontroller.h"
#include "shell/storedobjects.h"

#include <QPointer>

#include <functional>

class mdiMain;

// The console's host in the main program: the settings file, the program
// state's current mailing, the send window with the engine's reports, and
// the main window's commands. The list and message windows and the
// delivery-options wizard are opened through what their subsystems lend.
class MainProgramConsoleHost : public ConsoleHost
{
  public:
    using ListOpener = std::function<void(const QString &list)>;
    using MessageOpener = std::function<void(const QString &message, const QString &list)>;
    MainProgramConsoleHost(mdiMain &window, DeliveryOptionsWizard &wizard, ListOpener showListFromName,
                           MessageOpener openMessage);

    void saveSetting(const QString &key, const QString &value) override;
    clsListMgr &currentMailing() override;
    void ShowSendMailWindow() override;
    void showDeliveryOptionsForMailing(const QString &deliveryOptions, const QString &list) override;
    DeliveryOptionsWizard &deliveryOptionsWizard() override;
    void ShowListFromName(const QString &list) override;
    void OpenMessage(const QString &message, const QString &list) override;
    void editGroupDescription() override;

  private:
    mdiMain &m_window;
    DeliveryOptionsWizard &m_wizard;
    ListOpener m_showListFromName;
    MessageOpener m_openMessage;
};

// The mailings side of the main window: shows the console when the main
// window asks for it (its console tool, its list bar, its start), and sets
// the commands of the mailing groups and delivery-options windows and of a
// new set of delivery options. Called once by the program's composition root.
class MailingCommands
{
  public:
    MailingCommands(mdiMain &window, DeliveryOptionsWizard &wizard, MainProgramConsoleHost::ListOpener showListFromName,
                    MainProgramConsoleHost::MessageOpener openMessage);

    // The console, loading it (hidden) when it is not loaded.
    frmPVCentral &console();
    // Shows the console, loading it first when needed: in front with the
    // keyboard, or behind the window given, which keeps the keyboard.
    void showConsole(QMdiSubWindow *behind = nullptr);
    // Shows the console and runs one of its side-bar commands on its current
    // row, or beeps when the row offers none.
    void runConsoleCommand(frmPVCentral::MailingCommand command);
    // A loaded console shows the changed list at once; nothing when none is loaded.
    static void UpdateListInPVDisplay(const QString &strListName);
    // The wizard that the console and the delivery-options commands open.
    DeliveryOptionsWizard &deliveryOptionsWizard() { return m_host.deliveryOptionsWizard(); }

  private:
    mdiMain &m_window;
    MainProgramConsoleHost m_host;
    QPointer<frmPVCentral> m_console;
};

void registerMailingCommands(MailingCommands &mailings, mdiMain &window);

// The mailing groups' and delivery options' parts of the chooser's and the
// object commands' routines.
GroupObjects groupObjects();
DeliveryOptionsObjects deliveryOptionsObjects(DeliveryOptionsWizard &wizard);
