#pragma once

#include "shell/documentwindow.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "support/testhome.h"

#include <QPointer>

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

// The console as the main window's tests lend it: a document window
// captioned Plenvox Central, loaded into the attached window at the first
// showing and shown at each.
class ConsoleDouble
{
  public:
    // The showing a main window is built with; attach() names that window.
    mdiMain::ConsoleShow showing()
    {
        return [this](QMdiSubWindow *behind) { show(behind); };
    }
    void attach(mdiMain &window) { m_window = &window; }

    QPointer<DocumentWindow> window; // null until the first showing

  private:
    void show(QMdiSubWindow *behind);

    mdiMain *m_window = nullptr;
};
