/*
 * Holds the state behind the open, save and delete window and acts on its answer. OpenSaveDelete
 * builds a chooser over storedObjectServices and calls setup, which resets it, lays out its prompt
 * and buttons, and loads the offered names. It then shows a frmOpenDelete over the chooser
 * modally. The window's clicks reach lstObjectNames_Click, setSelection and cmdOperation_Click. A
 * button either runs save(), which stores through the kind's service and keeps the window open on
 * refusal, or finish(), which records the answer, hides the window and runs the kind's handler.
 */
#include "shell/opendeletechooser.h"

#include "shell/frmopendelete.h"
#include "shell/objectnames.h"

#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/messagestore.h"
#include "common/stores/systemstore.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Where each kind's stored objects live: the table, its name column and its description column.
struct KindTable
{
    const char *table;
    const char *nameColumn;
    const char *descriptionColumn;
};

// The rows follow ObjectKind's values, because tableOf finds a row by at(size_t(kind)); a kind
// past the last row makes at throw std::out_of_range.
constexpr std::array<KindTable, 4> kKindTables{{
    {"Message", "MessageName", "MessageDescription"},
    {"List", "ListName", "ListDescription"},
    {"Profile", "ProfileName", "ProfileDescription"},
    {"Plenvox", "PlenvoxName", "PlenvoxDescription"},
}};

const KindTable &tableOf(ObjectKind kind)
{
    return kKindTables.at(size_t(kind));
}

struct KindPrompts
{
    const char *save;
    const char *open;
    const char *remove;
    const char *openImage;
    const char *deleteImage;
    const char *emptyName; // refusal of a name of blanks
};

// Same order as kKindTables. The delivery-options row has no save prompt and no empty-name
// refusal, which matches setup refusing SaveNew for that kind.
constexpr std::array<KindPrompts, 4> kKindPrompts{{
    {"Select a name to save your message as:", "Select a message or messages from the list to open:",
     "Select a message or messages from the list to delete:", "openMessage", "deleteMessage",
     "Please supply a name for this message"},
    {"Select a name to save your list as:", "Select a mailing list or lists from the list to open:",
     "Select a mailing list or lists from the list to delete:", "openList", "deleteList",
     "Please supply a name for this mailing list"},
    {nullptr, "Select a set of delivery options from the list to open:",
     "Select a set or sets of delivery options from the list to delete:", "openOptions", "deleteOptions", nullptr},
    {"Select a name for your new plenvox group:", "Select a plenvox group from the list to rename:",
     "Select a plenvox group or groups from the list to delete:", "openGroup", "deleteGroup",
     "Please supply a name for this plenvox group"},
}};

const QString kInvalidName =
    QStringLiteral("Please Enter a Valid Filename. A valid filename cannot conatain the following characters:  \r\n"
                   "    \"  *  ?  /  \\  |  :  ;");

// The names a confirmation is about, one a line; a long selection names its
// first ones and counts the rest, so the box still fits on the screen.
QString namedLines(const QStringList &names)
{
    // Example: 18 names give 15 name lines plus a line reading "... and 3 more"; 15 or fewer are
    // all listed.
    constexpr qsizetype Shown = 15;
    QString lines;
    for (const QString &name : names.first(std::min(names.size(), Shown)))
        lines += QStringLiteral("    ") + name + QStringLiteral("\r\n");
    if (names.size() > Shown)
        lines += QStringLiteral("    ... and %1 more\r\n").arg(names.size() - Shown);
    return lines;
}

} // namespace

OpenDeleteChooser::OpenDeleteChooser(StoredObjectServices &services)
    : m_services(services)
{}

void OpenDeleteChooser::setup(ObjectKind kind, int operation, bool reopen, QWidget *asking)
{
    // Accepts only operations from SaveNew to Delete, and no SaveNew for delivery options.
    if (operation < SaveNew || operation > Delete || (operation == SaveNew && kind == ObjectKind::DeliveryOptions))
        raiseError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    // Every field an earlier setup could have set is cleared, so one chooser can be set up again.
    txtDescription.clear();
    txtNewDescription.clear();
    m_newName.clear();
    m_names.clear();
    m_selected.clear();
    m_current = -1;
    m_kind = kind;
    m_operation = operation;
    m_reopen = reopen;
    m_asking = asking;
    // A stale answer of an earlier call never acts.
    m_result = Cancel;
    m_wantsNameFocus = false;

    // setupLayout reads m_operation and m_kind, so both are set before it runs.
    const KindPrompts &prompts = kKindPrompts.at(size_t(kind));
    switch (operation) {
    case SaveNew:
        // SaveNew uses the fixed Save image key instead of an entry from the prompts row.
        setupLayout(QLatin1String(prompts.save), QStringLiteral("Save"));
        break;
    case Open:
        setupLayout(QLatin1String(prompts.open), QLatin1String(prompts.openImage));
        break;
    default:
        setupLayout(QLatin1String(prompts.remove), QLatin1String(prompts.deleteImage));
        break;
    }
    m_names = offeredNames(kind);
}

