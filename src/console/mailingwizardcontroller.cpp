/*
 * Runs the mailing wizard's steps apart from any widgets. It holds the group, list, message and
 * delivery-options choices, moves m_page forward and back over the steps those choices use, and
 * checks each step before leaving it. Accepted choices are written into the program state. The
 * view learns of every change through the changed callback, called by notify(). Windows that
 * create items for the wizard hand them back through ReturnValueGoNextPage, and Finish records the
 * mailing in the console and may send it. instance() reaches the last controller constructed.
 * load() must run before the pickers and page mean anything, and unload() takes effect once.
 */
#include "console/mailingwizardcontroller.h"

#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/stores/systemstore.h"
#include "common/errorlog.h"
#include "mailings/consolecontroller.h"
#include "mailings/mailinggroups.h"
#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/objectnames.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"

#include <QFileInfo>

namespace {

// The destructor clears this only while it still points at that controller, so destroying an older
// controller leaves a newer one registered.
MailingWizardController *gLoaded = nullptr;

// Stored as CurMessage to mean "no message yet"; validateMessagePage reads it back as an empty
// name.
const QString Undefined = QStringLiteral("__Undefined");
const QString NoMessage = QStringLiteral("Please select or create and name a new message");
const QString NoDeliveryOptions = QStringLiteral("Please select or create a mailing options set");

void saveSetting(const QString &key, const QString &value)
{
    settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), key, value);
}

QString description(const QString &name, const char *table, const char *column, const char *key)
{
    return GetRecordDescription(name, QLatin1String(table), QLatin1String(column), QLatin1String(key));
}

} // namespace

MailingWizardController::MailingWizardController(MailingWizardHost host)
    : m_host(std::move(host))
{
    gLoaded = this;
}

MailingWizardController::~MailingWizardController()
{
    unload();
    if (gLoaded == this)
        gLoaded = nullptr;
}

MailingWizardController *MailingWizardController::instance()
{
    return gLoaded;
}

// Clears the program's current choices, so a new run carries nothing over from an earlier one, and
// starts on step 1.
void MailingWizardController::load()
{
    ProgramState &state = programState();
    state.currentDeliveryOptions.clear();
    state.currentGroup.clear();
    state.currentList.clear();
    state.currentMessage.clear();
    state.mailingWizardOpen = true;
    m_page = 1;
    fillPickers();
}

void MailingWizardController::fillPickers()
{
    // A throw partway through keeps the lists already read. Each picker then starts on its first
    // name, or on an empty string when its list is empty, because QList::value gives a default
    // value when out of range.
    try {
        Database db = OpenSystemDatabase();
        m_groups = GroupStore(db).names();
        m_lists = ListRegistryStore(db).listNames();
        m_messages = MessageStore(db).namedMessages();
        m_options = DeliveryOptionsStore(db).names();
    } catch (...) {
        // An unreadable database leaves the pickers empty; the checks refuse.
    }
    m_groupPicked = m_groups.value(0);
    m_listPicked = m_lists.value(0);
    m_messagePicked = m_messages.value(0);
    m_optionsPicked = m_options.value(0);
}

void MailingWizardController::activate()
{
    // Only the first activation shows the page; unload() resets m_activated, so a later activation
    // shows it again.
    if (m_activated)
        return;
    m_activated = true;
    showCurrentPage();
}

QString MailingWizardController::caption() const
{
    return Caption + QStringLiteral(" - Step ") + QString::number(m_page) + QStringLiteral(" of ") +
           QString::number(PageCount);
}

bool MailingWizardController::IsPageUsed(int page) const
{
    // Steps 4 and 5 serve only a new list, step 7 a new message and step 9 new delivery options;
    // every other step is always used.
    switch (page) {
    case 4:
    case 5:
        return m_newList;
    case 7:
        return m_newMessage;
    case 9:
        return m_newOptions;
    default:
        return true;
    }
}

