#include "common/programinfo.h"
#include "console/frmpvcentral.h"
#include "console/frmpvprofilewiz.h"
#include "console/frmpvwalkwiz.h"
#include "console/mailingcommands.h"
#include "engine/enginehost.h"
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
#include "mailbox/frmpopwizard.h"
#include "mailings/engineprompts.h"
#include "mailings/mailevent.h"
#include "messages/greetingmanager.h"
#include "messages/messagedesk.h"
#include "messages/messagepreview.h"
#include "messages/spellcheck.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/dialogwindows.h"
#include "platform/ui/prompt.h"
#include "shell/documentwindow.h"
#include "shell/instancelock.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/objectcommands.h"
#include "shell/programstate.h"
#include "shell/startup.h"
#include "shell/toolstates.h"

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

QList<QWidget *> listWindows()
{
    return Forms::named(QString::fromLatin1(FormNames::List));
}

void wireMessages(MainProgramHost &host, MessageDesk &messages)
{
    messages.returnToWizard = [&host](const QString &name, const QString &description, int page) {
        host.ReturnValueGoNextPage(name, description, page);
    };
}

// The main window in its two roles, lent the windows of its neighbours.
MainProgramHost makeHost(mdiMain &window, ListWindowOpener &lists, ListOperations &listOperations,
                         ProfileWizardWindows &profileWizards, MailingWizardWindows &mailingWizard)
{
    return MainProgramHost(
        window,
        {.newListWindow = [&lists]() -> ListWindow * { return lists.newListWindow(); },
         .showList = [&lists](QString &path) { lists.showList(path); },
         .askBox = [&listOperations]() -> AskBox * { return &listOperations.summary(); }},
        profileWizards,
        [](const QString &table, bool wiz, const QString &file, const QString &start) {
            return ShowSQLDialog(table, wiz, file, start);
        },
        []() -> ImportWizard * { return DBImportWizardController::loaded(); },
        [&mailingWizard](const QString &name, const QString &description, int page) {
            mailingWizard.ReturnValueGoNextPage(name, description, page);
        },
        MailingCommands::UpdateListInPVDisplay);
}

void wireImports(mdiMain &window, ImportCommands &imports)
{
    registerImportCommands(window.commands(), imports);
    setListSaveChooser(saveInChooserWindow);
}

// The POP3 wizard as the list menus load it, presenting its lists in list windows.
POPWizardLoader popWizardLoader(ListWindowOpener &lists, ListOperations &listOperations)
{
    return [&lists, &listOperations](int mode) {
        LoadPOPWizard(
            mode, {.showList = [&lists](QString &path) { lists.showList(path); },
                   .listSummary = [&listOperations](const QString &path,
                                                    const QString &title) { listOperations.ListSummary(path, title); },
                   .refreshListWindows =
                       [] {
                           for (QWidget *window : listWindows())
                               if (auto *list = qobject_cast<frmList *>(window))
                                   list->dtaAddresstarget().Refresh();
                       }});
    };
}

void wireMailings(mdiMain &window, MailingCommands &mailings, MessageDesk &messages)
{
    // A saved, renamed or deleted message shows in a loaded console at once.
    messages.messageChanged = [&mailings](const QString &message) {
        if (!Forms::named(QLatin1String(FormNames::Console)).isEmpty())
            mailings.console().controller().UpdateMessageInPVDisplay(message);
    };
    registerMailingCommands(mailings, window);
}

struct MailingWizardParts
{
    mdiMain &window;
    ListWindowOpener &lists;
    ImportCommands &imports;
    MessageDesk &messages;
    MailingCommands &mailings;
    DeliveryOptionsWizard &deliveryOptionsWizard;
};

