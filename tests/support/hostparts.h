#pragma once

#include "shell/mainprogramhost.h"

class QMdiSubWindow;

// What a test that has none of them lends the main window in their place:
// no list window and no import wizard loaded, a criteria builder that
// answers as if cancelled, a mailing wizard that takes nothing back and no
// console to show a changed list or to show at all.
namespace HostParts {

inline MainProgramHost::ListWindows noListWindows()
{
    return {.newListWindow = []() -> ListWindow * { return nullptr; },
            .showList = [](QString &path) { path.clear(); },
            .keepList = [](const QString &, const QString &) {},
            .askBox = []() -> AskBox * { return nullptr; }};
}

inline QString cancelledCriteria(const QString &, bool, const QString &, const QString &start, const QStringList &)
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

// The showing of a main window's console in a test that has none.
inline void noConsoleToShow(QMdiSubWindow *)
{}

// The list engine's host of a test without a main window: no window is
// loaded, a list to show opens nowhere, the criteria builder answers as if
// cancelled and nothing listens for a saved list. In charge while it lives.
class NoWindows : public ListEngineHost
{
  public:
    NoWindows() { setListEngineHost(this); }
    ~NoWindows() override { setListEngineHost(nullptr); }
    bool mailingWizardOpen() const override { return false; }
    void setMailingWizardListPath(const QString &) override {}
    void showList(QString &path) override { path.clear(); }
    void keepList(const QString &, const QString &) override {}
    QWidget *activeForm() override { return nullptr; }
    QList<MessageWindow *> OpenMessageWindows() override { return {}; }
    ListWindow *newListWindow() override { return nullptr; }
    ImportWizard *importWizard() override { return nullptr; }
    AskBox *askBox() override { return nullptr; }
    ProfileWizard *profileWizard() override { return nullptr; }
    QString ShowSQLDialog(const QString &, bool, const QString &, const QString &start) override { return start; }
    void UpdateListInPVDisplay(const QString &) override {}
    void ReturnValueGoNextPage(const QString &, const QString &, int) override {}
};

} // namespace HostParts
