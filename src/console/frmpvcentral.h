#pragma once

#include "mailings/consolecontroller.h"
#include "platform/ui/forms.h"
#include "shell/documentwindow.h"

#include <QTimer>

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QPushButton;

// The mailings console "Plenvox Central": a document window of the main
// window and a thin view over ConsoleController, which holds its rules and
// its outline.
class frmPVCentral : public DocumentWindow
{
    Q_OBJECT

  public:
    static inline const QString Caption = QLatin1String(FormNames::ConsoleCaption);

    frmPVCentral(ConsoleHost &host, QWidget *parent = nullptr);

    ConsoleController &controller() { return m_controller; }
    QTableView *grdFlex() const { return m_grid; }

    // The side bar's commands, which the main window's Mailings menu and
    // every row's pop-up menu run too.
    enum MailingCommand { PrepareMailing, SendMailing, ScheduleMailing };
    QAction *mailingAction(MailingCommand command) const { return m_mailingActions.at(size_t(command)); }
    // Prepares the pop-up menu of the current row (its items' enabled states).
    QMenu *preparedMenu();
    // The grid takes the keyboard, on the selected mailing's row, else on
    // the row it was on, else on the first row.
    void takeKeyboard() override;
    // The mailings' dates and totals as they stand, runs under way included.
    void showChangesOfOthers() override;

  signals:
    // The window took a new size: the main window's counts and tools follow.
    void resized();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    QWidget *buildWorkspace();
    QWidget *buildSideBar();
    void buildMenus();
    void refresh();
    void showLevels();
    // While runs are under way (another program's too), their counts are
    // shown as they go, and once more when the last has been recorded.
    void showRunsUnderWay();
    // The pop-up menu of the grid's current row, under that row (the Menu key).
    void popUpAtCurrentRow();
    void connectPicker(ConsoleController::Picker picker);

    ConsoleController m_controller;
    QTableView *m_grid = nullptr;
    std::array<QComboBox *, 4> m_pickers{};
    std::array<QAction *, 3> m_mailingActions{};
    QPushButton *m_collapse = nullptr;
    QPushButton *m_expand = nullptr;
    std::array<QMenu *, 3> m_menus{};
    QTimer m_runsWatch;
    bool m_runsKept = false; // runs were kept at the last look
};
