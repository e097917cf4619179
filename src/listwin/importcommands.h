#pragma once

#include "listdb/extractiontarget.h"

#include <QString>

#include <functional>

class CommandDispatcher;
class ListOperations;
class ListWindowOpener;
class mdiMain;

// The import wizards as the import commands start them, lent by the import
// subsystem.
struct ImportWizards
{
    // The address-extraction wizard over mailbox and text files (modal): the
    // list file it filled (an empty path when it was cancelled) and what
    // became of the addresses found.
    std::function<ExtractedList()> NewListInitiate;
    // The contact-database import wizard (modal): the path of the new list,
    // empty, "<Cancel" or "<No Records".
    std::function<QString()> LoadImportWizard;
};

// The main window's import commands: each runs its wizard, presents the new
// list in an untitled list window and shows the List Action Summary.
class ImportCommands
{
  public:
    ImportCommands(ListWindowOpener &opener, ListOperations &operations, ImportWizards wizards);

    void ImportMailbox();
    void ImportContactDatabase();

  private:
    ListWindowOpener &m_opener;
    ListOperations &m_operations;
    ImportWizards m_wizards;
};

// Fills the command slots of the two imports.
void registerImportCommands(CommandDispatcher &commands, ImportCommands &imports);
