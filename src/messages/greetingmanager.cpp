/*
 * Loads, derives and stores one message's greeting and To-line settings.
 * InitGreetingManagerEditorInfo keeps the window, resets the controls and fills them from the
 * message's row. The dialog edits c, and unload derives the on/off flag, writes the row and sends
 * both display texts to the window. A column that an older database lacks is reported in its own
 * message box and skipped, and the other columns are still handled. One function-local manager
 * serves every window, so each showing must begin with the init step.
 */
#include "messages/greetingmanager.h"

#include "common/stores/messagestore.h"
#include "messages/frmmessagegreeting.h"
#include "messages/messagewindowcontroller.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <algorithm>
#include <functional>

namespace {

const QString kOlderDatabase =
    QStringLiteral(" Probably you have an older version of the Plenvox.pvf database which is missing some fields.");

void tellMissingColumn(const QString &procedure)
{
    MsgBox(QStringLiteral("In ") + procedure + QStringLiteral(", Error: ") + QString::number(JetErr::ItemNotFound) +
           QStringLiteral(" Item not found in this collection.") + kOlderDatabase);
}

bool isTrue(const QVariant &value)
{
    return !value.isNull() && value.toBool();
}

// The whole document the HTML view would give back for a template typed as
// a fragment.
QString wholeDocument(const QString &html)
{
    // "Hi {Prefix}" has no body tag, so it becomes "<HTML><HEAD></HEAD><BODY>Hi
    // {Prefix}</BODY></HTML>". Text containing "<body", in any case, is returned unchanged.
    if (html.contains(QLatin1String("<body"), Qt::CaseInsensitive))
        return html;
    return QStringLiteral("<HTML><HEAD></HEAD><BODY>") + html + QStringLiteral("</BODY></HTML>");
}

} // namespace

void GreetingManagerController::SetGreetingManagerDefaultValues(const QString &messageName)
{
    // Thirteen names with their values in the same order. AddressType 1 loads as Personal and
    // GreetingType -1 loads as Off.
    MessageStore().writeColumns(
        messageName,
        {{"UseGreetingManager", "Salutation", "Punctuation", "UseTitle", "UseFName", "UseLName", "AddressType",
          "GreetingType", "GroupAddress", "GroupGreeting", "MissingFNameOption", "MissingLNameOption", "GenericName"},
         {1, "Dear", ",", false, true, true, 1, -1, "", "", true, true, ""}});
}

void GreetingManagerController::InitGreetingManagerEditorInfo(MessageWindowController &window)
{
    m_window = &window;
    m_messageName = window.messageName();
    // The controls go back to their defaults first. A column that is missing or null then keeps
    // its default, such as "," for punctuation, instead of the previous message's value.
    c = Controls();
    m_focus = Focus::None;
    UpdateGreetingManagerFromDB();
}

void GreetingManagerController::UpdateGreetingManagerFromDB()
{
    // With no window, no record data or no row, nothing is read and the controls keep the defaults
    // set by the init step.
    if (!m_window || !m_window->RecordSetDataPresent())
        return;
    const std::optional<DbRow> found = MessageStore().find(m_messageName);
    if (!found)
        return;
    const DbRow &row = *found;
    // Each column on its own: one missing from an older database is told
    // and the others are still read.
    const auto column = [&](const char *name, const std::function<void(const QVariant &)> &take) {
        qsizetype index = -1;
        // The scan does not stop at a match, so when two names match case-insensitively the later
        // one is read.
        for (qsizetype i = 0; i < row.names.size(); ++i)
            if (row.names.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            tellMissingColumn(QStringLiteral("UpdateGreetingManagerFromDB"));
            return;
        }
        take(row.values.at(index));
    };
    // Builds a taker for one text box: a null value leaves the box as it was, and any other value
    // replaces it. The box is captured by reference, which holds because every box is a field of
    // c.
    const auto text = [](QString &box) {
        return [&box](const QVariant &v) {
            if (!v.isNull())
                box = v.toString();
        };
    };
    column("UseGreetingManager", [this](const QVariant &v) { c.chkUseGreetingMgr = isTrue(v); });
    column("UseTitle", [this](const QVariant &v) { c.chkTitle = isTrue(v); });
    column("UseFName", [this](const QVariant &v) { c.chkFName = isTrue(v); });
    column("UseLName", [this](const QVariant &v) { c.chkLName = isTrue(v); });
    column("MissingFNameOption", [this](const QVariant &v) { c.chkMissingFName = isTrue(v); });
    column("MissingLNameOption", [this](const QVariant &v) { c.chkMissingLname = isTrue(v); });
    column("GenericName", text(c.tbGenericName));
    column("Punctuation", text(c.tbPunctuation));
    column("Salutation", text(c.tbSalutation));
    // 1 means Personal and any other non-null number means Group. A null value leaves the reset
    // choice, None.
    column("AddressType", [this](const QVariant &v) {
        if (!v.isNull())
            c.to = v.toInt() == 1 ? ToChoice::Personal : ToChoice::Group;
    });
    column("GroupAddress", text(c.tbGroupToAddress));
    column("GreetingType", [this](const QVariant &v) {
        if (v.isNull())
            return;
        const int type = v.toInt();
        c.greeting = type == 1 ? GreetingChoice::Personal : type == 0 ? GreetingChoice::Group : GreetingChoice::Off;
    });
    column("GroupGreeting", text(c.tbGroupGreeting));
    column("HTMLGreeting", [this](const QVariant &v) {
        // A null or empty stored template shows as emptyTemplate().
        c.htmlGreeting = v.isNull() || v.toString().isEmpty() ? emptyTemplate() : v.toString();
    });
}

