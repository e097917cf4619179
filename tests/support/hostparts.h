#pragma once

#include "shell/mainprogramhost.h"

// What a test that has none of them lends the main window in their place:
// no list window and no import wizard loaded, a criteria builder that
// answers as if cancelled, a mailing wizard that takes nothing back and no
// console to show a changed list.
namespace HostParts {

inline MainProgramHost::ListWindows noListWindows()
{
    return {.newListWindow = []() -> ListWindow * { return nullptr; },
            .showList = [](QString &path) { path.clear(); },
            .askBox = []() -> AskBox * { return nullptr; }};
}

inline QString cancelledCriteria(const QString &, bool, const QString &, const QString &start)
{
    return start;
}

inline ImportWizard *noImportWizard()
{
    return nullptr;
}

inline void noMailingWizard(const QString &, const QString &, int)
{}

inline void noConsole(const QString &)
{}

} // namespace HostParts
