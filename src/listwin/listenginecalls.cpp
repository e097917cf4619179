/*
 * Connects the ListEngine list operations to the windows. Each wrapper runs an engine routine,
 * shows its messages as message boxes in order, and returns the engine's code or path. Imports
 * pass an ImportRun whose callbacks look the wizard up again at each call. Results are reported
 * through showImportOutcome to the summary box, the wizard and a companion window. While an
 * ImportUnderWay is alive it is held in a global, so CreateAddressList can hand it the running
 * import and stopForTheEnd can keep partial lists when the program ends.
 */
#include "listwin/listenginecalls.h"

#include "shell/listenginehost.h"

#include "common/errorlog.h"
#include "common/mainwindowservices.h"
#include "common/programend.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/uiservices.h"
#include "listdb/listoperations.h"
#include "listdb/partiallists.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QScopeGuard>
#include <QWidget>

namespace {

const QString kAddressList = QStringLiteral("AddressList");

// Panel 3 of the status bar carries the text of a running list operation.
void showStatus(const QString &text)
{
    setStatusText(3, text);
}

// The messages appear before the caller sees the result code.
QString told(const ListOpResult &result)
{
    TellListMessages(result.messages);
    return result.code;
}

// The import wizard's Interrupt button, which stops an import or a long criterion.
bool importInterrupted()
{
    const ImportWizard *wizard = listEngineHost().importWizard();
    // With no wizard, nothing counts as interrupted.
    return wizard && wizard->ImportInterrupt;
}

// The import wizard's counters and Interrupt button, looked up at each use:
// the wizard may go while the import runs.
ImportRun importRun(ListEngineHost *host)
{
    ImportRun run;
    // The field names and criterion are copied once at the start; with no wizard they stay empty.
    if (ImportWizard *wizard = host->importWizard()) {
        run.fields = {wizard->ImportEmailField, wizard->ImportFirstNameField, wizard->ImportLastNameField,
                      wizard->ImportTitleField};
        run.criterion = wizard->SQLtext;
    }
    run.status = showStatus;
    run.copyStarts = [host] {
        if (ImportWizard *wizard = host->importWizard())
            wizard->showQuickCounter();
    };
    run.rowsRead = [host](qint64 rows) {
        if (ImportWizard *wizard = host->importWizard())
            wizard->setCounter1(QString::number(rows));
    };
    run.rowCopied = [host](qint64 rows) {
        if (ImportWizard *wizard = host->importWizard())
            wizard->setQuickImport(QString::number(rows));
    };
    run.cancelled = importInterrupted;
    return run;
}

// Only one import is tracked at a time: a new ImportUnderWay replaces the pointer, and destroying
// either one clears it.
ImportUnderWay *g_importUnderWay = nullptr;

// The rows without an address in a list window of their own, named in the
// summary box: as invalid addresses, and cells of two where it holds some.
void showCompanion(ListEngineHost &host, QString companion, bool twoAddresses)
{
    try {
        host.showList(companion);
        if (companion.isEmpty())
            return;
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("In SaveNullEntries, Error: %1 ").arg(e.number()) + e.description());
    }
    // This step runs even when showing the list failed, and then renames whatever form is active.
    try {
        if (QWidget *active = host.activeForm()) {
            // The suffix is added only once, even when the same window is named again.
            if (!active->windowTitle().contains(QLatin1String("(No Addresses)")))
                active->setWindowTitle(active->windowTitle() + QStringLiteral(" (No Addresses)"));
            if (AskBox *box = host.askBox()) {
                // Because the label says "invalid", ListActionSummary::frames shows this title
                // bare in the second frame.
                box->SecondaryList = active->windowTitle();
                box->lblList2Caption = twoAddresses ? QStringLiteral("Number of invalid addresses or two in one cell:")
                                                    : QStringLiteral("Number of invalid addresses:");
            }
        }
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("In SaveNullEntries, Error: %1 ").arg(e.number()) + e.description());
    }
}

// What an import leaves for the windows: the wizard is done once the rows
// without an address are set apart; those rows open in their own window;
// the summary box tells what became of every row read.
void showImportOutcome(ListEngineHost &host, const ImportOutcome &outcome)
{
    // The row account goes to the box first, whatever else the outcome holds.
    if (AskBox *box = host.askBox())
        box->RowsAccount = outcome.rows.text();
    // The wizard hides only when the placeholder rows were set apart and it is on screen.
    if (ImportWizard *wizard = host.importWizard(); outcome.placeholdersSetApart && wizard && wizard->isShown())
        wizard->hide();
    // Messages come in a fixed order: the companion's, then its window, then the import's own.
    TellListMessages(outcome.companionMessages);
    if (!outcome.companion.isEmpty())
        showCompanion(host, outcome.companion, !outcome.rows.twoAddresses.isEmpty());
    TellListMessages(outcome.messages);
}

} // namespace

void TellListMessages(const ListMessages &messages)
{
    for (const ListMessage &message : messages)
        MsgBox(message.text, message.style, message.title);
}

QString gMergeLists(const QString &append1, const QString &append2, MergeAccount *rows)
{
    const ListEngine::MergeOutcome outcome = ListEngine::mergeLists(append1, append2, showStatus);
    // A null rows pointer skips the row account.
    if (rows)
        *rows = outcome.rows;
    return told(outcome);
}

QString gCleanList(const QString &toClean, const QString &cleanSource)
{
    // With fewer than two list windows the engine is not called, and "<Cancel" comes back.
    if (CountFormInstances(QLatin1String(FormNames::List)) < 2) {
        MsgBox(QStringLiteral("You must have two lists open to perform this action."));
        return QStringLiteral("<Cancel");
    }
    return told(ListEngine::cleanList(toClean, cleanSource, showStatus));
}

