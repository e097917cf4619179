#include "mailings/mailinggroups.h"

#include "common/stores/groupstore.h"
#include "mailings/consolecontroller.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

void tellSaveFailure(const QString &name, const VbError &error)
{
    MsgBox(QStringLiteral("Error in saving this Plenvox as '") + name + QStringLiteral("'.\r\nError #") +
           QString::number(error.number()) + QStringLiteral("\r\n") + error.description());
}

bool refusedAsMissing(const QString &name, const QString &text)
{
    if (GroupStore().contains(name))
        return false;
    MsgBox(QStringLiteral("The Plenvox Group '") + name + text);
    return true;
}

} // namespace

bool AddMailingGroup(const QString &name, const QString &description)
{
    try {
        GroupStore groups;
        if (groups.contains(name)) {
            MsgBox(QStringLiteral("A Plenvox Group with this name already exists.  Please choose a new name."));
            return false;
        }
        groups.add(name, description);
    } catch (const VbError &error) {
        tellSaveFailure(name, error);
        return false;
    }
    if (ConsoleController *console = ConsoleController::instance()) {
        if (const int row = console->AddPlenvoxToPVDisplay(name); row >= 0)
            console->SelectOutlineRow(row);
    }
    return true;
}

bool UpdateMailingGroupDescription(const QString &name, const QString &description)
{
    try {
        if (refusedAsMissing(name, QStringLiteral("' does not exist.")))
            return false;
        GroupStore().setDescription(name, description);
    } catch (const VbError &error) {
        tellSaveFailure(name, error);
        return false;
    }
    return true;
}

bool DeleteMailingGroup(const QString &name)
{
    try {
        if (refusedAsMissing(name, QStringLiteral("' does not exist, it could have been deleted already.")))
            return false;
        GroupStore().remove(name);
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("The Plenvox Group '") + name + QStringLiteral("' could not be deleted.\r\nError #") +
               QString::number(error.number()) + QStringLiteral("\r\n") + error.description());
        return false;
    }
    if (ConsoleController *console = ConsoleController::instance())
        console->RemovePlenvoxFromPVDisplay(name);
    return true;
}
