#pragma once

#include "engine/clslistmgr.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/mailingfixture.h"
#include "support/testhome.h"

// A program folder with its data folders and system database, and the
// program state main() makes over it, for tests that build the program.
class ProgramHomeTest : public HomeTest
{
  protected:
    ProgramHomeTest()
    {
        home.makeDataFolders();
        MailingFixture::makeSystemDatabase();
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.currentMailing = std::make_unique<clsListMgr>();
        setProgramState(&state);
    }
    ~ProgramHomeTest() override { setProgramState(nullptr); }

    ProgramState state;
};
