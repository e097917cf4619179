/*
 * Runs the two import commands and registers them in the command dispatcher. Each command starts
 * its wizard through ImportWizards, opens the resulting list file with the ListWindowOpener and
 * asks ListOperations for the List Action Summary. Each step is wrapped in reportCommandFailure
 * under the command's name, so the steps of a command are reported one by one.
 */
#include "listwin/importcommands.h"

#include "listwin/frmlist.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "listwin/listenginecalls.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "shell/listenginehost.h"
#include "shell/mdimain.h"
#include "shell/toolset.h"

#include <QFile>

ImportCommands::ImportCommands(ListWindowOpener &opener, ListOperations &operations, ImportWizards wizards)
    : m_opener(opener)
    , m_operations(operations)
    , m_wizards(std::move(wizards))
{}

void ImportCommands::ImportMailbox()
{
    ExtractedList extracted;
    reportCommandFailure([&] { extracted = m_wizards.NewListInitiate(); }, QStringLiteral("ImportMailbox"));
    QString path = extracted.path;
    // An empty path means the wizard was cancelled. A path holding '<' is a marker, not a file. A
    // file that does not exist cannot be opened. In each of these cases nothing is saved or shown.
    if (path.isEmpty() || path.contains(QLatin1Char('<')) || !QFile::exists(path))
        return;
    // The invalid addresses go to a companion list of their own first.
    reportCommandFailure(
        [&] {
            Database list = Database::open(path);
            SaveNullEntries(list, extracted.found);
        },
        QStringLiteral("ImportMailbox"));
    const QString presented = path;
    reportCommandFailure(
        [&] {
            m_opener.showList(path);
            m_operations.ListSummary(presented, QStringLiteral("Mailbox Import Summary"));
        },
        QStringLiteral("ImportMailbox"));
}

void ImportCommands::ImportContactDatabase()
{
    mdiMain &frame = m_opener.frame();
    const ImportUnderWay underWay;
    reportCommandFailure(
        [&] {
            QString path = m_wizards.LoadImportWizard();
            frame.activateWindow();
            if (path.isEmpty() || path.contains(QLatin1String("<Cancel"))) {
                // No summary tells of this import: what a failed step put in
                // the box is not left for another action's summary.
                m_operations.summary().clear();
                return;
            }
            // "<No Records" is turned into an empty path: no window opens, and the empty-result
            // message below reports the rows read instead of a summary.
            if (path == QLatin1String("<No Records"))
                path.clear();
            else
                m_opener.showList(path);
            if (!path.isEmpty()) {
                // The summary is shown only when the active form is a list window after showList.
                if (qobject_cast<frmList *>(frame.activeForm())) {
                    m_operations.ListSummary(path, QStringLiteral("Contact Database Import Summary"));
                    // The summary has been seen; an empty new list is not kept open.
                    if (auto *active = qobject_cast<frmList *>(frame.activeForm());
                        active && active->controller().model().recordCount() < 1) {
                        active->controller().mbDataChanged = false; // nothing to offer for saving
                        unloadWindow(active);
                    }
                }
            } else {
                // No summary is shown: what became of the rows read is told here.
                ListActionSummary &summary = m_operations.summary();
                const QString account = summary.RowsAccount;
                summary.clear();
                MsgBox(QStringLiteral("There were no records satisfying your selection parameters") +
                       (account.isEmpty() ? QString() : QStringLiteral("\n\n") + account));
            }
        },
        QStringLiteral("ImportContactDatabase"));
    // The Save tool is turned on after every run, including a cancelled one, and a failure here is
    // not reported.
    ignoreCommandFailure([&] { frame.tools().setEnabled(QStringLiteral("id_FileSave"), true); });
}

void registerImportCommands(CommandDispatcher &commands, ImportCommands &imports)
{
    // The commands keep a pointer to imports, so imports must outlive the dispatcher's use of
    // these slots.
    ImportCommands *i = &imports;
    commands.setCommand(QStringLiteral("id_ToolsImportMailbox"), [i] { i->ImportMailbox(); });
    commands.setCommand(QStringLiteral("id_ToolsImportContactDatabase"), [i] { i->ImportContactDatabase(); });
}
