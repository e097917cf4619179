/*
 * Registers the list commands with the dispatcher. The two menu commands build a fresh ChoiceMenu
 * each time they run, show it modally, and then give the keyboard to the active form. The tool
 * commands call ListOperations directly. The lambdas hold plain pointers to the dispatcher, opener
 * and operations, so these must outlive the registered commands.
 */
#include "listwin/listcommands.h"

#include "listwin/listchoicemenus.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"

void registerListCommands(CommandDispatcher &commands, ListWindowOpener &opener, ListOperations &operations,
                          POPWizardLoader popWizard)
{
    ListWindowOpener *lists = &opener;
    ListOperations *ops = &operations;
    CommandDispatcher *c = &commands;
    // The window a menu's command leaves active takes the keys afterwards.
    auto focusActive = [lists] {
        if (QWidget *active = lists->frame().activeForm())
            active->setFocus();
    };
    // popWizard is copied into the command, so the caller's copy may go away.
    commands.setCommand(QStringLiteral("id_FileNewList"), [c, lists, focusActive, popWizard] {
        ChoiceMenu menu = newListMenu(*c, *lists, popWizard);
        showChoiceMenu(menu);
        // Focus moves once the menu has closed, whether or not an entry ran.
        focusActive();
    });
    commands.setCommand(QStringLiteral("id_ManageLists"), [ops, focusActive, popWizard] {
        ChoiceMenu menu = manageListsMenu(*ops, popWizard);
        showChoiceMenu(menu);
        focusActive();
    });
    commands.setCommand(QStringLiteral("id_ToolsMergeLists"), [ops] { ops->MergeLists(); });
    commands.setCommand(QStringLiteral("id_ToolsCleanList"), [ops] { ops->cleanList(); });
    commands.setCommand(QStringLiteral("id_ToolsFindDuplicates"), [ops] { ops->findDuplicates(); });
    commands.setCommand(QStringLiteral("id_ToolsFilter"), [ops] { ops->filterList(); });
    commands.setCommand(QStringLiteral("id_ToolsExportList"), [ops] { ops->exportList(); });
}
