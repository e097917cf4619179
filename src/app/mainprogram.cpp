/*
 * Builds MainProgram's subsystems and joins them to one another through callbacks that capture
 * this. The constructor's initializers give each subsystem the routines it calls in others. The
 * body then installs the host and stored-object routines as process-wide services, registers the
 * commands on the main window and sets the typed-work keeper. The destructor clears the same four
 * process-wide hooks in the reverse order. keepTypedWork visits list windows, then the mailing
 * wizard, then every other document window.
 */
#include "app/mainprogram.h"

#include "common/programend.h"
#include "console/frmpvcentral.h"
#include "import/contactimportcommands.h"
#include "import/dbimportwizardcontroller.h"
#include "import/extractioncommands.h"
#include "listwin/frmlist.h"
#include "listwin/frmsqlquery.h"
#include "listwin/listactions.h"
#include "listwin/listcommands.h"
#include "mailbox/frmpopwizard.h"
#include "messages/messagecommands.h"
#include "platform/ui/forms.h"
#include "shell/documentwindow.h"
#include "shell/objectcommands.h"
#include "shell/toolstates.h"

#include <QPointer>

namespace {

// The list windows open now, found by their form name; lentToMailingWizard counts them before and
// after an import to tell whether one made a list.
QList<QWidget *> listWindows()
{
    return Forms::named(QString::fromLatin1(FormNames::List));
}

} // namespace

// Members are built in declaration order, which this list follows: m_host is made after
// m_mailingWizard, whose ReturnValueGoNextPage one of the host's callbacks reaches.
MainProgram::MainProgram()
    : m_imports(m_lists, m_listOperations,
                {.NewListInitiate = extractionWizard(), .LoadImportWizard = contactImportWizard()})
    , m_mailings(
          m_window, m_profileWizards, [this](const QString &list) { m_lists.ShowListFromName(list); },
          [this](const QString &message, const QString &list) { m_messages.OpenMessage(message, list); })
    , m_host(makeHost())
    , m_storedObjects{.messages = messageObjects(m_messages),
                      .lists = ListObjectRoutines(),
                      .deliveryOptions = deliveryOptionsObjects(m_profileWizards),
                      .groups = groupObjects()}
{
    // These make this object's host and routines the process-wide ones; the destructor sets each
    // back to null, so nothing reaches them once MainProgram is gone.
    setMainWindowServices(&m_host);
    setListEngineHost(&m_host);
    setStoredObjectServices(&m_storedObjects);
    // A message window returning a value to a wizard goes through the host's
    // ReturnValueGoNextPage.
    m_messages.returnToWizard = [this](const QString &name, const QString &description, int page) {
        m_host.ReturnValueGoNextPage(name, description, page);
    };
    // The list commands get the POP wizard loader, whose callbacks show a list, show its summary
    // and refresh the list windows.
    registerListCommands(m_window.commands(), m_lists, m_listOperations, popWizardLoader());
    registerImportCommands(m_window.commands(), m_imports);
    registerMessageCommands(m_window);
    wireMailings();
    wireMailingWizard();
    setTypedWorkKeeper([this](const QString &reason) { keepTypedWork(reason); });
}

void MainProgram::keepTypedWork(const QString &reason)
{
    // What needs no loop first, lists and the wizard's group: a message's
    // page is read through the event loop, which a display gone meanwhile
    // ends.
    QList<QPointer<DocumentWindow>> lists;
    // Every document window whose form name is not List, kept for after the wizard.
    QList<QPointer<DocumentWindow>> others;
    for (QWidget *window : m_window.documentWindows())
        if (auto *document = qobject_cast<DocumentWindow *>(window))
            (document->formName() == QLatin1String(FormNames::List) ? lists : others).append(document);
    // Each pointer is checked because a QPointer goes null when its window is deleted, as one may
    // be while an earlier window keeps its work.
    const auto keep = [&reason](const QList<QPointer<DocumentWindow>> &windows) {
        for (const QPointer<DocumentWindow> &window : windows)
            if (window)
                window->keepTypedWork(reason);
    };
    keep(lists);
    // The wizard is reached only when an instance exists; otherwise it is skipped.
    if (MailingWizardController *wizard = MailingWizardController::instance())
        wizard->keepTypedWork(reason);
    keep(others);
}

