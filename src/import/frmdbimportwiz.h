#pragma once

#include "import/dbimportwizardcontroller.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TrayLabel;

// The contact-database import wizard's window: a thin view over the
// controller. It redraws when the controller changes (during a build or a
// count at most every 50 ms); its close box and Escape go through the
// controller's close rule.
class frmDBImportWiz : public QDialog
{
    Q_OBJECT

  public:
    explicit frmDBImportWiz(DBImportWizardController &controller, QWidget *parent = nullptr);
    ~frmDBImportWiz() override;

    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    QWidget *typePage();
    QWidget *filePage();
    QWidget *tablePage();
    QWidget *fieldsPage();
    QWidget *filterPage();
    QWidget *buildPage();
    void scheduleRefresh();
    void refresh();
    void place();
    void focusStep(QWidget *page);
    static void showRows(QListWidget *list, const QStringList &rows, int current);

    DBImportWizardController &m_controller;
    QTimer m_refresh;
    QLabel *m_lblHeading;
    QStackedWidget *m_picMainWindow;
    QPushButton *m_cmdWizard[DBImportWizardController::ButtonCount];
    QListWidget *m_lstDBTypes = nullptr;
    QComboBox *m_drvSource = nullptr;
    QListWidget *m_dirSource = nullptr;
    QListWidget *m_filSource = nullptr;
    QLabel *m_lblOpenedFolder = nullptr;
    QLabel *m_lblQuickImport = nullptr;
    QLabel *m_lblQuickLabel = nullptr;
    QListWidget *m_lstTables = nullptr;
    QListWidget *m_lstTableFields = nullptr;
    QLabel *m_lblFieldSample = nullptr;
    QPushButton *m_btnTableView = nullptr;
    QLabel *m_lblCounting = nullptr;
    QPushButton *m_cmdCancelCount = nullptr;
    QListWidget *m_lstFields = nullptr;
    TrayLabel *m_trays[DBImportWizardController::TrayCount] = {};
    QPushButton *m_cmdBuild = nullptr;
    QPushButton *m_cmdInterrupt = nullptr;
    QLabel *m_lblCounter1 = nullptr;
    QLabel *m_lblRecords = nullptr;
    QLabel *m_lblFinishPrompt = nullptr;
    bool m_refreshing = false;
};

// LoadImportWizard: empties the criterion, shows the wizard modally through
// the prompt seam (window "frmDBImportWiz") and gives its strTargetName.
QString LoadImportWizard();
