/*
 * Drives the POP3 wizard as a page machine whose state lives in plain fields that a view mirrors;
 * the view is told of each change through notify. Next and Back step page by page, asking
 * SetPOPActionFlags whether a page applies in the current mode, and use ValidatePOPWizardPage,
 * keepPOPWizardPage and EnterPOPWizardPage to check, keep and reload a page's controls. Start logs
 * in with the values kept from page 1, processes the mailbox into a new list file and records
 * which messages to delete. Finish then confirms, applies the found addresses to the chosen lists
 * or shows the new list, and only after that deletes the processed mail with the run's login. At
 * most one ProcessEMail exists at a time, held in m_process.
 */
#include "mailbox/popwizard.h"

#include "common/databasequeries.h"
#include "common/errorlog.h"
#include "common/generalprocedures.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "listdb/addresscopy.h"
#include "listdb/listrules.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QFile>

namespace {

const QString Lf = QStringLiteral("\n");
const QString CrLf = QStringLiteral("\r\n");

// Only modes 1 to 3 have a title; the empty title for any other number is how create rejects it.
QString modeTitle(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Returned Mail Manager");
    case 2:
        return QStringLiteral("Subscription Manager");
    case 3:
        return QStringLiteral("POP Mail Importer");
    default:
        return {};
    }
}

// The last status line of a run: a run cut short never ends on words of
// success, though what it found may still be applied.
QString runEndLine(ProcessEMail::WalkEnd end, bool foundAny)
{
    // Only a run that finished is judged by what it found; every other ending names how it ended.
    switch (end) {
    case ProcessEMail::WalkEnd::Stopped:
        return QStringLiteral("Message Processing Has Been Stopped");
    case ProcessEMail::WalkEnd::TimedOut:
        return QStringLiteral("Message Processing Has Timed Out");
    case ProcessEMail::WalkEnd::ConnectionLost:
        return QStringLiteral("Message Processing Has Lost Its Connection");
    case ProcessEMail::WalkEnd::Finished:
        break;
    }
    return foundAny ? QStringLiteral("Message Processing Has Completed")
                    : QStringLiteral("Message Processing Found Nothing");
}

QString byMode(int mode, const char *one, const char *two, const char *three)
{
    // Mode 1 takes the first text, mode 2 the second, and any other mode the third.
    return QString::fromLatin1(mode == 1 ? one : mode == 2 ? two : three);
}

} // namespace

std::unique_ptr<POPWizard> POPWizard::create(int iWizType, Host host)
{
    // The mode is checked before construction, so every POPWizard has a mode from 1 to 3, which
    // the help table in SetPOPWizardCaptions relies on.
    if (modeTitle(iWizType).isEmpty()) {
        MsgBox(QStringLiteral("Unknown POP Wizard Format"), vbCritical + vbOKOnly);
        return nullptr;
    }
    return std::unique_ptr<POPWizard>(new POPWizard(iWizType, std::move(host)));
}

POPWizard::POPWizard(int mode, Host host)
    : miWizardMode(mode)
    , mstrTitle(modeTitle(mode))
    , phrases(dataFolder(AppNames::SearchFiles))
    , m_host(std::move(host))
{
    phrases.ResetPhraseTree();
    account.FillAccountList();
    FillApplicableLists();
    // Reset after the account list is filled so the first page starts with nothing to save and Add
    // disabled.
    account.mbAccountChanged = account.mbPasswordChanged = false;
    account.addEnabled = false;
    account.addCaption = QStringLiteral("Add this Account");
    // Import (mode 3) starts by creating a list rather than updating one. Returned mail (mode 1)
    // starts with the built-in rules (filter 0); the other modes start with subject phrases
    // (filter 1).
    mbUpdateLists = mode != 3;
    mbCreateList = true;
    miFilterMethod = mode == 1 ? 0 : 1;
    mbDeleteFromServer = false;
    miListAction = 0;
    ShowPOPWizardPage();
}

void POPWizard::notify()
{
    if (changed)
        changed();
}