void MailingWizardController::showCurrentPage()
{
    // Help ids by step. A 0 keeps the previous step's id, so step 5 keeps 40 from step 4. On step
    // 2, an existing group reloads its description from the database, while a new group keeps what
    // was typed.
    static const int help[PageCount + 1] = {0, 37, 38, 39, 40, 0, 41, 0, 42, 0, 43};
    if (help[m_page])
        m_help = help[m_page];
    if (m_page == 2)
        m_groupDescription = m_useExistingGroup ? description(m_groupPicked, "Plenvox", "PlenvoxDescription",
                                                              "PlenvoxName")
                                                : m_groupDescription;
    notify();
}

// Prepares a step on entry by re-applying its current pick, which reloads that pick's description.
// Step 6 resets CurMessage to Undefined, so a new message must be handed back before step 6 can
// pass.
void MailingWizardController::enterPage(int page)
{
    switch (page) {
    case 2:
        // A group the wizard has made stays the page's choice: made again, it would be refused as a duplicate.
        if (m_groupMade.isEmpty()) {
            setUseExistingGroup(false);
        } else {
            m_groupPicked = m_groupMade;
            setUseExistingGroup(true);
        }
        break;
    case 3:
        setListPicked(m_listPicked);
        break;
    case 6:
        saveSetting(QStringLiteral("CurMessage"), Undefined);
        setMessagePicked(m_messagePicked);
        break;
    case 8:
        setDeliveryOptionsPicked(m_optionsPicked);
        break;
    default:
        break;
    }
}

// Skips unused steps but never passes PageCount. From step 3 with an existing list, steps 4 and 5
// are skipped and step 6 is entered.
void MailingWizardController::stepForward()
{
    do
        ++m_page;
    while (m_page < PageCount && !IsPageUsed(m_page));
    enterPage(m_page);
    showCurrentPage();
}

// The mirror of stepForward, stopping at step 1. From step 6 with an existing list, Back lands on
// step 3.
void MailingWizardController::stepBack()
{
    do
        --m_page;
    while (m_page > 1 && !IsPageUsed(m_page));
    enterPage(m_page);
    showCurrentPage();
}

void MailingWizardController::HandleWizardButton(int index)
{
    switch (index) {
    case Help:
        ShowHelp(QString::number(m_help));
        break;
    case Exit:
        // Closing asks its question (queryClose) whatever closes the window.
        m_host.close();
        break;
    case Back:
        if (m_page > 1)
            stepBack();
        break;
    case Next:
        // A new message on step 6, or new options on step 8, opens the lent window instead of
        // advancing. That window's save comes back through ReturnValueGoNextPage, which checks the
        // step and advances.
        if (m_page == 6 && m_newMessage) {
            m_host.lent.newMessage();
        } else if (m_page == 8 && m_newOptions) {
            m_host.lent.newDeliveryOptions();
        } else if (m_page < PageCount && ValidateWalkWizPage(m_page)) {
            stepForward();
        }
        break;
    case Finish:
        // m_finishing is set before the check, so the close that finish() causes skips the exit
        // question in queryClose.
        m_finishing = true;
        if (m_page == PageCount && ValidateWalkWizPage(m_page))
            finish();
        break;
    default:
        break;
    }
}

void MailingWizardController::refuse(const QString &message)
{
    MsgBox(message, vbOKOnly);
}

bool MailingWizardController::validateGroupPage()
{
    ProgramState &state = programState();
    if (m_useExistingGroup) {
        if (m_groupPicked.isEmpty()) {
            refuse(QStringLiteral("Please select a Plenvox or create a new Plenvox"));
            return false;
        }
        state.currentGroup = m_groupPicked;
        return true;
    }
    // A name typed as "  North " is stored and added as "North".
    m_newGroupName = m_newGroupName.trimmed(); // stored and compared without outer blanks
    if (m_newGroupName.isEmpty()) {
        refuse(QStringLiteral("Please supply a Plenvox name or select an existing Plenvox"));
        return false;
    }
    state.currentGroup = m_newGroupName;
    if (!AddMailingGroup(m_newGroupName, m_groupDescription))
        return false;
    // Remembered so that step 2, entered again, opens on this group instead of trying to add it a
    // second time.
    m_groupMade = m_newGroupName;
    saveSetting(QStringLiteral("CurPlenvox"), state.currentGroup);
    if (!m_groups.contains(m_newGroupName))
        m_groups.append(m_newGroupName);
    return true;
}

