/*
 * Holds the installed ProgramState behind a file-local pointer that setProgramState replaces
 * without taking ownership. programState and settingsFile dereference it, so one must be installed
 * before either is called. InitializeGlobals resets the start values.
 */
#include "shell/programstate.h"

#include "shell/settingsfile.h"

#include "common/stores/deliveryoptionsstore.h"
#include "engine/clslistmgr.h"
#include "listdb/importtypes.h"

#include <QtGlobal>

namespace {
ProgramState *g_state = nullptr;
}

ProgramState::ProgramState() = default;
ProgramState::~ProgramState() = default;

void setProgramState(ProgramState *state)
{
    g_state = state;
}

ProgramState &programState()
{
    Q_ASSERT_X(g_state, "programState", "no program state installed");
    return *g_state;
}

bool hasProgramState()
{
    return g_state != nullptr;
}

SettingsFile &settingsFile()
{
    // This also requires the state's settingsFile pointer to have been filled in.
    return *programState().settingsFile;
}

void InitializeGlobals(ProgramState &state)
{
    state.untitledMessageCounter = 0;
    InitImportTypes();
    state.currentDeliveryOptions = QString::fromLatin1(DefaultProfileName);
    state.currentMailing = std::make_unique<clsListMgr>();
    state.mailingWizardOpen = false;
    state.deliveryOptionsWizardFromConsole = false;
}
