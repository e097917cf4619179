#pragma once

#include <QDialog>

class DHTMLEdit;
class GreetingManagerController;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "Greeting Manager": the thin view over the greeting manager. Its controls
// write into the controller as the user changes them; closing it by any way
// hands the HTML view's document back for the save.
class frmMessageGreeting : public QDialog
{
    Q_OBJECT

  public:
    explicit frmMessageGreeting(GreetingManagerController &controller, QWidget *parent = nullptr);

    void done(int result) override;

  private:
    QWidget *addressPage();
    QWidget *salutationPage();
    QWidget *fontPage();
    QWidget *namesPage();
    void showControls();
    void UpdateGreetingControls();
    void cmdOKGreeting_Click();
    void cmdFont_Click();

    GreetingManagerController &m_c;
    QRadioButton *optToPersonalized = nullptr;
    QRadioButton *optToGroup = nullptr;
    QLineEdit *tbGroupToAddress = nullptr;
    QRadioButton *optGreetingPersonalized = nullptr;
    QRadioButton *optGreetingGroup = nullptr;
    QRadioButton *optNoGreeting = nullptr;
    QLineEdit *tbGroupGreeting = nullptr;
    QLineEdit *tbSalutation = nullptr;
    QLineEdit *tbPunctuation = nullptr;
    DHTMLEdit *HTMLView = nullptr;
    QComboBox *ddGreetingSelector = nullptr;
    QCheckBox *chkTitle = nullptr;
    QCheckBox *chkFName = nullptr;
    QCheckBox *chkLName = nullptr;
    QCheckBox *chkMissingFName = nullptr;
    QCheckBox *chkMissingLname = nullptr;
    QLineEdit *tbGenericName = nullptr;
};