QStringList OpenDeleteChooser::offeredNames(ObjectKind kind)
{
    // An untitled message's row is the open window's, not a message to pick.
    if (kind == ObjectKind::Message)
        return MessageStore().namedMessages();
    const KindTable &table = tableOf(kind);
    // Every other kind comes sorted from its own table and name column.
    return SortedObjectNames(QLatin1String(table.table), QLatin1String(table.nameColumn));
}

void OpenDeleteChooser::setupLayout(const QString &prompt, const QString &image)
{
    if (m_operation == SaveNew) {
        m_caption = QStringLiteral("Save");
        // Button 0 is the one a double click presses.
        setButton(0, true, QStringLiteral("&Save"), Save);
        if (m_kind == ObjectKind::Group) {
            setButton(1, true, QStringLiteral("&Cancel"), Cancel);
            // A hidden slot carries tag -1; cmdOperation_Click ignores hidden buttons, so that tag
            // never reaches finish.
            setButton(2, false, {}, -1);
        } else {
            setButton(1, true, QStringLiteral("&Don't Save"), DontSave);
            setButton(2, true, QStringLiteral("&Cancel"), Cancel);
        }
    } else {
        m_caption = m_operation == Open ? QStringLiteral("Open") : QStringLiteral("Delete");
        setButton(0, true, QStringLiteral("O&k"), Ok);
        setButton(1, true, QStringLiteral("&Cancel"), Cancel);
        setButton(2, false, {}, -1);
    }
    m_prompt = prompt;
    m_imageKey = image;
}

void OpenDeleteChooser::setButton(int index, bool visible, const QString &caption, int tag)
{
    // at throws for an index outside the three slots.
    m_buttons.at(size_t(index)) = {visible, caption, tag};
}

void OpenDeleteChooser::setSelection(const QList<int> &rows, int current)
{
    m_selected.clear();
    for (int row : rows)
        if (row >= 0 && row < m_names.size() && !m_selected.contains(row))
            m_selected.append(row);
    std::sort(m_selected.begin(), m_selected.end());
    // An out-of-range current row becomes -1, which currentName reads as no name.
    m_current = current >= 0 && current < m_names.size() ? current : -1;
}

void OpenDeleteChooser::lstObjectNames_Click(int row)
{
    if (row < 0 || row >= m_names.size())
        return;
    m_current = row;
    const KindTable &table = tableOf(m_kind);
    // The description shown is fetched from the kind's table for the clicked name.
    txtDescription = GetRecordDescription(m_names.at(row), QLatin1String(table.table),
                                          QLatin1String(table.descriptionColumn), QLatin1String(table.nameColumn));
}

bool OpenDeleteChooser::lstObjectNames_DblClick(int row)
{
    // The double-clicked row becomes the whole selection, then button 0 acts (Save or Ok); an
    // out-of-range row leaves the selection empty.
    setSelection({row}, row);
    return cmdOperation_Click(0);
}

QStringList OpenDeleteChooser::selectedNames() const
{
    QStringList names;
    for (int row : m_selected)
        names << m_names.at(row);
    return names;
}

QString OpenDeleteChooser::currentName() const
{
    return m_current >= 0 ? m_names.at(m_current) : QString();
}

bool OpenDeleteChooser::cmdOperation_Click(int index)
{
    const Button &button = m_buttons.at(size_t(index));
    if (!button.visible)
        return false;
    m_wantsNameFocus = false;
    // Save goes through save(), whose result decides whether the window closes; every other
    // visible button finishes at once.
    if (m_operation == SaveNew && button.tag == Save)
        return save();
    finish(button.tag);
    return true;
}

QString OpenDeleteChooser::newName() const
{
    // Surrounding blanks are dropped: "  Weekly  " is saved as "Weekly", and a name made only of
    // blanks becomes empty.
    return m_newName.trimmed();
}

