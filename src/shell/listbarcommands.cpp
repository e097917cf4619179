/*
 * Turns a list-bar click into its tool's command by looking the caption up in the item table.
 */
#include "shell/listbarcommands.h"

#include "shell/commanddispatcher.h"
#include "shell/listbar.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"

#include "platform/ui/prompt.h"

void albMain_ListItemClick(mdiMain &window, const QString &caption)
{
    if (programState().mailingWizardOpen) {
        Beep();
        return;
    }
    // An unknown caption does nothing; the first matching item ends the loop even when the limit
    // refuses its command.
    for (const ListbarItemSpec &item : listbarItems()) {
        if (caption != QLatin1String(item.caption))
            continue;
        const QString toolId = QLatin1String(item.toolId);
        if (!CommandDispatcher::refusedAtLimit(toolId))
            window.commands().run(toolId, QStringLiteral("albMain_ListItemClick"));
        return;
    }
}