// An existing message is written as CurMessage. A new message counts only once
// ReturnValueGoNextPage has saved its name as CurMessage; otherwise Undefined reads as empty and
// the step refuses.
bool MailingWizardController::validateMessagePage()
{
    ProgramState &state = programState();
    if (!m_newMessage) {
        if (m_messagePicked.isEmpty()) {
            refuse(QStringLiteral("Please select a message."));
            return false;
        }
        state.currentMessage = m_messagePicked;
        saveSetting(QStringLiteral("CurMessage"), m_messagePicked);
    } else {
        const QString current =
            settingsFile().GetSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("CurMessage"), Undefined);
        state.currentMessage = current == Undefined ? QString() : current;
    }
    if (state.currentMessage.isEmpty()) {
        refuse(NoMessage);
        return false;
    }
    return true;
}

bool MailingWizardController::validateOptionsPage()
{
    ProgramState &state = programState();
    // New options still set to the default delivery options make the user confirm first, and
    // Cancel keeps the wizard on this step. An existing set becomes current only here.
    if (m_newOptions && state.currentDeliveryOptions == QLatin1String(DefaultProfileName) &&
        MsgBox(QStringLiteral("Using Default Delivery Options"), vbOKCancel) == vbCancel)
        return false;
    if (!m_newOptions)
        state.currentDeliveryOptions = m_optionsPicked;
    if (state.currentDeliveryOptions.isEmpty()) {
        refuse(NoDeliveryOptions);
        return false;
    }
    return true;
}

bool MailingWizardController::ValidateWalkWizPage(int page)
{
    ProgramState &state = programState();
    switch (page) {
    case 2:
        return validateGroupPage();
    case 3:
        // A new list passes step 3 at once; step 4 then checks it.
        if (m_newList)
            return true;
        state.currentList = m_listPicked;
        if (m_listPicked.isEmpty()) {
            refuse(QStringLiteral("Please select an Address List."));
            return false;
        }
        return true;
    case 4:
        // Step 4 needs a current list that does not start with '<', plus a path to a list file
        // that exists.
        if (state.currentList.isEmpty() || state.currentList.startsWith(QLatin1Char('<')) ||
            state.mailingWizardListPath.isEmpty() || !QFileInfo::exists(state.mailingWizardListPath)) {
            refuse(QStringLiteral("Please create or specify a mailing list for this Plenvox"));
            return false;
        }
        return true;
    case 6:
        return validateMessagePage();
    case 8:
        return validateOptionsPage();
    case 10:
        // The final step rechecks the three choices in the order delivery options, message, list,
        // and refuses on the first one missing.
        if (state.currentDeliveryOptions.isEmpty())
            refuse(NoDeliveryOptions);
        else if (state.currentMessage.isEmpty())
            refuse(NoMessage);
        else if (state.currentList.isEmpty())
            refuse(QStringLiteral("Please select a mailing list"));
        else
            return true;
        return false;
    default:
        return true;
    }
}

// Returns nullopt when the returned item is for a step the wizard is not on, or when new options
// were not chosen on step 8. It returns false when the current step refuses, and true after
// stepping forward. The name and description are kept even when the item is ignored.
std::optional<bool> MailingWizardController::ReturnValueGoNextPage(const QString &sReturnString,
                                                                   const QString &sRetDesc, int nPage)
{
    m_returnName = sReturnString;
    m_returnDescription = sRetDesc;
    switch (nPage) {
    case 4:
        if (m_page != 4)
            return std::nullopt;
        programState().currentList = sReturnString;
        break;
    case 6:
        if (m_page != 6)
            return std::nullopt;
        if (m_newMessage)
            saveSetting(QStringLiteral("CurMessage"), sReturnString);
        break;
    case 8:
        if (m_page != 8 || !m_newOptions)
            return std::nullopt;
        break;
    default:
        break;
    }
    if (!ValidateWalkWizPage(m_page))
        return false;
    stepForward();
    return true;
}

void MailingWizardController::HidePVWalkWiz()
{
    m_host.hide();
}