bool POPWizard::SetPOPActionFlags(int page)
{
    // Says whether a page takes part in the current mode, and fixes the values of pages it skips.
    // Page 2 is skipped for returned mail, with the filter forced to the built-in rules. Page 3
    // shows only when filtering by phrases. Page 4 is skipped for modes 1 and 3: returned mail
    // always updates lists, and import only creates one. Page 5 shows only when updating lists.
    switch (page) {
    case 2:
        if (miWizardMode == 1) {
            miFilterMethod = 0;
            return false;
        }
        return true;
    case 3:
        return miFilterMethod == 1;
    case 4:
        if (miWizardMode == 1 || miWizardMode == 3) {
            mbUpdateLists = miWizardMode == 1;
            mbCreateList = true;
            return false;
        }
        return true;
    case 5:
        return mbUpdateLists;
    default:
        return true;
    }
}

bool POPWizard::ValidatePOPWizardPage(int page, bool movingForward)
{
    switch (page) {
    case 1: {
        mstrAccountName = account.selectedText();
        // The page's values are copied into the wizard only after both required boxes pass, so a
        // refused page leaves the previous login in place.
        const QString help = Lf + Lf +
                             QStringLiteral("If you do not know your user name see your System Administrator") + Lf +
                             Lf + QStringLiteral("or talk to your Internet Service Provider.");
        if (account.userName.isEmpty()) {
            MsgBox(QStringLiteral("You need to give a user name for your POP account.") + help, vbInformation);
            return false;
        }
        if (account.host.isEmpty()) {
            MsgBox(QStringLiteral("You need to give a POP host name for your POP account.") + help, vbInformation);
            return false;
        }
        mstrUserName = account.userName;
        mstrPassword = account.password;
        mstrHostName = account.host;
        // The delete-from-server choice is read from page 1's box only here, when the page is left
        // forward.
        mbDeleteFromServer = chkDeleteMailFromServer;
        // Saved as the page's own Update button saves: the boxes keep what
        // was typed, a password not to be remembered with them, so a Back
        // finds the page as it was left and the next login still has it.
        if (mstrAccountName != POPAccountPage::NewAccount && (account.mbAccountChanged || account.mbPasswordChanged) &&
            MsgBox(QStringLiteral("Do you want to save the changes to : '") + mstrAccountName + QStringLiteral("'"),
                   vbYesNo + vbQuestion, QStringLiteral("Save Changes")) == vbYes)
            account.updateSelectedAccount();
        return true;
    }
    case 3:
        // Going back never requires a phrase, but the tree is saved either way, which is all Back
        // uses this case for.
        if (!phrases.HasSelectedPhrase() && movingForward) {
            MsgBox(QStringLiteral("You need to select at least one search phrase for you search."));
            return false;
        }
        phrases.SaveSubjectLineTree();
        if (movingForward) {
            mstrSearchPhrases = phrases.selectedPhrases();
            // An empty selection becomes one empty phrase. Start treats that as no phrase list,
            // because it passes the phrases only when the first one is not empty.
            if (mstrSearchPhrases.isEmpty())
                mstrSearchPhrases = QStringList{QString()};
        }
        return true;
    case 5: {
        bool any = false;
        for (const auto &item : lstApplicableLists)
            any = any || item.second;
        if (!any) {
            // Mode 3 is refused without a message.
            if (miWizardMode != 3)
                MsgBox(miWizardMode == 1
                           ? QStringLiteral(
                                 "You need to select a list or lists to remove the undeliverable addresses from.")
                           : QStringLiteral(
                                 "You need to select a list or lists to add or remove the collected addresses from."),
                       vbInformation);
            return false;
        }
        // The list choices are kept only once at least one list is chosen.
        keepPOPWizardPage(5);
        return true;
    }
    default:
        keepPOPWizardPage(page);
        return true;
    }
}

void POPWizard::keepPOPWizardPage(int page)
{
    // Copies a page's controls into the wizard's values; it is the reverse of EnterPOPWizardPage.
    switch (page) {
    case 2:
        miFilterMethod = optFilterMethod;
        break;
    case 4:
        mbUpdateLists = optMethod == 0;
        // Creating a list (option 1) always keeps the new list; updating keeps it only when Save
        // is checked.
        mbCreateList = optMethod == 1 || chkSaveCreatedList;
        break;
    case 5:
        mstrApplicableLists.clear();
        for (const auto &item : lstApplicableLists)
            mstrApplicableLists.append({item.first, item.second ? QStringLiteral("True") : QStringLiteral("False")});
        // Returned mail always removes; mode 2 adds on option 0 and removes otherwise; mode 3
        // keeps the action as it was.
        if (miWizardMode == 1)
            miListAction = 1;
        else if (miWizardMode == 2)
            miListAction = optAction == 0 ? 0 : 1;
        break;
    default:
        break;
    }
}

