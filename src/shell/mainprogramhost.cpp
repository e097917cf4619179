/*
 * Implements both host interfaces over the main window and the callbacks handed to the
 * constructor, so most members forward in one line. Window queries go to mdiMain, and list windows
 * and the summary box go to the ListWindows callbacks. The mailing wizard's flag and list path
 * live in the program state, and the other neighbours come from their lent callbacks or reference.
 */
#include "shell/mainprogramhost.h"

#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/statusbar.h"

MainProgramHost::MainProgramHost(mdiMain &window, ListWindows lists, ProfileWizard &profileWizard,
                                 CriteriaBuilderWindow criteriaBuilder, ImportWizardWindow importWizard,
                                 MailingWizardReturn mailingWizard, ConsoleListUpdate consoleListUpdate)
    : m_window(window)
    , m_lists(std::move(lists))
    , m_profileWizard(profileWizard)
    , m_criteriaBuilder(std::move(criteriaBuilder))
    , m_importWizard(std::move(importWizard))
    , m_mailingWizard(std::move(mailingWizard))
    , m_consoleListUpdate(std::move(consoleListUpdate))
{}

void MainProgramHost::setStatusText(int panel, const QString &text)
{
    // Panels are numbered from 1; a number outside 1 to PanelCount, such as 0, is dropped without
    // touching the status bar.
    if (panel >= 1 && panel <= StatusBar::PanelCount)
        m_window.staMain()->setPanelText(panel, text);
}

void MainProgramHost::showList(QString &path)
{
    m_lists.showList(path);
}

void MainProgramHost::keepList(const QString &path, const QString &reason)
{
    m_lists.keepList(path, reason);
}

bool MainProgramHost::mailingWizardOpen() const
{
    return programState().mailingWizardOpen;
}

void MainProgramHost::setMailingWizardListPath(const QString &path)
{
    programState().mailingWizardListPath = path;
}

QWidget *MainProgramHost::activeForm()
{
    return m_window.activeForm();
}

QList<MessageWindow *> MainProgramHost::OpenMessageWindows()
{
    QList<MessageWindow *> windows;
    // Only windows of the message-window collection that implement MessageWindow are returned, in
    // the collection's order; the rest are skipped.
    for (QWidget *window : m_window.messageWindows().windows())
        if (auto *message = dynamic_cast<MessageWindow *>(window))
            windows.append(message);
    return windows;
}

ListWindow *MainProgramHost::newListWindow()
{
    return m_lists.newListWindow();
}

ImportWizard *MainProgramHost::importWizard()
{
    return m_importWizard();
}

AskBox *MainProgramHost::askBox()
{
    return m_lists.askBox();
}

ProfileWizard *MainProgramHost::profileWizard()
{
    // Returns the lent wizard's address, so unlike the other neighbours it is never null.
    return &m_profileWizard;
}

QString MainProgramHost::ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName,
                                       const QString &strInitSQL)
{
    // The builder opened from the import wizard offers the wizard's fields.
    const ImportWizard *wizard = wiz ? m_importWizard() : nullptr;
    // When wiz is false, or the import wizard is not loaded, the builder gets an empty field list.
    return m_criteriaBuilder(tblName, wiz, fName, strInitSQL, wizard ? wizard->chosenFields() : QStringList());
}

void MainProgramHost::UpdateListInPVDisplay(const QString &strListName)
{
    m_consoleListUpdate(strListName);
}

void MainProgramHost::ReturnValueGoNextPage(const QString &sReturnString, const QString &sRetDesc, int nPage)
{
    m_mailingWizard(sReturnString, sRetDesc, nPage);
}
