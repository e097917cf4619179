/*
 * Holds the scheduler's list state between the window and the database: the rows read, the chosen
 * mailing kept by its number, the switch between active and inactive listing, and two sort
 * schemes. Reads go through the database service with the current m_order. Afterwards
 * applyListSort may re-sort by the ID or list-name column in memory, while date and time sorts
 * happen only on a click. Every change ends in listChanged, which the window answers by redrawing.
 * Timer ticks drive SchedulePoll, whose polled signal re-reads the list; the timer pauses around a
 * send and the exit question.
 */
#include "scheduler/schedulecontroller.h"

#include "scheduler/adoutils.h"
#include "scheduler/senderlaunch.h"

#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"

#include <algorithm>

namespace {

// Accepts a date-time or a bare date. Any other type, a null variant included, gives an invalid
// QDate, which shows as an empty cell.
QDate dateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.typeId() == QMetaType::QDate ? value.toDate() : QDate();
}

QTime timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return value.typeId() == QMetaType::QTime ? value.toTime() : QTime();
}

// A date or time column's value as a number that orders it; a cell without a
// date comes before every date.
qint64 dateKey(const ScheduledMailing &mailing, int column)
{
    // The Julian day orders dates. A missing date gets the smallest qint64, so it comes first when
    // ascending and last when descending.
    if (column == ColDate) {
        const QDate date = dateOf(mailing.scheduledDate);
        return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    }
    const QTime time = timeOf(mailing.scheduledTime);
    // Milliseconds since midnight, from 0 to 86 399 999; a missing time takes the same smallest
    // key.
    return time.isValid() ? time.msecsSinceStartOfDay() : std::numeric_limits<qint64>::min();
}

// The ID column orders by number (2 before 10); the list name by its text.
int compareRows(const ScheduledMailing &a, const ScheduledMailing &b, int column)
{
    // Every other column compares the displayed text case-insensitively. applyListSort only ever
    // passes the ID or list-name column here.
    if (column == ColID)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    return QString::compare(scheduleRowTexts(a).at(column), scheduleRowTexts(b).at(column), Qt::CaseInsensitive);
}

// The Sent column: how the mailing's last send went.
QString sentText(LastSend lastSend)
{
    // Anything but Sent or Failed reads False.
    switch (lastSend) {
    case LastSend::Sent:
        return QStringLiteral("True");
    case LastSend::Failed:
        return QStringLiteral("Failed");
    case LastSend::None:
        break;
    }
    return QStringLiteral("False");
}

} // namespace

// One string per column, in column order; the Active text is empty because its mark is an icon.
// Dates read as the full month name, a two-digit day and a four-digit year. Times use a 12-hour
// clock with AM or PM.
QStringList scheduleRowTexts(const ScheduledMailing &mailing)
{
    const QDate date = dateOf(mailing.scheduledDate);
    const QTime time = timeOf(mailing.scheduledTime);
    return {QString(),
            QString::number(mailing.number),
            mailing.listName,
            date.isValid() ? date.toString(QStringLiteral("MMMM dd, yyyy")) : QString(),
            time.isValid() ? time.toString(QStringLiteral("hh:mm:ss AP")) : QString(),
            sentText(mailing.lastSend)};
}

// The poll gets a function that returns m_order, not a copy of it, so each poll reads with the
// sort chosen at that moment.
ScheduleController::ScheduleController(SchedulerServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_poll({m_services.database, m_services.starter, m_services.now, m_services.launchKey, [this] { return m_order; }})
{
    // Each tick runs the poll, and each finished poll re-reads the list through ListViewRefresh.
    connect(&m_timer, &cTimer::tick, &m_poll, &SchedulePoll::ProcCallBack);
    connect(&m_poll, &SchedulePoll::polled, this, &ScheduleController::ListViewRefresh);
}

void ScheduleController::load()
{
    // Starts sorted by list name, ascending, and fills the list once before the timer starts.
    // m_lActiveType 1 selects the active listing that was just read.
    m_order = ScheduleOrder{ScheduleSortField::ListName, true};
    m_visible = true;
    refreshView(true);
    m_timer.StartTimerCallback();
    m_lActiveType = 1;
}

void ScheduleController::unload()
{
    m_timer.EndTimerCallback();
}

void ScheduleController::setWindowVisible(bool visible)
{
    m_visible = visible;
}

void ScheduleController::refreshView(bool active)
{
    // With the window hidden there is no read, no signal, and m_rows stays as it was.
    if (!m_visible)
        return;
    const auto read = m_services.database->ADOGetInformation(
        MailingStore::scheduledText(active),
        [&](Database &db) { return MailingStore(db).scheduled(active, m_order); });
    // A failed read empties the list rather than keeping the old rows.
    m_rows = read.value_or(QList<ScheduledMailing>());
    applyListSort();
    // The remembered mailing stays selected only while it is still listed.
    if (m_selected && selectedRow() < 0)
        m_selected.reset();
    emit listChanged();
}

void ScheduleController::ListViewRefresh()
{
    // Passes true while m_lActiveType is 1 and false while it is 0.
    refreshView(m_lActiveType == 1);
}

int ScheduleController::selectedRow() const
{
    if (!m_selected)
        return -1;
    const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                 [&](const ScheduledMailing &m) { return m.number == *m_selected; });
    // A linear search by mailing number, giving -1 when that mailing is no longer listed.
    return it == m_rows.cend() ? -1 : int(it - m_rows.cbegin());
}

