#include "import/contactimportcommands.h"
#include "import/dbimportwizardcontroller.h"
#include "import/extractioncommands.h"
#include "listwin/frmlist.h"
#include "listwin/frmsqlquery.h"
#include "listwin/importcommands.h"
#include "listwin/listactions.h"
#include "listwin/listchoicemenus.h"
#include "listwin/listcommands.h"
#include "listwin/listenginecalls.h"
#include "listwin/listoperations.h"
#include "listwin/listsavechooser.h"
#include "listwin/listwindowopener.h"
#include "listwin/resynclists.h"
#include "shell/documentwindow.h"
#include "shell/instancelock.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/startup.h"

#include "mailbox/frmpopwizard.h"
#include "messages/greetingmanager.h"
#include "messages/messagedesk.h"
#include "messages/messagepreview.h"
#include "messages/spellcheck.h"

#include "common/programinfo.h"
#include "mailings/console/frmpvcentral.h"
#include "mailings/console/frmpvprofilewiz.h"
#include "mailings/deliveryoptionscommands.h"
#include "mailings/console/mailingcommands.h"
#include "mailings/console/frmpvwalkwiz.h"
#include "shell/objectcommands.h"
#include "shell/toolstates.h"
#include "engine/enginehost.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/prompt.h"

#include <QApplication>

#include <unistd.h>

namespace {

// The editor's browser engine will not start its sandbox as root; without
// this a message window would end the program when started as root.
void allowBrowserEngineAsRoot()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

// The main program's composition root: the one place that makes the
// process-wide services (program title, engine profile, program state, the
// main window in its two roles) and installs them.
int main(int argc, char **argv)
{
    allowBrowserEngineAsRoot();
    QApplication app(argc, argv);
    useIconTheme();
    // SIGTERM closes the main window as its close box does, once the loop runs.
    onTerminationRequest([] { QApplication::closeAllWindows(); });
    setProgramTitle(QString::fromLatin1(ProgramInfo::Title));
    setEngineHost(mainProgramHost());
    ProgramState state;
    setProgramState(&state);
    InstanceLock lock;
    if (const std::optional<int> refused = PrepareProgram(state, lock))
        return *refused;
    state.storedObjects.lists = ListObjectRoutines();
    mdiMain window;
    MainProgramHost host(window);
    setMainWindowServices(&host);
    setListEngineHost(&host);
    MessageDesk messages(window);
    registerMessageRoutines(state.storedObjects, messages);
    installGreetingManager();
    installMessagePreview();
    installSpellCheck();
    messages.returnToWizard = [&host](const QString &name, const QString &description, int page) {
        host.ReturnValueGoNextPage(name, description, page);
    };
    ListWindowOpener lists(window);
    ListOperations listOperations(lists);
    host.setListWindows({.newListWindow = [&lists]() -> ListWindow * { return lists.newListWindow(); },
                         .showList = [&lists](QString &path) { lists.showList(path); },
                         .askBox = [&listOperations]() -> AskBox * { return &listOperations.summary(); }});
    registerListCommands(window.commands(), lists, listOperations);
    ImportCommands imports(lists, listOperations);
    registerImportCommands(window.commands(), imports);
    installExtractionWizard(imports.wizards());
    host.setImportWizard([]() -> ImportWizard * { return DBImportWizardController::loaded(); });
    installImportWizard(imports.wizards());
    setListSaveChooser(saveInChooserWindow);
    setPOPWizardLoader([&lists, &listOperations](int mode) {
        LoadPOPWizard(
            mode, {.showList = [&lists](QString &path) { lists.showList(path); },
                   .listSummary = [&listOperations](const QString &path,
                                                    const QString &title) { listOperations.ListSummary(path, title); },
                   .refreshListWindows =
                       [] {
                           for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List)))
                               if (auto *list = qobject_cast<frmList *>(window))
                                   list->dtaAddresstarget().Refresh();
                       }});
    });
    MailingCommands mailings(window);
    mailings.host().showListFromName = [&lists](const QString &list) { lists.ShowListFromName(list); };
    mailings.host().openMessage = [&messages](const QString &message, const QString &list) {
        messages.OpenMessage(message, list);
    };
    // A saved, renamed or deleted message shows in a loaded console at once.
    messages.messageChanged = [&mailings](const QString &message) {
        if (!Forms::named(QLatin1String(FormNames::Console)).isEmpty())
            mailings.console().controller().UpdateMessageInPVDisplay(message);
    };
    registerMailingCommands(mailings, window);
    ProfileWizardWindows profileWizards(&window);
    setDeliveryOptionsWizard(&profileWizards);
    host.setProfileWizard(&profileWizards);
    host.setCriteriaBuilder([](const QString &table, bool wiz, const QString &file, const QString &start) {
        return ShowSQLDialog(table, wiz, file, start);
    });
    MailingWizardWindows mailingWizard(window);
    MailingWizardHost &wizardHooks = mailingWizard.hooks();
    wizardHooks.createList = [&window, &lists, &imports](int how) {
        ActivateListTools(window.tools());
        if (how == 2)
            return lists.createEmptyList();
        // The imports answer nothing: a new list window is their answer.
        const qsizetype before = Forms::named(QString::fromLatin1(FormNames::List)).size();
        if (how == 0)
            imports.ImportContactDatabase();
        else
            imports.ImportMailbox();
        return Forms::named(QString::fromLatin1(FormNames::List)).size() > before ? QStringLiteral("imported")
                                                                                  : QString();
    };
    wizardHooks.viewList = [&window](const QString &list) {
        ActivateListTools(window.tools());
        return OpenListIntoWindow(list);
    };
    wizardHooks.newMessage = [&window] {
        ActivateMessageTools(window.tools());
        ObjectCommands::newMessage();
    };
    wizardHooks.openMessage = [&window, &messages](const QString &message, const QString &list) {
        ActivateMessageTools(window.tools());
        messages.OpenMessage(message, list);
    };
    wizardHooks.newDeliveryOptions = NewDeliveryOptions;
    wizardHooks.editDeliveryOptions = [](const QString &name) { EditDeliveryOptions(name, 0); };
    wizardHooks.showConsole = [&mailings](bool) { mailings.showConsole(); };
    registerMailingWizard(mailingWizard, window);
    host.setMailingWizard([&mailingWizard](const QString &name, const QString &description, int page) {
        mailingWizard.ReturnValueGoNextPage(name, description, page);
    });
    messages.showWizard = [&mailingWizard](bool shown) { mailingWizard.messageWindowShown(shown); };
    ShowMainWindowAndCheck(window, state,
                           {.synchronizeLists = gSyncronizeAddressLists, .verifyDefaultProfile = VerifyDefaultProfile});
    return app.exec();
}