void GreetingManagerController::SaveGreetingManagerToDB()
{
    if (!m_window || !m_window->RecordSetDataPresent())
        return;
    const std::optional<DbRow> found = MessageStore().find(m_messageName);
    if (!found)
        return;
    // This is the reverse of the load mapping. None and Off both store -1, so a None choice
    // reloads as Off.
    const int greetingType =
        c.greeting == GreetingChoice::Personal ? 1 : c.greeting == GreetingChoice::Group ? 0 : -1;
    // AddressType stores 1 only for Personal. Group and None store 0, which reloads as Group. The
    // HTML greeting is stored as a whole document.
    const DbRow wanted{{"UseGreetingManager", "UseTitle", "UseFName", "UseLName", "MissingFNameOption",
                        "MissingLNameOption", "GenericName", "Punctuation", "Salutation", "AddressType",
                        "GroupAddress", "GreetingType", "GroupGreeting", "HTMLGreeting"},
                       {c.chkUseGreetingMgr, c.chkTitle, c.chkFName, c.chkLName, c.chkMissingFName,
                        c.chkMissingLname, c.tbGenericName, c.tbPunctuation, c.tbSalutation,
                        c.to == ToChoice::Personal ? 1 : 0, c.tbGroupToAddress, greetingType, c.tbGroupGreeting,
                        wholeDocument(c.htmlGreeting)}};
    // A column an older database lacks is told and skipped; the others are written.
    DbRow columns;
    // Each wanted name is looked up case-insensitively among the row's names. The names and values
    // lists stay parallel because a column is appended to both or to neither.
    for (qsizetype i = 0; i < wanted.names.size(); ++i) {
        const bool present = std::any_of(found->names.cbegin(), found->names.cend(), [&](const QString &name) {
            return name.compare(wanted.names.at(i), Qt::CaseInsensitive) == 0;
        });
        if (!present) {
            tellMissingColumn(QStringLiteral("SaveGreetingManagerToDB"));
            continue;
        }
        columns.names << wanted.names.at(i);
        columns.values << wanted.values.at(i);
    }
    MessageStore().writeColumns(m_messageName, columns);
}

QString GreetingManagerController::BuildNameFieldsText() const
{
    QString text;
    // Each chosen field adds a leading space, so title plus first name gives " <<Title>>
    // <<FirstName>>".
    if (c.chkTitle)
        text += QStringLiteral(" <<Title>>");
    if (c.chkFName)
        text += QStringLiteral(" <<FirstName>>");
    if (c.chkLName)
        text += QStringLiteral(" <<LastName>>");
    // With neither first nor last name chosen, the generic name replaces everything, the title
    // included.
    if (!c.chkFName && !c.chkLName)
        text = c.tbGenericName;
    return text;
}

QString GreetingManagerController::greetingDisplayText() const
{
    switch (c.greeting) {
    case GreetingChoice::Group:
        return c.tbGroupGreeting;
    case GreetingChoice::Personal:
        // "Dear", first and last names and "," give "Dear  <<FirstName>> <<LastName>>," with two
        // spaces, because the name fields begin with one.
        if (c.tbSalutation.isEmpty())
            return BuildNameFieldsText() + c.tbPunctuation;
        return c.tbSalutation + QLatin1Char(' ') + BuildNameFieldsText() + c.tbPunctuation;
    default:
        return {};
    }
}

