#pragma once

class CommandDispatcher;
class ListWindowOpener;

// Fills the main window's command slots that open and serve list windows.
void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener);
