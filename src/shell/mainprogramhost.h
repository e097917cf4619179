#pragma once

#include "common/mainwindowservices.h"
#include "common/listwindowhost.h"

#include <functional>

class mdiMain;

// The main window as the foundation and the list engine see it, in its two
// roles: the status bar and the windows. The windows are lent by the
// composition root through the setters below; one not lent answers as
// absent. The mailing wizard's values are those of the program's state.
class MainProgramHost : public MainWindowServices, public ListEngineHost
{
  public:
    explicit MainProgramHost(mdiMain &window);

    // What the list windows lend: new windows, the presenting of result
    // lists and the summary box.
    struct ListWindows
    {
        std::function<ListWindow *()> newListWindow;
        std::function<void(QString &)> showList;
        std::function<AskBox *()> askBox;
    };
    void setListWindows(ListWindows lists) { m_lists = std::move(lists); }
    // The delivery-options wizard, lent by the mailings subsystem.
    void setProfileWizard(ProfileWizard *wizard) { m_profileWizard = wizard; }
    // The selection-criteria builder, lent by the list windows.
    using CriteriaBuilderWindow = std::function<QString(const QString &, bool, const QString &, const QString &)>;
    void setCriteriaBuilder(CriteriaBuilderWindow builder) { m_criteriaBuilder = std::move(builder); }
    // The contact-database import wizard while it is loaded, lent by its subsystem.
    void setImportWizard(std::function<ImportWizard *()> wizard) { m_importWizard = std::move(wizard); }
    // The mailing wizard's hand-back, lent by the mailings subsystem.
    using MailingWizardReturn = std::function<void(const QString &, const QString &, int)>;
    void setMailingWizard(MailingWizardReturn wizard) { m_mailingWizard = std::move(wizard); }

    // MainWindowServices
    void setStatusText(int panel, const QString &text) override;

    // ListEngineHost
    bool mailingWizardOpen() const override;
    void setMailingWizardListPath(const QString &path) override;
    void showList(QString &path) override;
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
    ProfileWizard *m_profileWizard = nullptr;
    CriteriaBuilderWindow m_criteriaBuilder;
    std::function<ImportWizard *()> m_importWizard;
    MailingWizardReturn m_mailingWizard;
};
