/*
 * Holds the POP3 account page's state in plain fields and turns the page's events into reads and
 * writes of the account store. Selecting an item does one of two things: the "<New Account>" entry
 * empties the boxes, and any other item loads that account and decodes its stored password. Edits
 * set the change flags and rerun the button rule. Add either inserts a new named account or
 * updates the selected one, and both paths go through the password encoder, which can refuse a
 * password that is too long. After a store, afterStore clears the change flags so the wizard's
 * page check sees the page as saved. Store faults are caught here and are never passed on to the
 * caller.
 */
#include "mailbox/popaccountpage.h"

#include "common/frmpvinputbox.h"
#include "common/stores/pop3accountstore.h"
#include "mailbox/pop3password.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The stored form, or nothing after telling the user it cannot be kept.
std::optional<QString> storedPassword(const QString &password)
{
    // EncodePOPPassword gives nothing when the stored form would not fit its column. The user is
    // warned once here, quoting MaxRememberedPasswordBytes, so callers need only return.
    const std::optional<QString> stored = EncodePOPPassword(password);
    if (!stored)
        MsgBox(QStringLiteral("The password is too long to be remembered (at most %1 characters).")
                   .arg(MaxRememberedPasswordBytes),
               vbExclamation);
    return stored;
}

void reportStoreFailure(const VbError &e)
{
    MsgBox(QStringLiteral("The POP accounts could not be read or written.") + CrLf + e.description(), vbExclamation);
}

} // namespace

void POPAccountPage::FillAccountList()
{
    QStringList ids;
    try {
        // On a store fault ids stays empty, so the list still gets its leading new-account entry
        // and the page stays usable.
        ids = Pop3AccountStore().accountIds();
    } catch (const VbError &e) {
        reportStoreFailure(e);
    }
    // NewAccount always comes first, so index 0 is the new-account entry that selectItem(0) below
    // picks; that call also empties the boxes and disables Remove.
    items = QStringList{NewAccount} + ids;
    emptyBoxes();
    removeEnabled = false;
    selectItem(0);
}

void POPAccountPage::LoadPOPAccount(const QString &accountName)
{
    emptyBoxes();
    // Cleared first so that an account that is missing or unreadable leaves Remember Password
    // unchecked.
    rememberPassword = false;
    std::optional<Pop3Account> account;
    try {
        account = Pop3AccountStore().find(accountName);
    } catch (const VbError &e) {
        reportStoreFailure(e);
    }
    if (!account)
        return;
    userName = account->UserName;
    // An empty decoded password reads as none remembered, so the box is checked only when one
    // comes back. A stored form the decoder does not recognise also decodes to the empty text.
    password = DecodePOPPassword(account->Password);
    rememberPassword = !password.isEmpty();
    host = account->ServerName;
    // Marks the freshly loaded values as unchanged and turns the button caption to Update.
    afterStore();
}

bool POPAccountPage::UpdatePOPAccount(const QString &accountName, const QString &user, const QString &passwordText,
                                      const QString &hostName)
{
    // Encoding comes first, so a password too long to keep stops the update before the store is
    // touched; the warning has already been shown.
    const std::optional<QString> stored = storedPassword(passwordText);
    if (!stored)
        return false;
    try {
        Pop3AccountStore().update({accountName, user, *stored, hostName});
    } catch (const VbError &e) {
        reportStoreFailure(e);
        return false;
    }
    return true;
}

int POPAccountPage::FindComboItem(const QStringList &list, const QString &text)
{
    const qsizetype at = list.indexOf(text);
    // A name not in the list falls back to the new-account entry: indexOf gives -1, so the result
    // is 0.
    return at < 0 ? 0 : int(at);
}

void POPAccountPage::selectItem(int index)
{
    selected = index;
    if (selectedText() == NewAccount) {
        removeEnabled = false;
        emptyBoxes();
        return;
    }
    // Remove is enabled after any real account is selected, whether or not the load found it.
    LoadPOPAccount(selectedText());
    removeEnabled = true;
}

void POPAccountPage::editUserName(const QString &text)
{
    userName = text;
    mbAccountChanged = true;
    applyButtonRule();
}

void POPAccountPage::editHost(const QString &text)
{
    host = text;
    mbAccountChanged = true;
    applyButtonRule();
}

