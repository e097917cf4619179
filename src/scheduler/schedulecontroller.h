#pragma once

#include "scheduler/schedulepoll.h"

#include "common/stores/mailingstore.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class cADOUtils;
class ProgramStarter;

// What the scheduler works with; its main() makes them.
struct SchedulerServices
{
    cADOUtils *database = nullptr;
    ProgramStarter *starter = nullptr;
    std::function<QDateTime()> now;
    std::function<QString()> launchKey;
    // Opens the backup manager's window (creates its class).
    std::function<void()> openBackup;
};

// The columns of the scheduler list.
enum ScheduleColumn : int {
    ColActive = 0,
    ColID = 1,
    ColListName = 2,
    ColDate = 3,
    ColTime = 4,
    ColSent = 5,
    ScheduleColumnCount = 6,
};

// The texts of a mailing's row in the scheduler list (column 0 has none: it
// shows the row's icon).
QStringList scheduleRowTexts(const ScheduledMailing &mailing);

// The rules of the scheduler window, callable without a click: which list
// is on show and in which order, the selected mailing, the poll and its
// timer, and the menu commands. frmActivitySchedule is a view over it.
class ScheduleController : public QObject
{
    Q_OBJECT

  public:
    // The list's own sort, as a click on a text column sets it.
    struct ListSort
    {
        bool on = false;
        int key = 0;
        bool descending = false;
    };

    explicit ScheduleController(SchedulerServices services, QObject *parent = nullptr);

    // Loading: the order is list names descending, the active mailings are
    // listed and the poll starts.
    void load();
    // Unloading: the poll ends.
    void unload();
    // The list is read only while the window is visible.
    void setWindowVisible(bool visible);

    // 1 while the active mailings are listed, 0 while the inactive ones are.
    int ActiveType() const { return m_lActiveType; }
    // The heading of the first column names the list on show; a click on it
    // switches to the other one.
    QString activeHeading() const { return m_lActiveType == 1 ? QStringLiteral("Active") : QStringLiteral("Inactive"); }
    // Reads the active or inactive list again, keeping the selected mailing.
    void refreshView(bool active);
    // Reads the list on show again (after every poll).
    void ListViewRefresh();

    // The rows in the order shown.
    const QList<ScheduledMailing> &rows() const { return m_rows; }
    // The selected row, -1 for none.
    int selectedRow() const;
    void selectRow(int row);
    std::optional<qint32> selectedMailing() const { return m_selected; }

    // A click on a column header.
    void columnClick(int column);
    ScheduleOrder order() const { return m_order; }

    // List menu: Activate is offered while the inactive mailings are listed,
    // Deactivate while the active ones are. These and Send Now act on the
    // selected mailing; with none selected, a box says so and nothing changes.
    bool activateEnabled() const { return m_lActiveType == 0; }
    void mnuActivate();
    void mnuDeactivate();
    // Starts the selected mailing at once.
    void mnuSendNow();
    void runPlenvox();
    void mnuBackup();
    // "&Close Horadex": asks first; true when the scheduler is to end.
    bool mnuExit_Click();

    cTimer &timer() { return m_timer; }
    SchedulePoll &poll() { return m_poll; }

  signals:
    // The rows or the selection changed: the view redraws.
    void listChanged();

  private:
    // Whether a mailing is selected for a command; if not, says so.
    bool mailingChosen() const;
    void setSelectedActive(bool active);
    void applyListSort();
    void sortByDateColumn(int column);

    SchedulerServices m_services;
    cTimer m_timer;
    SchedulePoll m_poll;
    ScheduleOrder m_order;
    ListSort m_listSort;
    QList<ScheduledMailing> m_rows;
    std::optional<qint32> m_selected;
    int m_lActiveType = 1;
    bool m_visible = false;
    int m_textSortOrder = 0;
    int m_lastDateColumn = 0;
    int m_dateSortOrder = 0;
};
