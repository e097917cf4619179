#pragma once

#include "shell/applicationsettings.h"

#include <QString>

#include <memory>

class clsListMgr;
class SettingsFile;

// The main program's program-wide state: one copy of each item for the whole
// run. The program's start makes the one instance and installs it; windows
// read and write it through programState().
struct ProgramState
{
    ProgramState();
    ~ProgramState();

    ApplicationSettings settings;

    // Shared document-window state (0 normal, 1 minimized, 2 maximized): the
    // state a new document window takes; applied once per run to the first.
    qint16 documentWindowState = 0;
    bool documentWindowStateApplied = false;

    // Current selections.
    QString currentDeliveryOptions;
    QString currentGroup;
    QString currentList;
    QString currentMessage;

    // Shared objects.
    std::unique_ptr<SettingsFile> settingsFile;
    std::unique_ptr<clsListMgr> currentMailing;

    // Flags and values.
    bool mailingWizardOpen = false;
    QString mailingWizardListPath; // the list a save hands the open mailing wizard
    bool deliveryOptionsWizardFromConsole = false;
    bool shutDownCancelled = false;
    qint16 untitledMessageCounter = 0;
    QString versionText;
};

// The instance in charge (installed by the program or a test; the caller
// keeps ownership). programState() requires one.
void setProgramState(ProgramState *state);
ProgramState &programState();
bool hasProgramState();

// Shorthand for the settings file of the program's state.
SettingsFile &settingsFile();

// Sets the start values of the current selections, counters and flags,
// prepares the import source types (which also empties the temp folder of
// old list files) and makes the current-mailing object.
void InitializeGlobals(ProgramState &state);