QString GreetingManagerController::toDisplayText() const
{
    // Any choice but Personal, None included, shows the group address text.
    if (c.to != ToChoice::Personal)
        return c.tbGroupToAddress;
    const QString names = BuildNameFieldsText();
    // The names are empty only when there is no first or last name and the generic name is empty.
    // The line is then "<<Eaddress>>" alone.
    return names.isEmpty() ? QStringLiteral("<<Eaddress>>") : names + QStringLiteral(" <<Eaddress>>");
}

bool GreetingManagerController::greetingOn() const
{
    // A title alone, with an empty generic name, gives no line, because BuildNameFieldsText then
    // returns that empty generic name.
    if (c.greeting == GreetingChoice::Personal)
        return !c.tbGenericName.isEmpty() || c.chkFName || c.chkLName;
    return c.greeting == GreetingChoice::Group && !c.tbGroupGreeting.isEmpty();
}

void GreetingManagerController::UpdateEditorGreetingField()
{
    // The flag is derived even without a window, so a later save still stores it.
    c.chkUseGreetingMgr = greetingOn();
    if (!m_window)
        return;
    if (c.chkUseGreetingMgr)
        m_window->EnableGreetingMgrField();
    else
        m_window->DisableGreetingMgrField();
}

void GreetingManagerController::UpdateGreetingManagerState()
{
    UpdateEditorGreetingField();
    SetGreetingDisplay();
    SetToAddressDisplay();
}

void GreetingManagerController::SetGreetingDisplay()
{
    if (m_window)
        m_window->SetGreetingMgrField(greetingDisplayText());
}

void GreetingManagerController::SetToAddressDisplay()
{
    if (m_window)
        m_window->SetToAddressField(toDisplayText());
}

bool GreetingManagerController::ValidateGreetingSettings(bool showMessage)
{
    const bool noGreeting = c.greeting == GreetingChoice::Group && c.tbGroupGreeting.isEmpty();
    const bool noAddress = c.to == ToChoice::Group && c.tbGroupToAddress.isEmpty();
    // A true result means a problem. The focus target is cleared on every call, so a passing check
    // leaves no box to focus.
    m_focus = Focus::None;
    if (!noGreeting && !noAddress)
        return false;
    if (showMessage) {
        QString text;
        if (noGreeting && noAddress)
            text = QStringLiteral("The Group Salutation and Address options have been selected, but are missing "
                                  "salutation and address values.  Please enter these values or use Personalized "
                                  "Greeting and Address instead.");
        else if (noGreeting)
            text = QStringLiteral("The Group Salutation option has been selected, but is missing a salutation.  "
                                  "Please enter this value or use the Personalized Greeting instead.");
        else
            text = QStringLiteral("The Group Address option has been selected, but is missing an address.  Please "
                                  "enter this value or use the Personalized Address instead.");
        MsgBox(text, vbExclamation | vbOKOnly);
    }
    // When both texts are missing, the group greeting box takes the focus.
    m_focus = noGreeting ? Focus::GroupGreeting : Focus::GroupAddress;
    return true;
}

bool GreetingManagerController::cmdOKGreeting()
{
    // Failing settings keep the dialog open. Nothing is saved here, because unload saves on every
    // close.
    if (ValidateGreetingSettings(true))
        return false;
    UpdateGreetingManagerState();
    return true;
}

void GreetingManagerController::unload()
{
    // The close box and Escape save too: the stored on/off state must agree
    // with the greeting chosen, so it is derived first, and the window then
    // shows what was stored, however the dialog closed.
    c.chkUseGreetingMgr = greetingOn();
    SaveGreetingManagerToDB();
    UpdateGreetingManagerState();
}

GreetingManagerController &greetingManager()
{
    // The manager is created on first use and kept for the rest of the program, so c holds the
    // last message shown until the next init.
    static GreetingManagerController manager;
    return manager;
}

void ShowGreetingManager(MessageWindowController &window)
{
    GreetingManagerController &manager = greetingManager();
    // The init step runs before the dialog is built, so the dialog opens on this message's stored
    // settings.
    manager.InitGreetingManagerEditorInfo(window);
    ShowModalWindow(QLatin1String(FormNames::MessageGreeting), QStringLiteral("Greeting Manager"), [&manager] {
        frmMessageGreeting dialog(manager);
        dialog.exec();
        return PromptAnswer();
    });
    // Runs after the modal call returns, whatever answer or close ended it.
    manager.unload();
}
