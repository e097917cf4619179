#pragma once

#include "common/mainwindowservices.h"
#include "listdb/listdbhost.h"

class mdiMain;

// What the foundation and the list engine ask of the main window, answered
// by the real one. Windows that are not built yet (list windows, wizards,
// summary box, console) answer as absent.
class MainProgramHost : public MainWindowServices, public ListEngineHost
{
  public:
    explicit MainProgramHost(mdiMain &window);

    // MainWindowServices
    void setStatusText(int panel, const QString &text) override;
    void showList(QString &path) override;

    // ListEngineHost
    void setStatusPanel(int panel, const QString &text) override;
    QWidget *activeForm() override;
    QList<MessageWindow *> OpenMessageWindows() override;
    ListWindow *newListWindow() override;
    ImportWizard *importWizard() override;
    EmailWizard *emailWizard() override;
    AskBox *askBox() override;
    ProfileWizard *profileWizard() override;
    QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL) override;
    void UpdateListInPVDisplay(const QString &strListName) override;
    void ReturnValueGoNextPage(const QString &sReturnString, const QString &sRetDesc, int nPage) override;

  private:
    mdiMain &m_window;
};
