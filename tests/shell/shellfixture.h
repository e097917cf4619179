#pragma once

#include "shell/programstate.h"
#include "support/testhome.h"

// A program folder with the program-wide state installed and its settings
// file at Plenvox.ini, for the life of each test.
class ShellTest : public HomeTest
{
  protected:
    ShellTest();
    ~ShellTest() override;

    // The settings file's text.
    QString settingsText() const;

    ProgramState state;
};
