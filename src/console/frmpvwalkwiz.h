#pragma once

#include "console/mailingwizardcontroller.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class mdiMain;

// The mailing wizard's view: a window owned by the main window that shows
// the controller's state and forwards what the user types and clicks.
class frmPVWalkWiz : public QWidget
{
  public:
    frmPVWalkWiz(MailingWizardHost host, QWidget *owner);
    ~frmPVWalkWiz() override;

    MailingWizardController &controller() { return m_wizard; }
    void refresh();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // Finish when it is enabled, else Next: what Enter presses.
    QPushButton *defaultButton() const;
    // A step shown anew opens on its first field, or on the default button.
    void focusNewPage();
    static void setConsoleEnabled(bool enabled);
    QWidget *buildPage(int page);
    QWidget *choicePage(const QString &question, QRadioButton *&first, const char *firstName, const QString &firstText,
                        QRadioButton *&second, const char *secondName, const QString &secondText,
                        QComboBox *&picker, const char *pickerName, QLineEdit *&box, const char *boxName,
                        QPushButton *&view, const char *viewName, const QString &viewText);
    QWidget *confirmPage(const QString &text, int index);

    MailingWizardController m_wizard;
    bool m_refreshing = false;
    int m_focusedPage = 0; // the step the focus was last placed on
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_buttons[5] = {};
    QRadioButton *m_usePV = nullptr, *m_createPV = nullptr;
    QLineEdit *m_newName = nullptr, *m_groupDescription = nullptr;
    QComboBox *m_groups = nullptr;
    QRadioButton *m_selectList = nullptr, *m_createList = nullptr;
    QComboBox *m_lists = nullptr;
    QLineEdit *m_listDescription = nullptr;
    QPushButton *m_viewList = nullptr;
    QRadioButton *m_newMessage = nullptr, *m_existingMessage = nullptr;
    QComboBox *m_messages = nullptr;
    QLineEdit *m_messageDescription = nullptr;
    QPushButton *m_viewMessage = nullptr;
    QRadioButton *m_newOptions = nullptr, *m_existingOptions = nullptr;
    QComboBox *m_options = nullptr;
    QLineEdit *m_optionsDescription = nullptr;
    QPushButton *m_viewOptions = nullptr;
    QLineEdit *m_returnName[3] = {}, *m_returnDescription[3] = {};
    QCheckBox *m_showConsole = nullptr;
    QRadioButton *m_sendNow = nullptr, *m_sendLater = nullptr;
};

// The program's single mailing wizard: id_PVWiz shows it (loading it when
// needed), the list, message and delivery-options saves hand their items
// back to it, and the windows that work for it hide and show it again.
class MailingWizardWindows
{
  public:
    MailingWizardWindows(mdiMain &window, MailingWizardLent lent);

    // What the other subsystems lent; a test swaps a routine here.
    MailingWizardLent &lent() { return m_lent; }
    frmPVWalkWiz *loaded() const { return m_view; }

    void show();
    void ReturnValueGoNextPage(const QString &name, const QString &description, int page);
    void HidePVWalkWiz();
    // A message window loads (false) or unloads (true).
    void messageWindowShown(bool shown);

  private:
    MailingWizardHost viewHost();
    void showAgain(bool modal);
    void waitForListWindows();

    mdiMain &m_window;
    MailingWizardLent m_lent;
    QPointer<frmPVWalkWiz> m_view;
};

void registerMailingWizard(MailingWizardWindows &wizard, mdiMain &window);