bool OpenDeleteChooser::refusesNewName()
{
    const char *emptyName = kKindPrompts.at(size_t(m_kind)).emptyName;
    QString refusal;
    // The character check runs first, so a name with a leading apostrophe gets the invalid-name
    // text. An empty name passes that check and then gets the kind's empty-name text.
    if (!IsValidObjectName(newName()))
        refusal = kInvalidName;
    else if (newName().isEmpty())
        refusal = QLatin1String(emptyName);
    if (refusal.isEmpty())
        return false;
    MsgBox(refusal, vbExclamation);
    // Asks the window to give the keyboard back to the name box.
    m_wantsNameFocus = true;
    return true;
}

// Save closes the window, and answers Save, only once the object is stored;
// a refused name or store (No to overwriting) leaves it open with the
// user's text, for another name.
bool OpenDeleteChooser::save()
{
    if (refusesNewName())
        return false;
    bool stored = false;
    switch (m_kind) {
    case ObjectKind::Message:
        stored = saveMessage();
        break;
    case ObjectKind::List:
        stored = saveList();
        break;
    case ObjectKind::Group:
        stored = m_services.groups.AddMailingGroup(newName(), txtNewDescription);
        break;
    case ObjectKind::DeliveryOptions:
        // Nothing is stored for this kind, since setup refuses SaveNew for it.
        break;
    }
    if (stored)
        m_result = Save;
    else
        m_wantsNameFocus = true;
    return stored;
}

bool OpenDeleteChooser::saveMessage()
{
    MessageObjects &messages = m_services.messages;
    if (messages.isUntitled(m_asking))
        return messages.Messagesave(m_asking, newName(), txtNewDescription, m_reopen);
    return messages.MessageSaveAs(m_asking, newName(), txtNewDescription, m_reopen);
}

// The asking list window's file is stored; the window goes by itself once
// the chooser answers Save.
bool OpenDeleteChooser::saveList()
{
    // The list window's Forms tag holds its file path; with no asking window, an empty path is
    // passed.
    const QString path = m_asking ? Forms::tag(m_asking) : QString();
    return m_services.lists.SaveList(path, newName(), txtNewDescription, m_reopen);
}

void OpenDeleteChooser::finish(int tag)
{
    // The answer is recorded before the window hides and before any handler runs, so a handler's
    // own prompts appear after the window is gone.
    m_result = tag;
    if (hideWindow)
        hideWindow();
    switch (m_kind) {
    case ObjectKind::Message:
        // Messages get every tag, because Don't Save also acts for them; the other kinds act on Ok
        // only.
        HandleMessageOperation(tag);
        break;
    case ObjectKind::List:
        if (tag == Ok)
            HandleListOperation();
        break;
    case ObjectKind::DeliveryOptions:
        if (tag == Ok)
            HandleDeliveryOptionsOperation();
        break;
    case ObjectKind::Group:
        if (tag == Ok)
            HandleGroupOperation();
        break;
    }
}

void OpenDeleteChooser::HandleMessageOperation(int tag)
{
    MessageObjects &messages = m_services.messages;
    // Don't Save discards an untitled message only, never a stored one.
    if (m_operation == SaveNew && tag == DontSave && messages.isUntitled(m_asking))
        messages.discardUntitled(m_asking);
    if (tag != Ok)
        return;
    const QStringList names = selectedNames();
    // Open opens each selected name in turn; with nothing selected it opens nothing and says
    // nothing.
    if (m_operation == Open) {
        for (const QString &name : names)
            messages.OpenMessage(name);
        return;
    }
    if (names.isEmpty()) {
        MsgBox(QStringLiteral("Please select a message or messages to delete."));
        return;
    }
    // One confirmation covers the whole selection.
    if (MsgBox(QStringLiteral("Delete the %1 message(s) ?").arg(names.size()), vbYesNo) != vbYes)
        return;
    for (const QString &name : names)
        messages.DeleteMessage(name);
}