void wireMailingWizard(MailingWizardWindows &mailingWizard, const MailingWizardParts &parts)
{
    MailingWizardHost &hooks = mailingWizard.hooks();
    hooks.createList = [&window = parts.window, &lists = parts.lists, &imports = parts.imports](int how) {
        ActivateListTools(window.tools());
        if (how == 2)
            return lists.createEmptyList();
        // The imports answer nothing: a new list window is their answer.
        const qsizetype before = listWindows().size();
        if (how == 0)
            imports.ImportContactDatabase();
        else
            imports.ImportMailbox();
        return listWindows().size() > before ? QStringLiteral("imported") : QString();
    };
    hooks.viewList = [&window = parts.window](const QString &list) {
        ActivateListTools(window.tools());
        return OpenListIntoWindow(list);
    };
    hooks.newMessage = [&window = parts.window] {
        ActivateMessageTools(window.tools());
        ObjectCommands::newMessage();
    };
    hooks.openMessage = [&window = parts.window, &messages = parts.messages](const QString &message,
                                                                             const QString &list) {
        ActivateMessageTools(window.tools());
        messages.OpenMessage(message, list);
    };
    hooks.newDeliveryOptions = [&wizard = parts.deliveryOptionsWizard] { wizard.newSet(); };
    hooks.editDeliveryOptions = [&wizard = parts.deliveryOptionsWizard](const QString &name) {
        wizard.editSet(name, 0);
    };
    hooks.showConsole = [&mailings = parts.mailings](bool) { mailings.showConsole(); };
    registerMailingWizard(mailingWizard, parts.window);
    parts.messages.showWizard = [&mailingWizard](bool shown) { mailingWizard.messageWindowShown(shown); };
}

} // namespace

// The main program's composition root: the one place that makes the
// process-wide services (program title, engine profile, program state, the
// main window in its two roles) and the windows' subsystems, and joins them.
int main(int argc, char **argv)
{
    allowBrowserEngineAsRoot();
    QApplication app(argc, argv);
    useIconTheme(QStringLiteral("internet-mail"));
    setUpDialogWindows();
    // SIGTERM closes the main window as its close box does, once the loop runs.
    onTerminationRequest([] { QApplication::closeAllWindows(); });
    setProgramTitle(QString::fromLatin1(ProgramInfo::Title));
    setEngineHost(mainProgramEngineHost());
    bindEnginePrompts();
    ProgramState state;
    setProgramState(&state);
    InstanceLock lock;
    if (const std::optional<int> refused = PrepareProgram(state, lock, EnsureDefaultMailEventProfile))
        return *refused;
    mdiMain window;
    MessageDesk messages(window);
    ListWindowOpener lists(window);
    ListOperations listOperations(lists);
    ImportCommands imports(lists, listOperations,
                           {.NewListInitiate = extractionWizard(), .LoadImportWizard = contactImportWizard()});
    ProfileWizardWindows profileWizards(&window);
    MailingCommands mailings(
        window, profileWizards, [&lists](const QString &list) { lists.ShowListFromName(list); },
        [&messages](const QString &message, const QString &list) { messages.OpenMessage(message, list); });
    MailingWizardWindows mailingWizard(window);
    MainProgramHost host = makeHost(window, lists, listOperations, profileWizards, mailingWizard);
    setMainWindowServices(&host);
    setListEngineHost(&host);
    StoredObjectServices storedObjects{.messages = messageObjects(messages),
                                       .lists = ListObjectRoutines(),
                                       .deliveryOptions = deliveryOptionsObjects(profileWizards),
                                       .groups = groupObjects()};
    setStoredObjectServices(&storedObjects);
    wireMessages(host, messages);
    registerListCommands(window.commands(), lists, listOperations, popWizardLoader(lists, listOperations));
    wireImports(window, imports);
    wireMailings(window, mailings, messages);
    wireMailingWizard(mailingWizard, {window, lists, imports, messages, mailings, profileWizards});
    ShowMainWindowAndCheck(window, state,
                           {.synchronizeLists = gSyncronizeAddressLists, .verifyDefaultProfile = VerifyDefaultProfile});
    return app.exec();
}
