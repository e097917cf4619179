/*
 * Asks through input boxes for a message name to save, open or delete, and hands the name to
 * MessageDesk. askMessageByName picks the operation. Saving a new message first asks whether to
 * keep it, then repeats the name question until the desk accepts a name or the user cancels.
 */
#include "messages/frmmessageedit.h"
#include "messages/messagedesk.h"

#include "common/stores/messagestore.h"
#include "platform/ui/prompt.h"
#include "shell/objectnames.h"

#include <optional>

namespace {

// Result codes for the caller; kOk follows an open or a delete.
constexpr int kSave = 0;
constexpr int kDontSave = 1;
constexpr int kCancel = 2;
constexpr int kOk = 3;

const QString kTitle = QStringLiteral("Messages");

// A name typed into an input box, asked again until it is one a message may
// carry; nothing on Cancel.
std::optional<QString> askName(const QString &prompt, const QString &start = {})
{
    for (QString typed = start;;) {
        const std::optional<QString> name = InputBox(prompt, kTitle, typed);
        if (!name)
            return std::nullopt;
        // The name is checked as typed but returned trimmed.
        if (IsValidObjectName(*name))
            return name->trimmed();
        MsgBox(QStringLiteral("A message name may not begin with an apostrophe and may not contain any of \" / \\ ? "
                              ": ; | *"),
               vbExclamation);
        // The refused text is offered again so the user can correct it.
        typed = *name;
    }
}

int save(MessageDesk &desk, bool reopen, frmMessageEdit &window)
{
    MessageWindowController &message = window.controller();
    // Only a new message outside a reopen gets the Yes/No/Cancel question, and No deletes its
    // stored row.
    if (message.isNewMessage() && !reopen) {
        const int answer = MsgBox(QStringLiteral("Save the message '") + window.Caption() + QStringLiteral("'?"),
                                  vbYesNoCancel + vbQuestion, kTitle);
        if (answer == vbCancel)
            return kCancel;
        if (answer == vbNo) {
            desk.DeleteMessage(message.messageName());
            return kDontSave;
        }
    }
    // A refused name keeps the question open.
    for (;;) {
        const std::optional<QString> name = askName(QStringLiteral("Name of the message:"));
        if (!name)
            return kCancel;
        // A new message is saved under the name; an existing one is copied from its caption to the
        // name. A refusal from the desk asks again.
        const bool saved = message.isNewMessage()
                               ? desk.Messagesave(window, *name, QString(), reopen)
                               : desk.MessageSaveAs(window, window.Caption(), *name, QString(), reopen);
        if (saved)
            return kSave;
    }
}

} // namespace

int askMessageByName(MessageDesk &desk, int operation, bool reopen, frmMessageEdit *window)
{
    switch (operation) {
    // 0 saves, 1 opens and any other number deletes.
    case 0:
        return window ? save(desk, reopen, *window) : kCancel;
    case 1:
        if (const std::optional<QString> name = askName(QStringLiteral("Name of the message to open:"))) {
            if (!MessageStore().contains(*name)) {
                MsgBox(QStringLiteral("There is no message named '") + *name + QStringLiteral("'."), vbExclamation);
                return kCancel;
            }
            desk.OpenMessage(*name);
            return kOk;
        }
        return kCancel;
    default:
        if (const std::optional<QString> name = askName(QStringLiteral("Name of the message to delete:"))) {
            // kOk is returned whether or not the deletion was confirmed.
            if (MsgBox(QStringLiteral("Delete the 1 message(s) ?"), vbYesNo + vbQuestion) == vbYes)
                desk.DeleteMessage(*name);
            return kOk;
        }
        return kCancel;
    }
}