void POPAccountPage::editPassword(const QString &text)
{
    password = text;
    // A password typed while Remember Password is off will not be stored, so it does not count as
    // a change for the wizard's save prompt.
    if (rememberPassword)
        mbPasswordChanged = true;
    applyButtonRule();
}

void POPAccountPage::clickRememberPassword(bool checked)
{
    rememberPassword = checked;
    // Toggling always counts as a password change. Checked, the next store writes the typed
    // password; unchecked, it writes the encoding of the empty text in place of the stored one.
    mbPasswordChanged = true;
    applyButtonRule();
}

void POPAccountPage::applyButtonRule()
{
    addCaption =
        selectedText() == NewAccount ? QStringLiteral("Add this Account") : QStringLiteral("Update this Account");
    addEnabled = true;
    // Without both a user name and a host there is nothing worth saving, so Add is disabled and
    // the account change flag is dropped as well.
    if (userName.isEmpty() || host.isEmpty()) {
        addEnabled = false;
        mbAccountChanged = false;
    }
}

// Nothing is left to add once the boxes are empty.
void POPAccountPage::emptyBoxes()
{
    userName.clear();
    password.clear();
    host.clear();
    addEnabled = false;
}

void POPAccountPage::afterStore()
{
    mbAccountChanged = false;
    mbPasswordChanged = false;
    addEnabled = false;
    addCaption = QStringLiteral("Update this Account");
}

// The password is stored only when Remember Password is checked.
bool POPAccountPage::InsertPOPAccount(const QString &accountName)
{
    // With Remember Password off the empty text is encoded, so the new account is stored without a
    // password.
    const std::optional<QString> stored = storedPassword(rememberPassword ? password : QString());
    if (!stored)
        return false;
    try {
        Pop3AccountStore().add({accountName, userName, *stored, host});
    } catch (const VbError &) {
        // No message here: clickAdd shows its own failure message when this returns false.
        return false;
    }
    afterStore();
    return true;
}

bool POPAccountPage::updateSelectedAccount()
{
    if (!UpdatePOPAccount(selectedText(), userName, rememberPassword ? password : QString(), host))
        return false;
    afterStore();
    return true;
}

void POPAccountPage::clickAdd()
{
    // For an existing account the button reads Update and stores in place; only the new-account
    // entry asks for a name.
    if (selectedText() != NewAccount) {
        updateSelectedAccount();
        return;
    }
    QString typed;
    if (!ShowInputBox(QStringLiteral("Enter a name for your POP account:") + CrLf + QStringLiteral("(eg: Work Email)"),
                      {}, typed))
        return;
    const std::optional<QString> name = typed;
    if (*name == NewAccount) {
        MsgBox(QStringLiteral("An account may not be named ") + NewAccount +
                   QStringLiteral(", please choose another name."),
               vbExclamation);
        return;
    }
    bool exists = false;
    try {
        // A store fault while checking leaves exists false, so the insert is still tried and its
        // own failure message follows.
        exists = Pop3AccountStore().contains(*name);
    } catch (const VbError &) {
    }
    if (exists) {
        MsgBox(QStringLiteral("This account already exists, please choose another name."), vbExclamation);
        return;
    }
    if (!InsertPOPAccount(*name)) {
        MsgBox(QStringLiteral("Unable to add your new account. Verify the Account Name you typed in and try again."),
               vbExclamation);
        emptyBoxes();
        return;
    }
    // The reload brings back the stored password only: one typed but not
    // to be remembered is kept for this run, as an update keeps it.
    const QString typedPassword = password;
    FillAccountList();
    selectItem(FindComboItem(items, *name));
    password = typedPassword;
}

void POPAccountPage::clickRemove()
{
    if (selectedText() == NewAccount)
        return;
    const QString question = QStringLiteral("Are you sure you want to delete the account:") + CrLf + CrLf +
                             QStringLiteral("     \"") + selectedText() + QStringLiteral("\"") + CrLf;
    // Only an explicit Yes deletes; any other answer leaves the account as it is.
    if (MsgBox(question, vbYesNo + vbQuestion, QStringLiteral("Delete Confirmation")) != vbYes)
        return;
    try {
        Pop3AccountStore().remove(selectedText());
    } catch (const VbError &e) {
        reportStoreFailure(e);
    }
    // The list is rebuilt even after a failed removal, which also reselects the new-account entry
    // and empties the boxes.
    FillAccountList();
}
