/*
 * Turns each open and delete command into a check-then-choose step. chooseStored asks the chooser
 * which names it would offer; if there are any, it opens the chooser through OpenSaveDelete, and
 * otherwise it shows the kind's message. All of this runs inside reportCommandFailure under the
 * command's procedure name. The constants pair each kind with its operation and texts, and
 * installObjectCommands binds tool IDs to these functions on the window's dispatcher.
 */
#include "shell/objectcommands.h"

#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"
#include "shell/opendeletechooser.h"

#include "platform/ui/prompt.h"

namespace {

// What an open or delete command of one kind offers and says when there is nothing to offer.
struct ObjectCommand
{
    const char *procedure; // its name in the failure message
    ObjectKind kind;
    // An OpenDeleteChooser operation value, handed unchanged to OpenSaveDelete.
    int operation;
    const char *noneText;
    const char *noneTitle; // none: the program's title
};

// One entry per command; a null noneTitle becomes a null string when passed to MsgBox.
constexpr ObjectCommand kOpenList{"OpenList", ObjectKind::List, OpenDeleteChooser::Open, "There are no lists to open.",
                                  "No Lists"};
constexpr ObjectCommand kDeleteList{"deleteList", ObjectKind::List, OpenDeleteChooser::Delete,
                                    "There are no lists to delete.", "No Lists"};
constexpr ObjectCommand kOpenMessage{"OpenMessage", ObjectKind::Message, OpenDeleteChooser::Open,
                                     "There are no messages available", nullptr};
constexpr ObjectCommand kDeleteMessage{"DeleteMessage", ObjectKind::Message, OpenDeleteChooser::Delete,
                                       "There are no messages available.", nullptr};
constexpr ObjectCommand kOpenEmailOptions{"OpenEmailOptions", ObjectKind::DeliveryOptions, OpenDeleteChooser::Open,
                                          "There are no plenvox delivery options to open",
                                          "No Plenvox Delivery Options Available"};
constexpr ObjectCommand kDeleteEmailOptions{
    "DeleteEmailOptions", ObjectKind::DeliveryOptions, OpenDeleteChooser::Delete,
    "There are no plenvox delivery options to delete.", "No Plenvox Delivery Options Available"};
constexpr ObjectCommand kOpenPlenvox{"OpenPlenvox", ObjectKind::Group, OpenDeleteChooser::Open,
                                     "There are no plenvox groups to open.", "No Plenvox Groups"};
constexpr ObjectCommand kDeletePlenvox{"DeletePlenvox", ObjectKind::Group, OpenDeleteChooser::Delete,
                                       "There are no plenvox groups to delete.", "No Plenvox Groups Available"};

void chooseStored(const ObjectCommand &command, mdiMain &window)
{
    reportCommandFailure(
        [&] {
            // Counted as the chooser offers them: an untitled message's row is
            // not one to pick.
            if (!OpenDeleteChooser::offeredNames(command.kind).isEmpty())
                OpenSaveDelete(int(command.kind), command.operation, true, &window);
            else
                MsgBox(QLatin1String(command.noneText), vbOKOnly, QLatin1String(command.noneTitle));
        },
        QLatin1String(command.procedure));
}

} // namespace

namespace ObjectCommands {

void OpenList(mdiMain &window)
{
    chooseStored(kOpenList, window);
}

void DeleteList(mdiMain &window)
{
    chooseStored(kDeleteList, window);
}

void newMessage()
{
    // Creating a message needs no stored one, so no count is checked first.
    reportCommandFailure([] { storedObjectServices().messages.newMessage(); }, QStringLiteral("newMessage"));
}

void OpenMessage(mdiMain &window)
{
    chooseStored(kOpenMessage, window);
}

void DeleteMessage(mdiMain &window)
{
    chooseStored(kDeleteMessage, window);
}

void OpenEmailOptions(mdiMain &window)
{
    chooseStored(kOpenEmailOptions, window);
}

void DeleteEmailOptions(mdiMain &window)
{
    chooseStored(kDeleteEmailOptions, window);
}

void OpenPlenvox(mdiMain &window)
{
    chooseStored(kOpenPlenvox, window);
}

void DeletePlenvox(mdiMain &window)
{
    chooseStored(kDeletePlenvox, window);
}

void NewPlenvox(mdiMain &window)
{
    // A new group needs no stored one, so nothing is counted before the chooser opens in its save
    // mode.
    OpenSaveDelete(int(ObjectKind::Group), OpenDeleteChooser::SaveNew, true, &window);
}

} // namespace ObjectCommands

void installObjectCommands(mdiMain &window)
{
    using namespace ObjectCommands;
    CommandDispatcher &c = window.commands();
    // The commands capture the window by pointer; the dispatcher receiving them belongs to that
    // window, through its m_commands.
    mdiMain *w = &window;
    // newMessage needs no window, so its lambda captures nothing.
    c.setCommand(QStringLiteral("id_FileNewMessage"), [] { newMessage(); });
    c.setCommand(QStringLiteral("id_NewPV"), [w] { NewPlenvox(*w); });
    c.setCommand(QStringLiteral("id_FileOpenList"), [w] { OpenList(*w); });
    c.setCommand(QStringLiteral("id_FileOpenMessage"), [w] { OpenMessage(*w); });
    c.setCommand(QStringLiteral("id_FileOpenPlenvoxSetup"), [w] { OpenEmailOptions(*w); });
    c.setCommand(QStringLiteral("id_OpenPV"), [w] { OpenPlenvox(*w); });
    c.setCommand(QStringLiteral("id_FileDeleteList"), [w] { DeleteList(*w); });
    c.setCommand(QStringLiteral("id_FileDeleteMessage"), [w] { DeleteMessage(*w); });
    c.setCommand(QStringLiteral("id_FileDeletePlenvoxSetup"), [w] { DeleteEmailOptions(*w); });
    c.setCommand(QStringLiteral("id_DeletePV"), [w] { DeletePlenvox(*w); });
}