MainProgram::~MainProgram()
{
    // Cleared first, in the reverse of the constructor's order, so an end arriving now cannot call
    // keepTypedWork on a MainProgram being destroyed.
    setTypedWorkKeeper({});
    setStoredObjectServices(nullptr);
    setListEngineHost(nullptr);
    setMainWindowServices(nullptr);
}

// The host gets the SQL dialog, the import wizard loaded at the time of the call, and a way to
// return a value to the mailing wizard's page.
MainProgramHost MainProgram::makeHost()
{
    return MainProgramHost(
        m_window, lentListWindows(m_lists, m_listOperations), m_profileWizards,
        [](const QString &table, bool wiz, const QString &file, const QString &start, const QStringList &fields) {
            return ShowSQLDialog(table, wiz, file, start, fields);
        },
        []() -> ImportWizard * { return DBImportWizardController::loaded(); },
        [this](const QString &name, const QString &description, int page) {
            m_mailingWizard.ReturnValueGoNextPage(name, description, page);
        },
        MailingCommands::UpdateListInPVDisplay);
}

POPWizardLoader MainProgram::popWizardLoader()
{
    // The mode is passed to LoadPOPWizard unchanged, together with this program's list routines.
    return [this](int mode) {
        LoadPOPWizard(mode, {.showList = [this](QString &path) { m_lists.showList(path); },
                             .listSummary =
                                 [this](const QString &path, const QString &title, const QString &rowsAccount) {
                                     // RowsAccount is set on the shared summary before ListSummary
                                     // is called for the path and title.
                                     m_listOperations.summary().RowsAccount = rowsAccount;
                                     m_listOperations.ListSummary(path, title);
                                 },
                             .refreshListWindows =
                                 [] {
                                     // Only the frmList windows among them have their address
                                     // target refreshed; the cast skips any other widget.
                                     for (QWidget *window : listWindows())
                                         if (auto *list = qobject_cast<frmList *>(window))
                                             list->dtaAddresstarget().Refresh();
                                 }});
    };
}

void MainProgram::wireMailings()
{
    // A saved, renamed or deleted message shows in a loaded console at once.
    m_messages.messageChanged = [this](const QString &message) {
        // Only when a console form is loaded; with none, a changed message updates nothing.
        if (!Forms::named(QLatin1String(FormNames::Console)).isEmpty())
            m_mailings.console().controller().UpdateMessageInPVDisplay(message);
    };
    registerMailingCommands(m_mailings, m_window);
}

MailingWizardLent MainProgram::lentToMailingWizard()
{
    // how 2 makes an empty list and returns its answer; 0 imports a contact database; any other
    // value imports a mailbox.
    return {.createList =
                [this](int how) {
                    ActivateListTools(m_window.tools());
                    if (how == 2)
                        return m_lists.createEmptyList();
                    // The imports answer nothing: a new list window is their answer.
                    const qsizetype before = listWindows().size();
                    if (how == 0)
                        m_imports.ImportContactDatabase();
                    else
                        m_imports.ImportMailbox();
                    // Example: 3 list windows before and 4 after gives "imported"; a cancelled
                    // import leaves 3 and gives an empty string.
                    return listWindows().size() > before ? QStringLiteral("imported") : QString();
                },
            .viewList =
                [this](const QString &list) {
                    ActivateListTools(m_window.tools());
                    // The list tools are activated first, and OpenListIntoWindow's answer goes
                    // back to the wizard.
                    return OpenListIntoWindow(list);
                },
            .newMessage =
                [this] {
                    ActivateMessageTools(m_window.tools());
                    ObjectCommands::newMessage();
                },
            .openMessage =
                [this](const QString &message, const QString &list) {
                    ActivateMessageTools(m_window.tools());
                    m_messages.OpenMessage(message, list);
                },
            .newDeliveryOptions = [this] { m_profileWizards.newSet(); },
            .editDeliveryOptions = [this](const QString &name) { m_profileWizards.editSet(name, 0); },
            .showConsole = [this](bool) { m_mailings.showConsole(); }};
}

void MainProgram::wireMailingWizard()
{
    // After registering the wizard, a message window that shows or hides tells it through
    // messageWindowShown.
    registerMailingWizard(m_mailingWizard, m_window);
    m_messages.showWizard = [this](bool shown) { m_mailingWizard.messageWindowShown(shown); };
}
