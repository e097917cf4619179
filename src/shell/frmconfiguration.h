#pragma once

#include "shell/optionscontroller.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class mdiMain;

// The Options dialog "Plenvox Options": five tabs over OptionsController.
class frmConfiguration : public QDialog
{
    Q_OBJECT
  public:
    // exec()'s answer when "About Plenvox" was pressed: the caller shows the
    // About window and runs the dialog again.
    static constexpr int AboutRequested = 2;

    frmConfiguration(ApplicationSettings &settings, SettingsFile &file, bool startPVCentral,
                     QWidget *parent = nullptr);

    OptionsController &controller() { return m_controller; }
    // Whether OK kept the values (the main window then takes the console flag).
    bool kept() const { return m_kept; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *mailServerTab();
    QWidget *displayTab();
    QWidget *sendSettingsTab();
    QWidget *wordWrapTab();
    QWidget *textOnlyTab();
    void showDomainControls();
    void showWordWrap(bool selectAll);
    void cmdAdd_Click();
    void OKBtn_Click();
    // Brings the tab holding a refused box to the front and selects its text.
    void showRefusedBox(const QString &name);
    void cmdAbout_Click();

    OptionsController m_controller;
    QTabWidget *m_tabs;
    QLineEdit *m_smtpServer;
    QLineEdit *m_smtpPort;
    QCheckBox *m_chkPVCentral;
    QCheckBox *m_chkFROMUseBracket;
    QCheckBox *m_chkRCPTUseBracket;
    QLineEdit *m_txtWordWrap;
    QScrollBar *m_updnWordWrap;
    QRadioButton *m_optTextOnly[2];
    QLineEdit *m_txtDomain;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdRemove;
    QListWidget *m_lstDomains;
    bool m_kept = false;
    bool m_syncing = false;
};

// ID_Options: shows the dialog modally for the main window; OK's values
// take effect at once.
void showOptions(mdiMain &window);
