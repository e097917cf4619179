#pragma once

#include "console/frmpvprofilewiz.h"
#include "console/frmpvwalkwiz.h"
#include "console/mailingcommands.h"
#include "listwin/importcommands.h"
#include "listwin/listchoicemenus.h"
#include "listwin/listsavechooser.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"
#include "messages/messagedesk.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/storedobjects.h"

// The main program's windows and subsystems, built and joined once: the
// main window with its console, the list, message, import and mailings
// subsystems, the main window's host in its two roles and the routines of
// the stored objects. While it lives its host and routines are in charge.
// The program state must be installed first.
class MainProgram
{
  public:
    MainProgram();
    ~MainProgram();
    MainProgram(const MainProgram &) = delete;
    MainProgram &operator=(const MainProgram &) = delete;

    mdiMain &window() { return m_window; }

  private:
    // Keeps the typed work of every window for the session's end.
    void keepTypedWork(const QString &reason);
    MainProgramHost makeHost();
    POPWizardLoader popWizardLoader();
    void wireMailings();
    MailingWizardLent lentToMailingWizard();
    void wireMailingWizard();

    // The console is shown by the mailings subsystem, built after the window.
    mdiMain m_window{[this](QMdiSubWindow *behind) { m_mailings.showConsole(behind); }};
    MessageDesk m_messages{m_window};
    ListWindowOpener m_lists{m_window, saveInChooserWindow};
    ListOperations m_listOperations{m_lists};
    ImportCommands m_imports;
    ProfileWizardWindows m_profileWizards{&m_window};
    MailingCommands m_mailings;
    MailingWizardWindows m_mailingWizard{m_window, lentToMailingWizard()};
    MainProgramHost m_host;
    StoredObjectServices m_storedObjects;
};