void POPWizard::EnterPOPWizardPage(int page)
{
    // The account page is only ever come back to, and keeps what was typed
    // on it: reloading the account would empty a new account's boxes and
    // a password typed for this run.
    switch (page) {
    case 2:
        // The built-in rules option is offered only for returned mail.
        filterOption0Visible = miWizardMode == 1;
        optFilterMethod = miFilterMethod;
        break;
    case 3:
        phrases.LoadSubjectCategories();
        break;
    case 4:
        optMethod = mbUpdateLists ? 0 : 1;
        chkSaveCreatedList = mbCreateList;
        break;
    case 5:
        // Rebuilt from the kept rows, skipping the empty-name placeholder, so no lists gives an
        // empty box.
        lstApplicableLists.clear();
        for (const QStringList &row : std::as_const(mstrApplicableLists))
            if (!row.value(0).isEmpty())
                lstApplicableLists.append({row.value(0), row.value(1) == QLatin1String("True")});
        if (miWizardMode == 1)
            miListAction = 1;
        actionOptionsVisible = miWizardMode == 2;
        optAction = miListAction == 1 ? 1 : 0;
        break;
    case 6:
        // Stop stays off on the last page until Start turns it on for a run.
        buttons.stop = false;
        break;
    default:
        break;
    }
}

void POPWizard::ShowPOPWizardPage()
{
    SetPOPWizardCaptions(miCurrentPage);
    UpdatePOPWizardButtons();
    notify();
}

void POPWizard::SetPOPWizardCaptions(int page)
{
    const int m = miWizardMode;
    // One help topic per page (rows) and mode (columns). Page must be 1 to 6 and mode 1 to 3 for
    // the lookup to stay in the table.
    static const int Topics[6][3] = {{72, 78, 57}, {0, 79, 58}, {0, 80, 59}, {0, 81, 0}, {73, 82, 0}, {74, 83, 60}};
    helpContext = Topics[page - 1][m - 1];
    switch (page) {
    case 1:
        lblCaption = QStringLiteral("POP Email Account -- Login Information");
        break;
    case 2:
        lblCaption = QStringLiteral("How Do You Want to Retrieve Your e-Mail?");
        break;
    case 3:
        lblCaption = QStringLiteral("Select Phrases to Search for on the Subject Line");
        break;
    case 4:
        lblCaption = QStringLiteral("What Do You Want to Do with the Addresses?");
        break;
    case 5:
        // Mode 3 leaves the caption as it was on page 5.
        if (m != 3)
            lblCaption = byMode(m, "Remove Undeliverable Mail from these Lists", "Update the Following Lists by", "");
        break;
    case 6:
        lblCaption =
            byMode(m, "Process Your Undeliverable Mail", "Process Your Response Mail", "Process Your POP Mail");
        // Before any run, the status holds only a placeholder line and a prompt to press Start.
        if (!mbProcessingDone) {
            lstStatus.clear();
            AddStatusLine(QStringLiteral("Mail Processing Has Not Started"));
            lblStatus2 = QStringLiteral("Press Start To Continue.");
        }
        break;
    default:
        break;
    }
}

void POPWizard::UpdatePOPWizardButtons()
{
    buttons.back = miCurrentPage >= 2;
    buttons.next = miCurrentPage < miPageCount;
    // Finish is offered only once a run has ended, either this visit or one kept by Back.
    buttons.finish = mbProcessingDone;
}

void POPWizard::AddStatusLine(const QString &text)
{
    // The list is cleared once it holds more than 5000 lines. For example, with 5001 lines held,
    // the next line lands in an empty list.
    if (lstStatus.size() > 5000)
        lstStatus.clear();
    lstStatus << text;
    notify();
}

void POPWizard::Next()
{
    if (!ValidatePOPWizardPage(miCurrentPage, true))
        return notify();
    // The loop skips pages that SetPOPActionFlags refuses but stops at the last page, which shows
    // whatever the answer. Example in mode 1 from page 1: page 2 is refused and the filter set to
    // 0, page 3 is refused because the filter is 0, page 4 is refused with lists to update, and
    // page 5 is shown.
    int page = miCurrentPage;
    do
        ++page;
    while (page < miPageCount && !SetPOPActionFlags(page));
    miCurrentPage = page;
    EnterPOPWizardPage(page);
    ShowPOPWizardPage();
}

