/*
 * Drives the mailing console: it holds four picker texts, for group, list, message and delivery
 * options, from which a new mailing is prepared, plus the button flags the window reads after each
 * changed() signal and the row a menu or the pointer acts on, while ConsoleOutline holds the rows.
 * Load opens the database, and each lookup first checks dataOpen, so without it nothing counts as
 * existing. Preparing stores a Mailing and adds its row. Sending checks the list and the stored
 * record, may ask before a repeat send, then fills the host's current mailing and shows the send
 * window. One live instance is kept, so ReturnMailResults and the run recorder can refresh a
 * mailing's sent cells.
 */
#include "mailings/consolecontroller.h"

#include "common/errorlog.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/messagestore.h"
#include "common/stores/pendingruns.h"
#include "common/stores/systemstore.h"
#include "engine/clslistmgr.h"
#include "mailings/frmscheduler.h"
#include "mailings/frmsendagainwarning.h"
#include "mailings/mailinggroups.h"
#include "mailings/mailingrecord.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <algorithm>

namespace {

// Set by the constructor, cleared by the destructor, returned by instance().
ConsoleController *g_console = nullptr;

const QString NoMailingSelected = QStringLiteral("Cannot send the mailing.  Please select a mail message first.");

QStringList sortedNames(QStringList names)
{
    // Case-insensitive order on a copy: "beta", "Alpha" becomes "Alpha", "beta".
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

QString titleForm(const QString &name)
{
    // Lowers everything, then raises a letter only at the start or after white space: "mY
    // list-two" becomes "My List-two", and "1st" stays "1st".
    QString text = name.toLower();
    bool wordStart = true;
    for (QChar &c : text) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return text;
}

// The outline's existence checks, on the console's database.
class ConsoleController::Lookups : public OutlineLookups
{
  public:
    explicit Lookups(ConsoleController &console)
        : m_console(console)
    {}
    bool groupExists(const QString &name) override { return m_console.groupExists(name); }
    bool listExists(const QString &name) override { return m_console.listExists(name); }
    bool messageExists(const QString &name) override { return m_console.messageExists(name); }
    // Checks dataOpen itself, since the console has no mailing lookup of its own.
    bool mailingExists(qint32 id) override { return m_console.dataOpen() && MailingStore(m_console.m_db).exists(id); }

  private:
    // Owned by the console through m_lookups, so it never outlives the console it refers to.
    ConsoleController &m_console;
};

// The outline answers its existence checks through the Lookups object, which calls back into this
// console.
ConsoleController::ConsoleController(ConsoleHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_lookups(std::make_unique<Lookups>(*this))
    , m_outline(*m_lookups)
{
    // The console constructed last becomes the instance.
    g_console = this;
    connect(&m_outline, &ConsoleOutline::levelChanged, this, &ConsoleController::setLevelButtons);
    // Each recorded run refreshes that mailing's sent cells without selecting its row.
    connect(&mailingRunRecorder(), &MailingRunRecorder::recorded, this,
            [this](qint32 id) { showMailResults(id, false); });
}

ConsoleController::~ConsoleController()
{
    // Cleared only while still this, so a newer console stays registered.
    if (g_console == this)
        g_console = nullptr;
}

ConsoleController *ConsoleController::instance()
{
    return g_console;
}

void ConsoleController::Load()
{
    m_cancelSend = false;
    try {
        // If this raises, m_db keeps what it held, and dataOpen decides everything below.
        m_db = OpenSystemDatabase();
    } catch (const VbError &) {
        // Without the database the outline stays empty and nothing is recorded.
    }
    // A closed database fills the outline with nothing.
    m_outline.fill(dataOpen() ? MailingStore(m_db).all() : QList<Mailing>(),
                   dataOpen() ? GroupStore(m_db).names() : QStringList());
    ResetMailingPickers();
    m_prepareEnabled = false;
    setSendButtons(false);
    // Collapse is offered only when the outline has rows; expand starts off.
    m_collapseEnabled = m_outline.rowCount() > 0;
    m_expandEnabled = false;
    emit changed();
}

bool ConsoleController::groupExists(const QString &name)
{
    return dataOpen() && GroupStore(m_db).contains(name);
}

bool ConsoleController::listExists(const QString &name)
{
    return dataOpen() && ListRegistryStore(m_db).contains(name);
}

bool ConsoleController::messageExists(const QString &name)
{
    // An unsaved new message's placeholder row is no message of the console.
    return dataOpen() && !name.startsWith(MessageStore::temporaryPrefix(), Qt::CaseInsensitive) &&
           MessageStore(m_db).contains(name);
}

bool ConsoleController::deliveryOptionsExist(const QString &name)
{
    return dataOpen() && DeliveryOptionsStore(m_db).exists(name);
}

// --- pickers ---------------------------------------------------------------

QString ConsoleController::pickerText(Picker picker) const
{
    // The pickers are indexed by Picker's value, in its declared order.
    return m_pickers[int(picker)];
}

void ConsoleController::setPickerText(Picker picker, const QString &text)
{
    // Setting the same text again emits no changed().
    if (m_pickers[int(picker)] == text)
        return;
    m_pickers[int(picker)] = text;
    UpdatePrepareButton();
    emit changed();
}

QStringList ConsoleController::pickerItems(Picker picker)
{
    // A closed database offers no choices.
    if (!dataOpen())
        return {};
    switch (picker) {
    case Picker::Group:
        return GroupStore(m_db).names();
    case Picker::List:
        // Only list names are sorted here; the other stores' names come back in their own order.
        return sortedNames(ListRegistryStore(m_db).listNames());
    case Picker::Message:
        return MessageStore(m_db).namedMessages();
    case Picker::DeliveryOptions:
        return DeliveryOptionsStore(m_db).names();
    }
    // Reached only for a value outside the four pickers.
    return {};
}

void ConsoleController::pickerPressed(Picker picker)
{
    const QString text = pickerText(picker);
    // An empty picker is not checked.
    if (text.isEmpty())
        return;
    bool exists = true;
    // The List picker has no check here, so exists stays true for it.
    if (picker == Picker::Group)
        exists = groupExists(text);
    else if (picker == Picker::Message)
        exists = messageExists(text);
    else if (picker == Picker::DeliveryOptions)
        exists = deliveryOptionsExist(text);
    if (!exists)
        ResetMailingPickers();
}

void ConsoleController::ResetMailingPickers()
{
    // List is kept, group and message cleared, and options set back to the default profile.
    m_pickers[int(Picker::Group)].clear();
    m_pickers[int(Picker::Message)].clear();
    m_pickers[int(Picker::DeliveryOptions)] = QString::fromLatin1(DefaultProfileName);
    UpdatePrepareButton();
    emit changed();
}

void ConsoleController::askForNewMailing()
{
    // Focuses the first empty picker in Picker order; with all four filled nothing happens.
    for (int i = 0; i < int(std::size(m_pickers)); ++i)
        if (m_pickers[i].isEmpty()) {
            emit focusPicker(Picker(i));
            return;
        }
}

void ConsoleController::UpdatePrepareButton()
{
    // With group and list filled, filled is 2: Prepare stays off and Send is turned off.
    int filled = 0;
    for (const QString &text : m_pickers)
        filled += text.isEmpty() ? 0 : 1;
    // All four filled: a new mailing can be prepared; none: Send keeps its state.
    m_prepareEnabled = filled == 4;
    // Any picker text disables Send, until a row click decides it again.
    if (filled > 0)
        m_sendEnabled = false;
}

// --- buttons ---------------------------------------------------------------

void ConsoleController::setSendButtons(bool enabled)
{
    m_sendEnabled = enabled;
    // Send and Schedule are always set together here.
    m_scheduleEnabled = enabled;
}

void ConsoleController::setLevelButtons()
{
    const qint16 level = m_outline.levelShown();
    // Collapse is allowed above level 0, and expand below the mailing level.
    m_collapseEnabled = level > 0;
    m_expandEnabled = level < ConsoleOutline::MailingLevel;
    emit changed();
}

void ConsoleController::cmdSSCreateMailing_Click()
{
    // Does nothing without a database.
    if (dataOpen())
        PrepareMailingUpdatingInterface(pickerText(Picker::Group), pickerText(Picker::List),
                                        pickerText(Picker::Message), pickerText(Picker::DeliveryOptions));
}

void ConsoleController::cmdSSSendPlenvox_Click()
{
    // Row 0 and no selection, which is negative, are refused alike.
    if (m_outline.selectedRow() < 1) {
        MsgBox(NoMailingSelected);
        return;
    }
    SendPlenvoxIfPossible(m_outline.selectedRow());
}

void ConsoleController::cmdScheduler_Click()
{
    const int row = m_outline.selectedRow();
    // With no row, nothing happens; a row that is not a mailing gets the message.
    if (row < 0)
        return;
    if (!isMailingRow(row)) {
        MsgBox(NoMailingSelected);
        return;
    }
    try {
        // An active schedule is a send to come: it passes Send's own check.
        LoadValuesByID(m_outline.row(row).mailing.id, [this, row] { return !mailingSendTakes(row); });
    } catch (const VbError &error) {
        // The error is shown and also written to the error log.
        MsgBox(QStringLiteral("An error occured opening the scheduler.\r\n") + QString::number(error.number()) +
               error.description());
        LogError(QStringLiteral("cmdScheduler_Click in frmPVCentral"), error);
    }
}

void ConsoleController::cmdOutlineCollapse_Click()
{
    m_outline.CollapseOutlineLevel();
}

void ConsoleController::cmdOutlineExpand_Click()
{
    m_outline.ExpandOutlineLevel();
}

// --- mailing records and the send road -------------------------------------

bool ConsoleController::refusedMissing(const QString &group, const QString &list, const QString &message,
                                       const QString &deliveryOptions)
{
    // Shows the message and returns true, so each check below ends in one return.
    const auto refuse = [](const QString &kind, const QString &name) {
        MsgBox(QStringLiteral("Cannot prepare the mailing.  The %1 '%2' does not exist.").arg(kind, name),
               vbExclamation);
        return true;
    };
    // Checked in order group, list, message, options; only the first absent one is reported.
    if (!groupExists(group))
        return refuse(QStringLiteral("Plenvox Group"), group);
    if (!listExists(list))
        return refuse(QStringLiteral("Mailing List"), list);
    if (!messageExists(message))
        return refuse(QStringLiteral("Message"), message);
    if (!deliveryOptionsExist(deliveryOptions))
        return refuse(QStringLiteral("Delivery Options"), deliveryOptions);
    return false;
}

int ConsoleController::PrepareMailing(const QString &group, const QString &list, const QString &message,
                                      const QString &deliveryOptions)
{
    try {
        // Raised so that a closed database is reported by the catch below like any other error,
        // returning 0.
        if (!dataOpen())
            raiseError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        // When something is absent, nothing is saved and 0 is returned.
        if (refusedMissing(group, list, message, deliveryOptions))
            return 0;
        // The four choices are saved as settings before the store add, so they stay even if the
        // add raises.
        m_host.saveSetting(QStringLiteral("MailEventProfile"), deliveryOptions);
        m_host.saveSetting(QStringLiteral("CurPlenvox"), group);
        m_host.saveSetting(QStringLiteral("CurMessage"), message);
        m_host.saveSetting(QStringLiteral("CurList"), list);
        Mailing mailing;
        mailing.PlenvoxName = group;
        mailing.ListName = list;
        mailing.MessageName = message;
        mailing.Profile = deliveryOptions;
        // The new mailing's id links the stored record to its outline row.
        const qint32 id = MailingStore(m_db).add(mailing);
        return m_outline.AddMailingToDisplay(group, list, message, deliveryOptions, id);
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("In PrepareMailing:") + QString::number(error.number()) + QStringLiteral(", ") +
               error.description());
        return 0;
    }
}

int ConsoleController::PrepareMailingUpdatingInterface(const QString &group, const QString &list,
                                                       const QString &message, const QString &deliveryOptions)
{
    // The steps below run even when PrepareMailing returned 0. Their order matters:
    // ResetMailingPickers can turn Send off again, and the selection that follows decides Send
    // from the row, unless the outline reports it unchanged.
    const int row = PrepareMailing(group, list, message, deliveryOptions);
    m_collapseEnabled = true;
    setSendButtons(true);
    m_prepareEnabled = false;
    ResetMailingPickers();
    SelectOutlineRow(row);
    return row;
}

bool ConsoleController::isMailingRow(int row) const
{
    // The row must be present, within the outline, and at the mailing level.
    return !m_outline.IsOutlineRowMissing(row) && row < m_outline.rowCount() &&
           m_outline.level(row) == ConsoleOutline::MailingLevel;
}

std::optional<Mailing> ConsoleController::mailingSendTakes(int row)
{
    // The list is the name of the row's ancestor at list level.
    const QString list = m_outline.GetOutlineNameAtLevel(row, ConsoleOutline::ListLevel);
    if (!listExists(list)) {
        MsgBox(QStringLiteral("This mailing cannot be sent.  The '") + list +
                   QStringLiteral("' mailing list has been deleted from Plenvox.  Please either re-create this list "
                                  "or create another mailing using a valid list."),
               vbExclamation);
        return std::nullopt;
    }
    // The scheduler may have sent it since the outline was written.
    std::optional<Mailing> stored =
        dataOpen() ? MailingStore(m_db).find(m_outline.row(row).mailing.id) : std::nullopt;
    if (!stored)
        MsgBox(NoMailingSelected);
    else
        addPendingRuns(*stored); // a run whose record waits was sent all the same
    return stored;
}

void ConsoleController::SendPlenvoxIfPossible(int row)
{
    // Cleared on every attempt, so a cancelled warning earlier does not block this one.
    m_cancelSend = false;
    if (!isMailingRow(row)) {
        MsgBox(NoMailingSelected);
        return;
    }
    // Makes this row current and hovered, so later menu commands act on it.
    setCurrentRow(row);
    const std::optional<Mailing> stored = mailingSendTakes(row);
    if (!stored)
        return;
    // The id and delivery options handed to the send come from the outline row, not from the
    // stored record.
    const ConsoleOutline::MailingData shown = m_outline.row(row).mailing;
    const QString message = m_outline.nameAt(row);
    const QString list = m_outline.GetOutlineNameAtLevel(row, ConsoleOutline::ListLevel);
    const QString group = m_outline.GetOutlineNameAtLevel(row, ConsoleOutline::GroupLevel);
    // The sent cells are brought up to date before any warning is shown.
    m_outline.WriteSentCells(row, *stored);
    if (!stored->DateSent.isEmpty()) {
        // Only "Send Again" sends; Cancel and the close box do not.
        m_cancelSend = true;
        SetupAndShowSendAgainWarning(m_host.deliveryOptionsWizard(), true, group, message, list, shown.deliveryOptions,
                                     stored->DateSent, QString::number(stored->SentCount));
        // Read again after the warning returns; while it is still true, nothing is sent.
        if (m_cancelSend)
            return;
    }
    // The host's current mailing is filled in before the send window opens.
    clsListMgr &mailing = m_host.currentMailing();
    mailing.setMailEventID(shown.id);
    mailing.setPlenvox(group);
    mailing.setAddrListName(list);
    mailing.setMsgName(message);
    mailing.setMailOptionsName(shown.deliveryOptions);
    m_host.ShowSendMailWindow();
}

void ConsoleController::showMailResults(qint32 id, bool select)
{
    const int row = m_outline.FindRowByMailingID(id);
    // Nothing happens when the mailing has no row or the database is closed.
    if (row < 0 || !dataOpen())
        return;
    std::optional<Mailing> stored = MailingStore(m_db).find(id);
    // If the record is gone, the cells stay as they were, but the row may still be selected.
    if (stored) {
        addPendingRuns(*stored);
        m_outline.WriteSentCells(row, *stored);
    }
    if (select)
        SelectOutlineRow(row);
}

void ConsoleController::refreshSentCells()
{
    if (!dataOpen())
        return;
    try {
        QList<Mailing> mailings = MailingStore(m_db).all();
        addPendingRuns(mailings); // runs whose record waits were sent all the same
        // A message's mailings may change places: the row a menu or the
        // pointer is on follows its mailing, so its commands act on it.
        const qint32 current = isMailingRow(m_currentRow) ? m_outline.row(m_currentRow).mailing.id : 0;
        m_outline.showStoredMailings(mailings);
        if (current != 0)
            m_currentRow = m_outline.FindRowByMailingID(current);
    } catch (const VbError &) {
        // A database busy now is read at the next activation.
    }
}

void ConsoleController::DeleteSelectedMailing(int row)
{
    // Refuses out-of-range rows and rows above the mailing level.
    if (row < 0 || row >= m_outline.rowCount() || m_outline.level(row) != ConsoleOutline::MailingLevel) {
        MsgBox(QStringLiteral("Cannot delete the mailing.  The selected item is not a mail message."));
        return;
    }
    const QString message = m_outline.nameAt(row);
    const qint32 id = m_outline.row(row).mailing.id;
    // Stops if the record is already gone from the store.
    if (!dataOpen() || !MailingStore(m_db).exists(id)) {
        MsgBox(QStringLiteral("Cannot delete the mailing for '") + message +
                   QStringLiteral("' message.  This mailing has already been deleted."),
               vbExclamation);
        return;
    }
    // Only OK deletes.
    if (MsgBox(QStringLiteral("Delete the mailing for '") + message +
                   QStringLiteral("' message?\r\n\r\nNote this deletes only the mailing and not the list or message."),
               vbOKCancel, QStringLiteral("Delete Mailing")) != vbOK)
        return;
    // The store record goes first, then the display row.
    MailingStore(m_db).remove(id);
    m_outline.RemoveMailingRowFromDisplay(row);
    // The deleted row was the one acted on, so Send and Schedule go off.
    setSendButtons(false);
    emit changed();
}

void ConsoleController::DeleteMailingsOfGroup(const QString &group)
{
    // Without a database, the group's mailings are left alone.
    if (dataOpen())
        MailingStore(m_db).removeGroup(group);
}

// --- rows and selection ----------------------------------------------------

void ConsoleController::SelectOutlineRow(int row)
{
    // Makes the row current and hovered, then handles it exactly as a click.
    setCurrentRow(row);
    grdFlex_Click(row);
}

void ConsoleController::setCurrentRow(int row)
{
    m_currentRow = row;
    m_outline.setHoveredRow(row);
}

void ConsoleController::grdFlex_Click(int row)
{
    if (row < 0)
        return;
    // The row becomes current even when the outline reports the selection unchanged.
    m_currentRow = row;
    const ConsoleOutline::Selection selection = m_outline.OutlineRowSelected(row);
    // An unchanged selection keeps the buttons and emits nothing.
    if (selection == ConsoleOutline::Selection::Unchanged)
        return;
    setSendButtons(selection == ConsoleOutline::Selection::Sendable);
    emit changed();
}

void ConsoleController::grdFlex_DblClick(int row)
{
    // Absent and out-of-range rows are ignored; any level other than group or list opens the row's
    // message.
    if (m_outline.IsOutlineRowMissing(row) || row >= m_outline.rowCount())
        return;
    switch (m_outline.level(row)) {
    case ConsoleOutline::GroupLevel:
        openGroupOfRow(row);
        break;
    case ConsoleOutline::ListLevel:
        openListOfRow(row);
        break;
    default:
        openMessageOfRow(row);
        break;
    }
}

std::optional<QString> ConsoleController::scrollTip(int row) const
{
    const QString name = m_outline.nameAt(row);
    if (name.isEmpty())
        return std::nullopt;
    // The name is padded with a blank on each side: "News" becomes " News ".
    return QLatin1Char(' ') + name + QLatin1Char(' ');
}

// --- pop-up menus ----------------------------------------------------------

QList<bool> ConsoleController::menuItemsEnabled() const
{
    const int row = m_currentRow;
    // No current row, or one out of range, gives an empty list.
    if (row < 0 || row >= m_outline.rowCount())
        return {};
    const bool present = !m_outline.IsOutlineRowMissing(row);
    switch (m_outline.level(row)) {
    case ConsoleOutline::GroupLevel:
        // A group row has three items and a list row two, each enabled only while its row is
        // present.
        return {present, present, present};
    case ConsoleOutline::ListLevel:
        return {present, present};
    default:
        // Select, Open, Delete, Show Delivery Options, Send.
        return {present, present, true, true, present};
    }
}

bool ConsoleController::popupOnRelease(bool rightButton, int row)
{
    // A release while a popup is pending only clears the flag, so the release that closes a menu
    // without a choice does not open another; menu commands clear the flag first through
    // menuStarts.
    if (m_popupPending) {
        m_popupPending = false;
        return false;
    }
    // Only the right button on an existing row opens a menu.
    if (!rightButton || row < 0 || row >= m_outline.rowCount())
        return false;
    setCurrentRow(row);
    m_popupPending = true;
    return true;
}

void ConsoleController::menuStarts()
{
    m_popupPending = false;
}

void ConsoleController::selectForMailing(Picker picker, const QString &what)
{
    const QString name = m_outline.nameAt(m_currentRow);
    // Any picker other than Group or List is checked as a message.
    const bool exists = picker == Picker::Group  ? groupExists(name)
                        : picker == Picker::List ? listExists(name)
                                                 : messageExists(name);
    if (!exists) {
        MsgBox(QStringLiteral("Cannot select '") + titleForm(name) + QStringLiteral("' for a new mailing.  ") + what);
        return;
    }
    // Setting the text updates Prepare, then the picker takes focus.
    setPickerText(picker, name);
    emit focusPicker(picker);
}

void ConsoleController::mnuSelectPlenvoxForMailing()
{
    menuStarts();
    selectForMailing(Picker::Group, QStringLiteral("This Plenvox has been removed."));
}

void ConsoleController::mnuOpenPlenvox()
{
    menuStarts();
    openGroupOfRow(m_currentRow);
}

void ConsoleController::mnuDeletePlenvox()
{
    menuStarts();
    const QString name = m_outline.row(m_currentRow).name;
    if (MsgBox(QStringLiteral("Are you sure you wish to delete the group '") + name + QStringLiteral("'?"), vbYesNo) !=
        vbYes)
        return;
    DeleteMailingGroup(m_outline.row(m_currentRow).name);
}

void ConsoleController::mnuSelectListForMailing()
{
    menuStarts();
    selectForMailing(Picker::List, QStringLiteral("This List has been removed from Plenvox."));
}

void ConsoleController::mnuOpenList()
{
    menuStarts();
    openListOfRow(m_currentRow);
}

void ConsoleController::mnuSelectMessageForMailing()
{
    menuStarts();
    selectForMailing(Picker::Message, QStringLiteral("This Message has been removed from Plenvox."));
}

void ConsoleController::mnuOpenMessage()
{
    menuStarts();
    openMessageOfRow(m_currentRow);
}

void ConsoleController::mnuDeleteMailing()
{
    menuStarts();
    DeleteSelectedMailing(m_currentRow);
}

void ConsoleController::mnuShowMailingOptions()
{
    menuStarts();
    // A blank value counts as no delivery options.
    const QString options = m_outline.row(m_currentRow).mailing.deliveryOptions.trimmed();
    if (options.isEmpty()) {
        MsgBox(QStringLiteral("Cannot display the Mailing Options.  The selected item does not have a valid Mailing "
                              "Options defined for it."),
               vbExclamation);
        return;
    }
    m_host.showDeliveryOptionsForMailing(options,
                                         m_outline.GetOutlineNameAtLevel(m_currentRow, ConsoleOutline::ListLevel));
}

void ConsoleController::mnuSendMailing()
{
    menuStarts();
    SendPlenvoxIfPossible(m_currentRow);
}

void ConsoleController::openGroupOfRow(int row)
{
    // An absent group is ignored without a message, unlike lists and messages.
    if (groupExists(m_outline.nameAt(row)))
        m_host.editGroupDescription();
}

void ConsoleController::openListOfRow(int row)
{
    const QString name = m_outline.nameAt(row);
    if (!listExists(name)) {
        MsgBox(QStringLiteral("Cannot open '") + titleForm(name) +
               QStringLiteral("'.  This List has been removed from Plenvox."));
        return;
    }
    m_host.ShowListFromName(name);
}

void ConsoleController::openMessageOfRow(int row)
{
    const QString name = m_outline.nameAt(row);
    if (!messageExists(name)) {
        MsgBox(QStringLiteral("Cannot open '") + titleForm(name) +
               QStringLiteral("'.  This Message has been removed from Plenvox."));
        return;
    }
    m_host.OpenMessage(name, m_outline.GetOutlineNameAtLevel(row, ConsoleOutline::ListLevel));
}

// --- what other windows tell the console -----------------------------------

int ConsoleController::AddPlenvoxToPVDisplay(const QString &group)
{
    const int row = m_outline.AddPlenvoxToPVDisplay(group);
    // Collapse turns on once rows exist and is never turned off here.
    m_collapseEnabled = m_collapseEnabled || m_outline.rowCount() > 0;
    emit changed();
    return row;
}

void ConsoleController::RemovePlenvoxFromPVDisplay(const QString &group)
{
    // The group's mailings leave the store first; the picker check and row update follow; then the
    // block leaves the outline.
    DeleteMailingsOfGroup(group);
    UpdatePlenvoxInPVDisplay(group);
    m_outline.removeGroupBlock(group);
    // If removing the block left no selection, Send and Schedule go off.
    if (m_outline.selectedRow() < 0)
        setSendButtons(false);
    emit changed();
}

void ConsoleController::UpdatePlenvoxInPVDisplay(const QString &group)
{
    // The picker is cleared only when its name no longer exists in the store, whichever group was
    // passed.
    if (!pickerText(Picker::Group).isEmpty() && !groupExists(pickerText(Picker::Group)))
        setPickerText(Picker::Group, QString());
    m_outline.UpdateItemInPVDisplay(group, ConsoleOutline::GroupLevel);
}

void ConsoleController::UpdateListInPVDisplay(const QString &list)
{
    if (!pickerText(Picker::List).isEmpty() && !listExists(pickerText(Picker::List)))
        setPickerText(Picker::List, QString());
    m_outline.UpdateItemInPVDisplay(list, ConsoleOutline::ListLevel);
}

void ConsoleController::UpdateMessageInPVDisplay(const QString &message)
{
    if (!pickerText(Picker::Message).isEmpty() && !messageExists(pickerText(Picker::Message)))
        setPickerText(Picker::Message, QString());
    // Updated at the mailing level, where the outline shows message names.
    m_outline.UpdateItemInPVDisplay(message, ConsoleOutline::MailingLevel);
}

void ConsoleController::UpdateDeliveryOptionsInPVDisplay()
{
    // The default profile replaces the picker text unless the store reports that name exists.
    if (!deliveryOptionsExist(pickerText(Picker::DeliveryOptions)))
        setPickerText(Picker::DeliveryOptions, QString::fromLatin1(DefaultProfileName));
}

// --- results ----------------------------------------------------------------

void ReturnMailResults(const MailingOutcome &outcome, bool selectRow)
{
    // With no console alive the results are dropped; otherwise the outcome's id finds the row.
    if (ConsoleController *console = ConsoleController::instance())
        console->showMailResults(outcome.mailEventId, selectRow);
}
