#pragma once

class CommandDispatcher;
class ListOperations;
class ListWindowOpener;

// Fills the main window's command slots that open and serve list windows:
// New List, Manage Lists and the List Tools.
void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener, ListOperations &operations);