void POPWizard::Back()
{
    // With movingForward false the phrase check is skipped, so this only saves the subject-line
    // tree before leaving.
    if (miCurrentPage == 3 && !ValidatePOPWizardPage(3, false))
        return notify();
    keepPOPWizardPage(miCurrentPage);
    // Leaving the last page after a run marks processing done, so coming back shows Finish and
    // keeps the run's status lines.
    if (miCurrentPage == miPageCount && buttons.finish)
        mbProcessingDone = true;
    int page = miCurrentPage;
    do
        --page;
    while (page > 1 && !SetPOPActionFlags(page));
    miCurrentPage = page;
    EnterPOPWizardPage(page);
    ShowPOPWizardPage();
}

void POPWizard::Exit()
{
    exited = true;
    // Closes only when the user confirms the exit.
    closed = queryClose();
    notify();
}

bool POPWizard::queryClose()
{
    // Only an Exit asks; any other close passes without the question.
    if (!exited)
        return true;
    const QString question =
        miWizardMode == 1
            ? QStringLiteral("Are you sure you wish to exit?")
            : QStringLiteral("Are you sure you wish to exit?  Any changes you made in the wizard will be lost") + Lf +
                  QStringLiteral("Use the finish button to save modifications.");
    if (MsgBox(question, vbYesNo + vbQuestion, mstrTitle) == vbYes)
        return true;
    // Answering No clears exited, so a later close not started by Exit passes without asking.
    exited = false;
    return false;
}

bool POPWizard::Finish()
{
    // Clearing exited keeps the close after Finish from asking the exit question.
    exited = false;
    if (!ValidatePOPWizardPage(miCurrentPage, true))
        return false;
    const bool applied = ApplyPOPActions();
    // closed is set even when nothing was applied, so a Finish with no new list, or with Stop
    // pressed in the confirmation, still closes.
    closed = true;
    notify();
    return applied;
}

void POPWizard::FillApplicableLists()
{
    try {
        const QStringList names = ListRegistryStore().listNames();
        mstrApplicableLists.clear();
        // Every list starts unchosen; page 5 turns the chosen ones to True.
        for (const QString &name : names)
            mstrApplicableLists.append({name, QStringLiteral("False")});
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("An error has occured while retrieving information from Plenvox's main Database") + Lf +
               QString::number(e.number()) + QStringLiteral(": ") + e.description());
        mstrApplicableLists.clear();
    }
    // One empty row stands for no lists, which EnterPOPWizardPage skips and ConfirmationContent
    // shows as None Selected.
    if (mstrApplicableLists.isEmpty())
        mstrApplicableLists.append({QString(), QString()});
}

ProcessEMail *POPWizard::newProcessor()
{
    // The socket library holds one conversation at a time: the old
    // processor goes before the new one is made.
    m_process.reset();
    m_process = std::make_unique<ProcessEMail>();
    // The processor's progress goes into the status lines and its running address count into the
    // second label, each followed by notify.
    QObject::connect(m_process.get(), &ProcessEMail::showCurrentOperation,
                     [this](const QString &text) { AddStatusLine(text); });
    QObject::connect(m_process.get(), &ProcessEMail::showAddressesCollected, [this](const QString &text) {
        lblStatus2 = text;
        notify();
    });
    return m_process.get();
}

