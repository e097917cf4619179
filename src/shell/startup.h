#pragma once

#include <functional>
#include <optional>

class QString;

class InstanceLock;
class mdiMain;
struct ProgramState;

// The main program's start, in two halves around the main window.

// The start-up step that belongs to the mailings; the composition root hands
// it over: writes the default delivery-options file from the sender address
// and mail server when it is missing, true when it wrote it.
using DefaultMailEventCheck = std::function<bool(const QString &senderAddress, const QString &mailServer)>;

// Folders, the single-copy lock, settings file, program-wide state, the
// default delivery-options file (named in the settings when it is written)
// and the system database. Returns an exit code when the program must end:
// another copy runs from this folder, or the system database cannot be used
// (the user has been told).
std::optional<int> PrepareProgram(ProgramState &state, InstanceLock &lock,
                                  const DefaultMailEventCheck &ensureDefaultMailEvent);

// The start-up checks that belong to the list windows (they may show a
// window); the composition root hands them over.
struct ListStartChecks
{
    std::function<void()> synchronizeLists;     // the list registry against the list folder
    std::function<void()> verifyDefaultProfile; // the default delivery options exist
};

// Loads and shows the main window, then runs the start-up checks of the list
// registry, the list files and the default delivery options.
void ShowMainWindowAndCheck(mdiMain &window, ProgramState &state, const ListStartChecks &checks);

// Clears a read-only mark of the system database file (at start and exit).
void ClearSystemDatabaseReadOnly();