QString gFilterList(const QString &listPath, const QString &Filter)
{
    // The engine calls this back when it needs a criterion, which opens the SQL dialog on the
    // list.
    return told(ListEngine::filterList(
        listPath, Filter,
        [&listPath] { return listEngineHost().ShowSQLDialog(kAddressList, false, listPath, QString()); },
        importInterrupted));
}

QString gFindDuplicates(const QString &db1, const QString &db2)
{
    return told(ListEngine::findDuplicates(db1, db2));
}

void gExportList(const QString &srcName, const QString &trgName)
{
    TellListMessages(ListEngine::exportList(srcName, trgName));
}

std::unique_ptr<SourceDatabase> SetupAddressData(int sourceType, QString &Filename, QString folder)
{
    ListMessages messages;
    std::unique_ptr<SourceDatabase> source = ListEngine::openSource(sourceType, Filename, folder, messages);
    TellListMessages(messages);
    return source;
}

QString SourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB)
{
    ListMessages messages;
    const QString text = ListEngine::sourceText(tableName, FieldName, DB, messages);
    TellListMessages(messages);
    return text;
}

ImportOutcome CreateAddressList(const QString &tableName, QString FieldNames, std::unique_ptr<SourceDatabase> &srcdb)
{
    ListEngineHost &host = listEngineHost();
    ImportRun run = importRun(&host);
    ImportUnderWay *underWay = ImportUnderWay::current();
    if (underWay) {
        // The tracker gets the run so stopForTheEnd can call endAtOnce, and built records the
        // target and companion lists.
        underWay->copying(&run);
        run.built = [underWay](const ImportOutcome &built) { underWay->built(built); };
    }
    // The guard clears the tracker's pointer on every exit, including a throw, because run dies
    // when this function returns.
    const auto copied = qScopeGuard([underWay] {
        if (underWay)
            underWay->copying(nullptr);
    });
    ImportOutcome outcome = ListEngine::importTable(tableName, FieldNames, srcdb, run);
    ImportWizard *wizard = host.importWizard();
    // The wizard's criterion is replaced only when the import left one.
    if (wizard && !run.criterion.isEmpty())
        wizard->SQLtext = run.criterion; // now in the new list's names
    showImportOutcome(host, outcome);
    return outcome;
}

ImportUnderWay::ImportUnderWay()
{
    g_importUnderWay = this;
}

ImportUnderWay::~ImportUnderWay()
{
    g_importUnderWay = nullptr;
}

ImportUnderWay *ImportUnderWay::current()
{
    return g_importUnderWay;
}

void ImportUnderWay::built(const ImportOutcome &outcome)
{
    m_lists = {outcome.target, outcome.companion};
    m_stoppedAt = outcome.stoppedAt;
}

void ImportUnderWay::stopForTheEnd(const QString &reason)
{
    ListEngineHost &host = listEngineHost();
    // The interrupt flag is set even when the display is not lost; the lists are kept only when it
    // is.
    if (ImportWizard *wizard = host.importWizard())
        wizard->ImportInterrupt = true;
    if (!displayLost())
        return;
    try {
        if (m_run && m_run->endAtOnce)
            built(m_run->endAtOnce());
        for (const QString &list : std::as_const(m_lists)) {
            // Empty entries and those starting with '<', such as the "<Cancel" code, are not lists
            // and are skipped.
            if (list.isEmpty() || list.startsWith(QLatin1Char('<')))
                continue;
            // A list already marked with its progress keeps that mark.
            if (PartialLists::howFar(list).isEmpty())
                PartialLists::markStopped({list}, PartialLists::stopCause(), m_stoppedAt);
            host.keepList(list, reason);
        }
    } catch (const VbError &e) {
        // During shutdown a failure is written to the error log, not shown.
        LogError(QStringLiteral("CreateAddressList in mdlListFunctions"), e);
    }
}

bool SaveNullEntries(Database &impDB, const ImportRowsAccount &rows)
{
    ListEngineHost &host = listEngineHost();
    ImportWizard *wizard = host.importWizard();
    ImportOutcome outcome;
    outcome.rows = rows;
    try {
        ListEngine::SaveNullEntries(impDB, wizard ? wizard->SQLtext : QString(), outcome, importInterrupted);
        // The listed count is taken after the rows without an address are set apart.
        outcome.rows.listed = impDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"AddressList\"")).toLongLong();
    } catch (const VbError &) {
        // The rows are emptied so the box shows no false account; the messages are still shown
        // before the error goes on up.
        outcome.rows = {};                // the list is not what the rows came to
        showImportOutcome(host, outcome); // what was told before the failure
        throw;
    }
    showImportOutcome(host, outcome);
    // Success always returns false.
    return false;
}

QString gGoldmineImport(const QString &fName)
{
    ListEngineHost &host = listEngineHost();
    ImportWizard *wizard = host.importWizard();
    ImportOutcome outcome;
    const QString path =
        ListEngine::goldmineImport(fName, wizard ? wizard->SQLtext : QString(), outcome, importInterrupted);
    showImportOutcome(host, outcome);
    return path;
}

void VerifyDefaultProfile()
{
    if (DeliveryOptionsStore().exists(QString::fromLatin1(DefaultProfileName)))
        return;
    MsgBox(QStringLiteral("A default Delivery Options set was not found.  \nThe Delivery Options Wizard will now be "
                          "called so you can supply the default values needed"));
    // With no profile wizard, the user gets only the message above.
    if (ProfileWizard *wizard = listEngineHost().profileWizard()) {
        wizard->gbDefProfile = true;
        wizard->NewProfile();
        wizard->showModal();
    }
}