void POPWizard::Start()
{
    lstStatus.clear();
    lblStatus2.clear();
    // Every button is off while the run is set up; only Stop comes back, just before the login.
    buttons.back = buttons.help = buttons.exit = buttons.finish = buttons.start = buttons.stop = false;
    notify();
    // Cleared so that a Stop from an earlier run does not end this one.
    gbStopPOPProcessing = false;

    const bool returnedMail = miWizardMode == 1;
    const bool builtInRules = miFilterMethod == 0;
    const bool allMessages = miFilterMethod == 2;
    std::optional<QStringList> searchPhrases;
    // Filter 0 (built-in rules) passes one empty phrase, filter 1 passes the chosen phrases when
    // there are any, and filter 2 (all messages) passes none.
    if (miFilterMethod == 0)
        searchPhrases = QStringList{QString()};
    else if (miFilterMethod == 1 && !mstrSearchPhrases.value(0).isEmpty())
        searchPhrases = mstrSearchPhrases;

    ProcessEMail *process = newProcessor();
    process->setSearchVariables(mbDeleteFromServer, allMessages, searchPhrases);
    // Snapshot of the login, which DeleteProcessedMail uses later whatever the account page holds
    // by then.
    m_runHost = mstrHostName;
    m_runUser = mstrUserName;
    m_runPassword = mstrPassword;
    // Stop ends any wait on the server, the login's as well.
    buttons.stop = true;
    notify();
    // On a failed login the processor goes, and Start, Back and Exit come back for another try;
    // Finish stays off because nothing was collected.
    if (!process->connectToMailBox(m_runHost, m_runUser, m_runPassword, popPort, true)) {
        m_process.reset();
        if (gbStopPOPProcessing)
            AddStatusLine(QStringLiteral("Message Processing Has Been Stopped"));
        buttons.start = buttons.back = buttons.exit = true;
        buttons.finish = buttons.stop = false;
        return notify();
    }
    QString path;
    bool failed = false;
    try {
        // Gives the path of the new list file, empty when nothing was found. mlDeleteMessageList
        // goes with the call and is the list that the later deletion and the confirmation's count
        // use.
        path = process->processMailBox(builtInRules, mlDeleteMessageList, returnedMail);
    } catch (const VbError &e) {
        // A database fault (a temp folder that cannot be written) ends this
        // run only: the status lines stay and Start can be pressed again.
        LogError(QStringLiteral("cmdBuild_Click of frmPOPWizard"), e);
        MsgBox(QStringLiteral("The mail could not be processed.") + Lf + QString::number(e.number()) +
                   QStringLiteral(": ") + e.description(),
               vbExclamation);
        failed = true;
    }
    // Read before the reset below, which destroys the processor.
    const ProcessEMail::WalkEnd end = process->walkEnd();
    mstrRowsAccount = process->found().text();
    m_process.reset();
    AddStatusLine(failed ? QStringLiteral("Message Processing Has Failed") : runEndLine(end, !path.isEmpty()));
    lblStatus2 = path.isEmpty() ? QStringLiteral("Press Finish to Exit") : QStringLiteral("Press Finish to Continue");
    buttons.back = buttons.exit = buttons.finish = true;
    buttons.stop = buttons.start = false;
    mstrNewListPath = path;
    // With nothing found, Start is offered again next to Finish.
    if (path.isEmpty())
        buttons.start = true;
    notify();
    // Lets pending events run so the view repaints with the final state before Start returns.
    DoEvents();
}

void POPWizard::Stop()
{
    // Only raises the flag for the run under way; Start and DeleteProcessedMail clear it before
    // they begin.
    gbStopPOPProcessing = true;
}

QString POPWizard::GetListFilePath(const QString &listName)
{
    const std::optional<QString> file = ListRegistryStore().listPath(listName);
    // The registry holds the file relative to ListFolder; a list it does not know gives the empty
    // path, which applyToLists skips.
    return file ? ListFolder() + *file : QString();
}

void POPWizard::DeleteProcessedMail()
{
    // A Stop pressed during the run is not meant for the deletion.
    gbStopPOPProcessing = false;
    ProcessEMail *process = newProcessor();
    // The login of the run, not what the account page shows by now.
    if (process->connectToMailBox(m_runHost, m_runUser, m_runPassword, popPort, false))
        process->KillMail(mlDeleteMessageList);
    // Dropped at once so that no conversation outlives the deletion.
    m_process.reset();
}

void POPWizard::applyToLists(StatusTable &status)
{
    const QString source = mstrNewListPath;
    QSet<QString> matched;
    for (qsizetype i = 0; i < mstrApplicableLists.size(); ++i) {
        const QStringList &row = mstrApplicableLists[i];
        if (row.value(1) != QLatin1String("True"))
            continue;
        const QString path = GetListFilePath(row.value(0));
        // A list with no file is skipped and its status row keeps an empty name, so StatusLines
        // leaves it out of the report.
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        Database target = Database::open(path);
        Database sourceDb = Database::open(source);
        const qint32 before = CountRecords(path, QStringLiteral("AddressList"), QStringLiteral("EAddress"));
        // Status row i + 1 belongs to list row i, because status row 0 holds the headers.
        status[i + 1][0] = BaseFileName(path);
        if (miListAction == 1) {
            // The matched mailbox keys from every chosen list are gathered to find the addresses
            // that hit none of them. The removed count is before minus after; for example, 120
            // before and 113 after gives 7.
            matched +=
                DeleteAddressesIn(QStringLiteral("AddressList"), target, QStringLiteral("AddressList"), sourceDb);
            status[i + 1][1] =
                QString::number(before - CountRecords(path, QStringLiteral("AddressList"), QStringLiteral("EAddress")));
        } else {
            // Added is after minus before, so addresses already on the list add nothing to the
            // count.
            CopyAddressesIn(QStringLiteral("AddressList"), target, QStringLiteral("AddressList"), sourceDb);
            status[i + 1][1] =
                QString::number(CountRecords(path, QStringLiteral("AddressList"), QStringLiteral("EAddress")) - before);
        }
    }
    if (miListAction == 1)
        markAddressesOnNoList(matched, status);
    // Open list windows are refreshed once, after every chosen list has been changed.
    if (m_host.refreshListWindows)
        m_host.refreshListWindows();
}

