#pragma once

class mdiMain;

// The main window's object commands and its Open List: each open or delete
// command checks that an object of its kind is stored and hands over to the
// chooser, or says that there is nothing to open or delete. Each reports its
// own failures.
namespace ObjectCommands {

void OpenList(mdiMain &window);
void DeleteList(mdiMain &window);
void newMessage();
void OpenMessage(mdiMain &window);
void DeleteMessage(mdiMain &window);
void OpenEmailOptions(mdiMain &window);
void DeleteEmailOptions(mdiMain &window);
void OpenPlenvox(mdiMain &window);
void DeletePlenvox(mdiMain &window);
// A new mailing group, named in the chooser.
void NewPlenvox(mdiMain &window);

} // namespace ObjectCommands

// Sets the object commands on the main window's tools.
void installObjectCommands(mdiMain &window);