void OpenDeleteChooser::HandleListOperation()
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        MsgBox(QStringLiteral("Please select a mailing list"), vbExclamation);
        return;
    }
    if (m_operation == Open) {
        // Updates of the asking window's frame, or of the active window, are held off while the
        // lists open and turned back on afterward.
        QWidget *frame = m_asking ? m_asking->window() : QApplication::activeWindow();
        if (frame)
            frame->setUpdatesEnabled(false);
        for (const QString &name : names)
            m_services.lists.OpenListIntoWindow(name);
        if (frame)
            frame->setUpdatesEnabled(true);
        return;
    }
    // The confirmation names the lists through namedLines.
    if (MsgBox(QStringLiteral("You are about to delete %1 list(s):\r\n").arg(names.size()) + namedLines(names) +
                   QStringLiteral("This action is irreversible. Are you sure you want to continue?"),
               vbYesNo | vbQuestion, QStringLiteral("Delete Confirmation")) != vbYes)
        return;
    for (const QString &name : names)
        m_services.lists.DeleteList(name);
}

void OpenDeleteChooser::HandleDeliveryOptionsOperation()
{
    DeliveryOptionsObjects &options = m_services.deliveryOptions;
    if (m_operation == Open) {
        // Open edits the current row only; a multiple selection is not used.
        if (m_current >= 0)
            options.EditDeliveryOptions(currentName(), 0);
        return;
    }
    for (const QString &name : selectedNames()) {
        // The default profile is skipped with a notice. Each other name is confirmed on its own,
        // and a No skips just that name.
        if (name == QLatin1String(DefaultProfileName)) {
            MsgBox(QStringLiteral("The 'Default Delivery Options' cannot be deleted.  \r\nIt can only be modified and "
                                  "is required by Plenvox \r\nto provide default values for any new Delivery "
                                  "Options."));
            continue;
        }
        if (MsgBox(QStringLiteral("Delete Plenvox Delivery Options '") + name + QStringLiteral("'?"), vbYesNo) != vbYes)
            continue;
        options.DeleteDeliveryOptions(name);
        // After each deletion, the display is updated for that name.
        options.UpdateDeliveryOptionsInPVDisplay(name);
    }
}

void OpenDeleteChooser::HandleGroupOperation()
{
    GroupObjects &groups = m_services.groups;
    if (m_operation == Open) {
        // Open stores the edited description for the current group; with no current row, the name
        // passed is empty.
        groups.UpdateMailingGroupDescription(currentName(), txtDescription);
        return;
    }
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        MsgBox(QStringLiteral("Please select a Group or Groups to delete."));
        return;
    }
    // The question names the groups that are deleted, and only those.
    const QString question =
        names.size() == 1
            ? QStringLiteral("Delete '") + names.first() + QStringLiteral("' Plenvox Group and all its mailings?")
            : QStringLiteral("Delete the %1 selected Plenvox Groups and all their mailings?").arg(names.size());
    if (MsgBox(question, vbYesNo) != vbYes)
        return;
    for (const QString &name : names)
        groups.DeleteMailingGroup(name);
}

namespace {

// The last chooser window, closed and retired: it stays (hidden) until the
// next one opens, so the keys the window system still sends it reach the
// window that asked. A window without a parent has nowhere to pass them.
void keepClosedChooser(std::unique_ptr<frmOpenDelete> window)
{
    // Holds the single retired window across calls; the QPointer turns null if Qt has destroyed
    // the window meanwhile, and deleting null does nothing.
    static QPointer<frmOpenDelete> closed;
    delete closed.data();
    // A window with no parent is freed when the unique_ptr goes out of scope here.
    if (!window->parentWidget())
        return;
    window->retire();
    // Ownership passes from the unique_ptr to the static pointer until the next call deletes it.
    closed = window.release();
}

} // namespace

int OpenSaveDelete(int nObject, int nOperation, bool bReOpenListMsg, QWidget *asking)
{
    // ObjectKind(nObject) is formed only from 0 to 3, the rows of both kind tables.
    if (nObject < 0 || nObject > 3)
        raiseError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    // The chooser lives on the stack for the length of this call; the window only borrows it.
    OpenDeleteChooser chooser(storedObjectServices());
    chooser.setup(ObjectKind(nObject), nOperation, bReOpenListMsg, asking);
    ShowModalWindow(QLatin1String(FormNames::OpenDelete), chooser.prompt(), [&] {
        auto window =
            std::make_unique<frmOpenDelete>(chooser, asking ? asking->window() : QApplication::activeWindow());
        window->exec();
        keepClosedChooser(std::move(window));
        // The modal answer carries the chooser's result as its value, and the function returns the
        // same result.
        return PromptAnswer{.button = vbOK, .value = chooser.result()};
    });
    return chooser.result();
}
