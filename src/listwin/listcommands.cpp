#include "listwin/listcommands.h"

#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "shell/commanddispatcher.h"

void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener, ListOperations &operations)
{
    ListWindowOpener *lists = &opener;
    ListOperations *ops = &operations;
    commands.setCommand(QStringLiteral("id_FileNewList"), [lists] { lists->createEmptyList(); });
    commands.setCommand(QStringLiteral("id_ToolsMergeLists"), [ops] { ops->MergeLists(); });
    commands.setCommand(QStringLiteral("id_ToolsCleanList"), [ops] { ops->cleanList(); });
    commands.setCommand(QStringLiteral("id_ToolsFindDuplicates"), [ops] { ops->findDuplicates(); });
    commands.setCommand(QStringLiteral("id_ToolsFilter"), [ops] { ops->filterList(); });
    commands.setCommand(QStringLiteral("id_ToolsExportList"), [ops] { ops->exportList(); });
}