// A found address that matched no row of the chosen lists is counted in the
// status and marked in the found list, which opens next: a list may hold
// that mailbox in a form the comparison does not know, or not at all.
void POPWizard::markAddressesOnNoList(const QSet<QString> &matched, StatusTable &status)
{
    Database found = Database::open(mstrNewListPath);
    QStringList onNoList;
    // Compared by mailboxKey, the same key that the deletion's matched set holds.
    for (Recordset rows = found.openRecordset(QStringLiteral("SELECT \"EAddress\" FROM \"AddressList\"")); !rows.eof();
         rows.moveNext())
        if (const QString address = rows.value(0).toString(); !matched.contains(mailboxKey(address)))
            onNoList << address;
    // All the marks are committed together in one transaction.
    Transaction transaction(found);
    for (const QString &address : std::as_const(onNoList))
        found.execute(QStringLiteral("UPDATE \"AddressList\" SET \"Keyword1\" = ?1 WHERE \"EAddress\" = ?2"),
                      {QStringLiteral("On none of the chosen lists"), address});
    transaction.commit();
    status.append({QStringLiteral("Found on none of these lists"), QString::number(onNoList.size())});
}

bool POPWizard::ApplyPOPActions()
{
    // Without a collected list there is nothing to confirm or apply, and the mail stays on the
    // server.
    if (mstrNewListPath.isEmpty())
        return false;
    const int m = miWizardMode;
    const QString title =
        byMode(m, "Confirm Removal of Undeliverables", "Confirm POP Retrieval Action", "Confirm POP Import");
    const QString action = !mbUpdateLists      ? QStringLiteral("Creating a List")
                           : miListAction == 1 ? QStringLiteral("Removing From Lists")
                                               : QStringLiteral("Add to Lists");
    // Stop or closing the confirmation returns false with no list changed and no mail deleted.
    if (!ShowPOPConfirmation(title, mstrUserName, mstrHostName, mbDeleteFromServer, int(mlDeleteMessageList.size()),
                             action, mstrApplicableLists, mstrNewListPath, m))
        return false;
    // The wizard hides while the lists change and the reports show.
    hidden = true;
    notify();
    try {
        // One row per list plus the headers, each with two empty cells, so lists left unchosen
        // drop out through StatusLines.
        StatusTable status(mstrApplicableLists.size() + 1, QStringList{QString(), QString()});
        status[0] = {QStringLiteral("List Name"),
                     miListAction == 1 ? QStringLiteral("Removed") : QStringLiteral("Added")};
        if (mbUpdateLists)
            applyToLists(status);
        // Kept even when the report is not shown, that is, when only a list is created.
        statusReport = status;
        if (mbUpdateLists)
            ShowStatus(status, QStringLiteral("POP Email Action Status Report"), QStringLiteral("Ok"), {}, {}, false,
                       m);
        if (mbCreateList) {
            QString path = mstrNewListPath;
            if (m_host.showList)
                m_host.showList(path);
            if (m_host.listSummary)
                m_host.listSummary(
                    mstrNewListPath,
                    byMode(m, "Undeliverable Addresses Summary", "Subscription Manager Summary", "POP Import Summary"),
                    mstrRowsAccount);
        }
    } catch (const VbError &e) {
        LogError(QStringLiteral("Wizard Process of frmPOPWizard"), e);
        MsgBox(QStringLiteral("The lists could not be changed; no mail was deleted from the server.") + Lf +
                   QString::number(e.number()) + QStringLiteral(": ") + e.description(),
               vbExclamation);
        // Still true: the wizard closes after the fault, and the return skips the deletion below.
        return true;
    }
    // Mail goes only once the lists took the addresses without a fault.
    if (mbDeleteFromServer)
        DeleteProcessedMail();
    return true;
}
