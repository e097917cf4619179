#pragma once

#include "mailbox/popwizard.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

// Opens the POP3 wizard modally in a mode (1 returned mail, 2 subscriptions,
// 3 mailbox import) and returns when it has closed; Finish's work is the
// result. Its sessions go to popPort (a test's server).
void LoadPOPWizard(int iWizType, POPWizard::Host host, quint16 popPort = 110);

// The wizard's window: a thin view over POPWizard.
class frmPOPWizard : public QDialog
{
    Q_OBJECT
  public:
    explicit frmPOPWizard(POPWizard &wizard, QWidget *parent = nullptr);

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

  private:
    QWidget *accountPage();
    QWidget *retrievalPage();
    QWidget *phrasePage();
    QWidget *usePage();
    QWidget *listPage();
    QWidget *runPage();
    void refresh();
    void fillTree();
    // The tree's ticks as the phrase tree holds them.
    void showChecks();
    void afterStep();

    POPWizard &m_wizard;
    bool m_refreshing = false;
    QLabel *lblCaption;
    QStackedWidget *picMainWindow;
    QPushButton *cmdWizard[5];
    QComboBox *ddAccountName;
    QLineEdit *txtUserName, *txtPassword, *txtPOPHostName;
    QCheckBox *chkRememberPassword, *chkDeleteMailFromServer;
    QPushButton *cmdRemove, *cmdAdd;
    QRadioButton *optFilterMethod[3];
    QTreeWidget *tvSubjectLines;
    QPushButton *cmdSubjectAdd, *cmdSubjectRemove, *cmdAddCatagory, *cmdDeleteCatagory;
    QRadioButton *optMethod[2];
    QCheckBox *chkSaveCreatedList;
    QRadioButton *optAction[2];
    QListWidget *lstApplicableLists;
    QListWidget *lstStatus;
    QPushButton *cmdBuild, *cmdCancel;
    QLabel *lblStatus2;
};