bool MailingWizardController::queryClose()
{
    // The system ends the program: nobody is there to answer, and the wizard
    // goes as its Exit lets it go, keeping the items it already saved.
    if (m_finishing || terminationRequested())
        return true;
    // Only Yes lets the window close.
    return MsgBox(QStringLiteral("Are you sure you wish to exit?  Any changes you made in the wizard will be \r\n"
                                 "lost, although any created items are already saved.  Use the finish button to \r\n"
                                 "save modifications."),
                  vbYesNo | vbInformation, Caption) == vbYes;
}

// Saves a new group the user typed but never made, under a free name, so the work is not lost.
// Nothing is saved for an existing group, for a group already made under the typed name, or when
// both the name and the description are blank.
void MailingWizardController::keepTypedWork(const QString &reason)
{
    const QString typed = m_newGroupName.trimmed();
    const bool made = !m_groupMade.isEmpty() && typed == m_groupMade;
    if (m_useExistingGroup || made || (typed.isEmpty() && m_groupDescription.isEmpty()))
        return;
    const QString said =
        reason + QStringLiteral(" The mailing wizard's new group '") + typed + QStringLiteral("' had not been made: ");
    try {
        GroupStore groups;
        const QString name = keptWorkName(typed.isEmpty() ? QStringLiteral("Untitled Group") : typed,
                                          [&](const QString &n) { return groups.contains(n); });
        groups.add(name, m_groupDescription);
        LogError(QStringLiteral("keepTypedWork in frmPVWalkWiz"), 0,
                 said + QStringLiteral("it is kept as the group '") + name + QStringLiteral("'."));
        // Should the session go on, the wizard goes on with the group kept.
        m_groupMade = name;
        m_groups.append(name);
        m_groupPicked = name;
        m_useExistingGroup = true;
        if (ConsoleController *console = ConsoleController::instance())
            console->AddPlenvoxToPVDisplay(name);
        notify();
    } catch (const VbError &error) {
        // Only VbError is caught here; the failure is logged and the wizard's state is left as it
        // was.
        LogError(QStringLiteral("keepTypedWork in frmPVWalkWiz"), 0,
                 said + QStringLiteral("it could not be kept: ") + error.description());
    }
}

void MailingWizardController::unload()
{
    // m_unloaded makes this run once; the destructor calls it too.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_activated = false;
    programState().mailingWizardOpen = false;
}

void MailingWizardController::cmdSelect_Click(int index)
{
    // The wizard hides while the list window works. It comes back modally at once only when
    // creation returned nothing or an answer starting "<Cancel".
    HidePVWalkWiz();
    const QString answer = m_host.lent.createList(index);
    if (answer.isEmpty() || answer.startsWith(QStringLiteral("<Cancel")))
        m_host.show(true);
}

void MailingWizardController::cmdSSOpenList_Click()
{
    HidePVWalkWiz();
    // When viewList returns an empty string, the wizard is shown again without being modal.
    if (m_host.lent.viewList(m_listPicked).isEmpty())
        m_host.show(false);
}

void MailingWizardController::cmdSSOpenMsg_Click()
{
    m_host.lent.openMessage(m_messagePicked, m_listPicked);
}

void MailingWizardController::cmdSSExistingEmailOptions_Click()
{
    m_host.lent.editDeliveryOptions(m_optionsPicked);
}

QString MailingWizardController::mailingListName(const QString &currentList)
{
    // Keeps the text after the last '\\' or '/'. When neither is present, -1 + 1 gives 0 and the
    // whole name is kept.
    QString list = currentList.mid(qMax(currentList.lastIndexOf(QLatin1Char('\\')),
                                        currentList.lastIndexOf(QLatin1Char('/'))) + 1);
    const QString ending = QStringLiteral(".mdb");
    // A name ending in .mdb keeps that ending only when the list registry holds the full name.
    // "C:\\Lists\\North.mdb" gives "North", unless "North.mdb" is registered.
    if (!list.endsWith(ending, Qt::CaseInsensitive))
        return list;
    try {
        if (ListRegistryStore().contains(list))
            return list;
    } catch (...) {
        // No registry to ask: the ending goes.
    }
    list.chop(ending.size());
    return list;
}

