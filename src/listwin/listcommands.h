#pragma once

#include "listwin/listchoicemenus.h"

class CommandDispatcher;
class ListOperations;
class ListWindowOpener;

// Fills the main window's command slots that open and serve list windows:
// New List, Manage Lists and the List Tools; the menus reach the POP3 wizard.
void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener, ListOperations &operations,
                          POPWizardLoader popWizard);
