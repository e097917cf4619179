#include "listwin/listcommands.h"

#include "listwin/listchoicemenus.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "shell/commanddispatcher.h"

void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener, ListOperations &operations)
{
    ListWindowOpener *lists = &opener;
    ListOperations *ops = &operations;
    CommandDispatcher *c = &commands;
    commands.setCommand(QStringLiteral("id_FileNewList"), [c, lists] {
        ChoiceMenu menu = newListMenu(*c, *lists);
        showChoiceMenu(menu);
    });
    commands.setCommand(QStringLiteral("id_ManageLists"), [ops] {
        ChoiceMenu menu = manageListsMenu(*ops);
        showChoiceMenu(menu);
    });
    commands.setCommand(QStringLiteral("id_ToolsMergeLists"), [ops] { ops->MergeLists(); });
    commands.setCommand(QStringLiteral("id_ToolsCleanList"), [ops] { ops->cleanList(); });
    commands.setCommand(QStringLiteral("id_ToolsFindDuplicates"), [ops] { ops->findDuplicates(); });
    commands.setCommand(QStringLiteral("id_ToolsFilter"), [ops] { ops->filterList(); });
    commands.setCommand(QStringLiteral("id_ToolsExportList"), [ops] { ops->exportList(); });
}