bool MailingWizardController::FinishMailingWizard()
{
    // m_recorded stops the mailing from being entered in the console twice when Finish runs again
    // after a success.
    if (m_recorded)
        return true;
    // The lent showConsole runs with false before the console controller is looked up.
    m_host.lent.showConsole(false);
    ConsoleController *console = ConsoleController::instance();
    if (!console) {
        MsgBox(QStringLiteral("The mailing could not be recorded, so it was not sent."), vbExclamation);
        return false;
    }
    const ProgramState &state = programState();
    m_mailingRow = console->PrepareMailingUpdatingInterface(state.currentGroup, mailingListName(state.currentList),
                                                            state.currentMessage, state.currentDeliveryOptions);
    // The console answers 0 (the first group's heading) when it refused, and
    // has told the user why.
    m_recorded = m_mailingRow > 0;
    return m_recorded;
}

// The console is shown when the user asked for it, even if recording failed. The send is asked for
// only after a recording, and only on the row the console returned.
void MailingWizardController::finish()
{
    // The wizard closes before the send: keep what the send needs here.
    const bool showConsole = m_showConsole;
    const bool sendNow = m_sendNow;
    const auto showConsoleWindow = m_host.lent.showConsole;
    const bool recorded = FinishMailingWizard();
    const int row = m_mailingRow;
    if (recorded)
        m_host.close();
    if (showConsole)
        showConsoleWindow(true);
    if (recorded && sendNow)
        if (ConsoleController *console = ConsoleController::instance())
            console->SendPlenvoxIfPossible(row);
}

// Runs when the user leaves the name field. Choosing an existing group passes without checking the
// typed name.
bool MailingWizardController::leaveGroupName()
{
    if (m_useExistingGroup || IsValidObjectName(m_newGroupName))
        return true;
    MsgBox(QStringLiteral("Please Enter a Valid Filename. A valid filename cannot conatain the following "
                          "characters:    \"  *  ?  /  \\  |  :  ;   the file must also begin with a letter or a "
                          "number."),
           vbExclamation);
    return false;
}

// Opening the group list clears the pick and its description and reads the names again; a failed
// read leaves the list empty.
void MailingWizardController::groupsDroppedDown()
{
    m_groupPicked.clear();
    m_groupDescription.clear();
    try {
        m_groups = GroupStore().names();
    } catch (...) {
        m_groups.clear();
    }
    notify();
}

void MailingWizardController::setUseExistingGroup(bool existing)
{
    // Choosing an existing group loads the picked group's description. Choosing a new group keeps
    // whatever description is already there.
    m_useExistingGroup = existing;
    if (existing)
        m_groupDescription = description(m_groupPicked, "Plenvox", "PlenvoxDescription", "PlenvoxName");
    notify();
}

// Each picked-item setter below reloads the description from that item's own table, then notifies
// the view.
void MailingWizardController::setGroupPicked(const QString &name)
{
    m_groupPicked = name;
    m_groupDescription = description(name, "Plenvox", "PlenvoxDescription", "PlenvoxName");
    notify();
}

void MailingWizardController::setNewList(bool newList)
{
    m_newList = newList;
    notify();
}

void MailingWizardController::setListPicked(const QString &name)
{
    m_listPicked = name;
    m_listDescription = description(name, "List", "ListDescription", "ListName");
    notify();
}

void MailingWizardController::setNewMessage(bool newMessage)
{
    m_newMessage = newMessage;
    notify();
}

void MailingWizardController::setMessagePicked(const QString &name)
{
    m_messagePicked = name;
    m_messageDescription = description(name, "Message", "MessageDescription", "MessageName");
    notify();
}

void MailingWizardController::setNewDeliveryOptions(bool newOptions)
{
    m_newOptions = newOptions;
    notify();
}

void MailingWizardController::setDeliveryOptionsPicked(const QString &name)
{
    m_optionsPicked = name;
    m_optionsDescription = description(name, "Profile", "ProfileDescription", "ProfileName");
    notify();
}

void MailingWizardController::notify()
{
    // Only a view that has set changed hears about updates; without one, changes stay silent.
    if (changed)
        changed();
}
