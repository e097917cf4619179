#include "listwin/listcommands.h"

#include "listwin/listwindowopener.h"

#include "shell/commanddispatcher.h"

void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener)
{
    ListWindowOpener *lists = &opener;
    commands.setCommand(QStringLiteral("id_FileNewList"), [lists] { lists->createEmptyList(); });
}