void ScheduleController::selectRow(int row)
{
    // An out-of-range row, -1 included, clears the choice.
    if (row >= 0 && row < m_rows.size())
        m_selected = m_rows.at(row).number;
    else
        m_selected.reset();
}

void ScheduleController::applyListSort()
{
    // Only a text-column sort stays applied across reads. A date sort sets on to false, so later
    // reads keep the order that m_order asked the database for.
    if (!m_listSort.on)
        return;
    const int key = m_listSort.key;
    const bool descending = m_listSort.descending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ScheduledMailing &a, const ScheduledMailing &b) {
        const int c = compareRows(a, b, key);
        // Descending just swaps the test, so equal rows keep their order either way under
        // stable_sort.
        return descending ? c > 0 : c < 0;
    });
}

void ScheduleController::columnClick(int column)
{
    switch (column) {
    case ColActive:
        // Switches between active and inactive listing and re-reads. The sort state is kept.
        m_lActiveType = m_lActiveType == 1 ? 0 : 1;
        refreshView(m_lActiveType == 1);
        return;
    case ColID:
    case ColListName:
        // m_order is set too, so the next read from the database already arrives in this order.
        m_order.field = column == ColID ? ScheduleSortField::MailEventName : ScheduleSortField::ListName;
        // The two text columns share one toggle; the first click sorts descending.
        m_textSortOrder = m_textSortOrder == 1 ? 0 : 1;
        // For example, a first click takes m_textSortOrder from 0 to 1 and sorts descending; the
        // next click, on either column, sorts ascending.
        m_listSort = {true, column, m_textSortOrder == 1};
        applyListSort();
        emit listChanged();
        return;
    case ColDate:
    case ColTime:
        m_order.field = column == ColDate ? ScheduleSortField::ScheduledDate : ScheduleSortField::ScheduledTime;
        sortByDateColumn(column);
        emit listChanged();
        return;
    default:
        return;
    }
}

void ScheduleController::sortByDateColumn(int column)
{
    // A second click on the same column reverses; another column starts ascending.
    m_dateSortOrder = column == m_lastDateColumn ? (m_dateSortOrder == 1 ? 0 : 1) : 0;
    m_lastDateColumn = column;
    m_order.descending = m_dateSortOrder == 1;
    m_listSort = {false, column, m_order.descending};
    const bool descending = m_order.descending;
    // A stable sort, so rows with equal keys, such as two missing dates, keep their current order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ScheduledMailing &a, const ScheduledMailing &b) {
        return descending ? dateKey(a, column) > dateKey(b, column) : dateKey(a, column) < dateKey(b, column);
    });
}

bool ScheduleController::mailingChosen() const
{
    // Shows the warning itself, so callers simply return on false.
    if (m_selected)
        return true;
    MsgBox(QStringLiteral("Choose a mailing in the list first."), vbExclamation, QString::fromLatin1(HoradexTitle));
    return false;
}

void ScheduleController::setSelectedActive(bool active)
{
    if (!mailingChosen())
        return;
    const qint32 number = *m_selected;
    // The statement reports true once setActive returns. A VbError from it goes to the error table
    // through ADOUpdateRecordset.
    m_services.database->ADOUpdateRecordset(MailingStore::setActiveText(number, active), [&](Database &db) {
        MailingStore(db).setActive(number, active);
        return true;
    });
    // Cleared first, so a hidden window, where refreshView returns early, leaves an empty list
    // rather than the rows from before the change.
    m_rows.clear();
    ListViewRefresh();
}

void ScheduleController::mnuActivate()
{
    setSelectedActive(true);
}

void ScheduleController::mnuDeactivate()
{
    setSelectedActive(false);
}

void ScheduleController::mnuSendNow()
{
    if (!mailingChosen())
        return;
    // The timer stops while the sender starts, so no tick runs the poll in between. The error text
    // filled by start is not used.
    m_timer.EndTimerCallback();
    QString ignored;
    m_services.starter->start(QString::fromLatin1(SenderProgram),
                              immediateSenderArguments(*m_selected, m_services.launchKey()), &ignored);
    m_timer.StartTimerCallback();
}

void ScheduleController::runPlenvox()
{
    QString ignored;
    // Starts the main program with no arguments.
    m_services.starter->start(QString::fromLatin1(MainProgram), QString(), &ignored);
}

void ScheduleController::mnuBackup()
{
    // An optional service: nothing happens when none was given.
    if (m_services.openBackup)
        m_services.openBackup();
}

bool ScheduleController::mnuExit_Click()
{
    // Killed before the question so that no poll runs while the box is open. Cancel restarts the
    // timer; on OK, unload ends the callback.
    m_timer.KillTimerNow();
    // The system ends the scheduler: nobody is there to answer, and ending
    // is what was asked.
    if (!terminationRequested() && MsgBox(QStringLiteral("All Scheduled Events will be STOPPED !"), vbOKCancel,
                                          QStringLiteral("Exit Horadex!")) != vbOK) {
        m_timer.StartTimerCallback();
        return false;
    }
    unload();
    return true;
}
