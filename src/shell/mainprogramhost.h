#pragma once

#include "common/mainwindowservices.h"
#include "shell/listenginehost.h"

#include <functional>

class mdiMain;

// The main window as the foundation and the list engine see it, in its two
// roles: the status bar and the windows. The neighbouring windows are lent
// by the composition root when it builds the host. The mailing wizard's
// values are those of the program's state.
class MainProgramHost : public MainWindowServices, public ListEngineHost
{
  public:
    // What the list windows lend: new windows, the presenting of result
    // lists and the summary box.
    struct ListWindows
    {
        std::function<ListWindow *()> newListWindow;
        std::function<void(QString &)> showList;
        std::function<void(const QString &, const QString &)> keepList;
        std::function<AskBox *()> askBox;
    };
    // The selection-criteria builder, lent by the list windows: table, wiz,
    // list file, start text and the import wizard's fields.
    using CriteriaBuilderWindow =
        std::function<QString(const QString &, bool, const QString &, const QString &, const QStringList &)>;
    // The contact-database import wizard while it is loaded, lent by its subsystem.
    using ImportWizardWindow = std::function<ImportWizard *()>;
    // The mailing wizard's hand-back, lent by the mailings subsystem.
    using MailingWizardReturn = std::function<void(const QString &, const QString &, int)>;
    // The console's showing of a changed list, lent by the console.
    using ConsoleListUpdate = std::function<void(const QString &)>;

    // The delivery-options wizard is lent by the mailings subsystem.
    MainProgramHost(mdiMain &window, ListWindows lists, ProfileWizard &profileWizard,
                    CriteriaBuilderWindow criteriaBuilder, ImportWizardWindow importWizard,
                    MailingWizardReturn mailingWizard, ConsoleListUpdate consoleListUpdate);

    // MainWindowServices
    void setStatusText(int panel, const QString &text) override;

    // ListEngineHost
    bool mailingWizardOpen() const override;
    void setMailingWizardListPath(const QString &path) override;
    void showList(QString &path) override;
    void keepList(const QString &path, const QString &reason) override;
    QWidget *activeForm() override;
    QList<MessageWindow *> OpenMessageWindows() override;
    ListWindow *newListWindow() override;
    ImportWizard *importWizard() override;
    AskBox *askBox() override;
    ProfileWizard *profileWizard() override;
    QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL) override;
    void UpdateListInPVDisplay(const QString &strListName) override;
    void ReturnValueGoNextPage(const QString &sReturnString, const QString &sRetDesc, int nPage) override;

  private:
    mdiMain &m_window;
    ListWindows m_lists;
    ProfileWizard &m_profileWizard;
    CriteriaBuilderWindow m_criteriaBuilder;
    ImportWizardWindow m_importWizard;
    MailingWizardReturn m_mailingWizard;
    ConsoleListUpdate m_consoleListUpdate;
};
