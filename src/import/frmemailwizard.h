#pragma once

#include "import/emailwizardcontroller.h"

#include <QDialog>
#include <QTimer>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The address-extraction wizard's window: a thin view over the controller.
// It redraws when the controller changes (during a build at most every
// 50 ms); its close box and Escape go through the controller's close rule.
class frmEmailWizard : public QDialog
{
    Q_OBJECT

  public:
    explicit frmEmailWizard(EmailWizardController &controller, QWidget *parent = nullptr);

    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    QWidget *introPage();
    QWidget *filesPage();
    QWidget *namesPage();
    QWidget *buildPage();
    void scheduleRefresh();
    void refresh();
    void place();

    EmailWizardController &m_controller;
    QTimer m_refresh;
    QLabel *m_lblCaption;
    QStackedWidget *m_picMainWindow;
    QPushButton *m_cmdWizard[EmailWizardController::ButtonCount];
    QButtonGroup *m_types = nullptr;
    QRadioButton *m_optMailBox = nullptr;
    QRadioButton *m_optAscii = nullptr;
    QListWidget *m_lstSelected = nullptr;
    QButtonGroup *m_names = nullptr;
    QPushButton *m_cmdBuild = nullptr;
    QPushButton *m_cmdInterrupt = nullptr;
    QLabel *m_progress[4] = {}; // lblLines, lblCounter1, lblAddrs, lblCounter2
    int m_focusedPage = 0;
};

// LoadWizModal: shows the wizard modally through the prompt seam (window
// "frmEmailWizard") and gives the path of the new list after Finish, else
// the empty text.
QString LoadWizModal(EmailWizardController &wizard);
