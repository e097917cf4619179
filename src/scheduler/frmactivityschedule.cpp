/*
 * Builds and runs the scheduler window: a six-column table filled from the controller's rows, a
 * context menu for the list, and a notification-area icon with its own menu when useTray is set.
 * The window keeps no schedule data of its own. User actions become controller calls (sort,
 * select, activate, send, exit), and the controller's listChanged signal makes redraw rebuild
 * every item from rows() and selectedRow(). m_redrawing keeps redraw's own selection changes from
 * being reported back as the user's choices. m_unloading lets a close that was already confirmed
 * pass closeEvent without asking again.
 */
#include "scheduler/frmactivityschedule.h"

#include "scheduler/schedulecontroller.h"
#include "scheduler/windoweffects.h"

#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/menukeys.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// A picture of the program folder's bitmap, else the theme's icon, else a
// small drawn mark in the given colour.
QIcon rowIcon(const QString &bitmap, const QString &themeName, const QColor &colour, bool tick)
{
    // A bitmap file in the program folder wins outright. The drawn mark is only the fallback for a
    // missing theme icon, so with no Check.bmp and no "emblem-default" the row shows the green
    // tick drawn below.
    const QString file = appFile(bitmap);
    if (QFile::exists(file))
        return QIcon(file);
    // A 16 by 16 transparent canvas. The antialiased 2.5-wide pen keeps the strokes smooth at this
    // size.
    QPixmap drawn(16, 16);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5));
    // A tick is a short down stroke followed by a long up stroke. Otherwise the mark is a cross
    // from corner to corner, set 4 pixels in from each edge.
    if (tick) {
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon::fromTheme(themeName, QIcon(drawn));
}

// The row mark of the "Active" column, drawn in the middle of its cell under
// the heading (a view draws an item's icon at the cell's left edge, where it
// reads as a column of its own).
class MarkDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A copy of the option filled from the index, so the style still draws the item's text,
        // background and selection as usual.
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QIcon mark = cell.icon;
        const QSize size = cell.decorationSize;
        // The icon is taken out and the decoration flag cleared, so the style reserves no icon
        // space at the left. The mark is painted afterwards by hand.
        cell.icon = QIcon();
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        // The Selected mode lets the icon's selected look show on a highlighted row.
        const bool selected = option.state & QStyle::State_Selected;
        // alignedRect centres a decorationSize box in the whole cell. For example, a 16x16 mark in
        // a 70x24 cell lands 27 pixels in from the left and 4 pixels down.
        mark.paint(painter, QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect), Qt::AlignCenter,
                   selected ? QIcon::Selected : QIcon::Normal);
    }
};

// The object name is what command() searches for, so every action meant to be found by name is
// created through here.
QAction *addCommand(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

frmActivitySchedule::frmActivitySchedule(ScheduleController &controller, bool useTray, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_useTray(useTray)
{
    setObjectName(QLatin1String(FormNames::ActivitySchedule));
    setWindowTitle(QStringLiteral("Horadex"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar"),
                                   rowIcon(QStringLiteral("active.bmp"), QString(), QColor(0, 0, 102), true)));
    resize(640, 300);
    m_activeIcon = rowIcon(QStringLiteral("Check.bmp"), QStringLiteral("emblem-default"), QColor(0, 128, 0), true);
    m_inactiveIcon = rowIcon(QStringLiteral("Cancel.bmp"), QStringLiteral("process-stop"), QColor(192, 0, 0), false);
    // buildMenus must run before buildTray, which hands the icon m_trayMenu. The tray icon also
    // reuses the window icon set above.
    buildList();
    buildMenus();
    if (m_useTray)
        buildTray();
    // Every listChanged rebuilds the whole table. The form never edits rows in place.
    connect(&m_controller, &ScheduleController::listChanged, this, &frmActivitySchedule::redraw);
}

frmActivitySchedule::~frmActivitySchedule() = default;

void frmActivitySchedule::buildList()
{
    // The column indices (ColActive, ColID, ...) and ScheduleColumnCount are shared with
    // scheduleRowTexts, so the six labels here must keep the same order as the texts that function
    // returns.
    m_list = new QTableWidget(0, ScheduleColumnCount, this);
    m_list->setObjectName(QStringLiteral("lstviewSchedule"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Active"), QStringLiteral("ID"), QStringLiteral("Mail List Name"),
                                       QStringLiteral("Mailing Date"), QStringLiteral("Mailing Time"),
                                       QStringLiteral("Sent")});
    m_list->horizontalHeaderItem(ColActive)->setIcon(
        rowIcon(QStringLiteral("active.bmp"), QStringLiteral("view-refresh"), QColor(0, 0, 102), true));
    m_list->setItemDelegateForColumn(ColActive, new MarkDelegate(m_list));
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // One width per column, in header order. The array needs ScheduleColumnCount entries.
    const int widths[] = {70, 40, 190, 150, 110, 50};
    for (int c = 0; c < ScheduleColumnCount; ++c)
        m_list->setColumnWidth(c, widths[c]);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    // Header clicks go straight to the controller, which decides per column whether to switch the
    // listing or to sort.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, &m_controller,
            &ScheduleController::columnClick);
    // Changes made by redraw itself are skipped, since the controller already holds them. A user's
    // choice is passed as a row index, or -1 for none, and the controller keeps the mailing's
    // number rather than the row.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_redrawing) {
            const auto selected = m_list->selectionModel()->selectedIndexes();
            m_controller.selectRow(selected.isEmpty() ? -1 : selected.first().row());
        }
    });
    // The right-button position arrives in viewport coordinates and is mapped to the screen. The
    // key path below already receives a global point.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        prepareListMenu();
        m_listMenu->popup(m_list->viewport()->mapToGlobal(at));
    });
    openMenuOnKeys(m_list, [this](const QPoint &at) {
        prepareListMenu();
        m_listMenu->popup(at);
    });
}

void frmActivitySchedule::buildMenus()
{
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("mnulstbx"));
    // The main program is started after the window hides, and the window hides only when the icon
    // can bring it back.
    connect(addCommand(m_listMenu, QStringLiteral("mnuPV"), QStringLiteral("&Run Plenvox ")), &QAction::triggered,
            this, [this] {
                hideIfTray();
                m_controller.runPlenvox();
            });
    connect(addCommand(m_listMenu, QStringLiteral("mnuSendNow"), QStringLiteral("&Send Mail  Now")),
            &QAction::triggered, &m_controller, &ScheduleController::mnuSendNow);
    m_listMenu->addSeparator();
    connect(addCommand(m_listMenu, QStringLiteral("mnuBackup"), QStringLiteral("&Backup Plenvox")),
            &QAction::triggered, &m_controller, &ScheduleController::mnuBackup);
    m_listMenu->addSeparator();
    // This submenu's action lives in the list menu, so command() can also find it under that name.
    QMenu *preferences = m_listMenu->addMenu(QStringLiteral("&Preferences"));
    preferences->menuAction()->setObjectName(QStringLiteral("mnuCancelMailList"));
    // Each check item is followed by a separator. The starting states match what buildList set:
    // grid shown, whole rows selected, columns fixed.
    const auto toggle = [&](const QString &name, const QString &caption, bool on, auto apply) {
        QAction *action = addCommand(preferences, name, caption);
        action->setCheckable(true);
        action->setChecked(on);
        connect(action, &QAction::toggled, this, apply);
        preferences->addSeparator();
    };
    toggle(QStringLiteral("mnuGridSelect"), QStringLiteral("&Grid"), true, [this](bool on) { m_list->setShowGrid(on); });
    toggle(QStringLiteral("mnuFullRowSelection"), QStringLiteral("&Full Row Selection"), true, [this](bool on) {
        m_list->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    });
    toggle(QStringLiteral("mnuReOrderColumns"), QStringLiteral("&Re-order Columns"), false,
           [this](bool on) { m_list->horizontalHeader()->setSectionsMovable(on); });
    connect(addCommand(preferences, QStringLiteral("mnuForeGroundColor"), QStringLiteral("F&oreground Color")),
            &QAction::triggered, this, &frmActivitySchedule::pickColour);
    preferences->addSeparator();
    connect(addCommand(preferences, QStringLiteral("mnuFont"), QStringLiteral("Fo&nts")), &QAction::triggered, this,
            &frmActivitySchedule::pickFont);
    m_listMenu->addSeparator();
    connect(addCommand(m_listMenu, QStringLiteral("mnuActivate"), QStringLiteral("&Activate")), &QAction::triggered,
            &m_controller, &ScheduleController::mnuActivate);
    connect(addCommand(m_listMenu, QStringLiteral("mnuDeactivate"), QStringLiteral("&Deactivate")),
            &QAction::triggered, &m_controller, &ScheduleController::mnuDeactivate);
    m_listMenu->addSeparator();
    QAction *hide = addCommand(m_listMenu, QStringLiteral("mnuHide2"), QStringLiteral("&Hide "));
    // Without a notification-area icon a hidden window could not come back.
    hide->setEnabled(m_useTray);
    connect(hide, &QAction::triggered, this, &QWidget::hide);

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("mnuSystray"));
    // A disabled title item at the top of the icon's menu.
    addCommand(m_trayMenu, QStringLiteral("mnuCM"), QStringLiteral("HORADEX"))->setEnabled(false);
    m_trayMenu->addSeparator();
    connect(addCommand(m_trayMenu, QStringLiteral("mnuPlenvox"), QStringLiteral("&Run Plenvox")), &QAction::triggered,
            this, [this] {
                hideIfTray();
                m_controller.runPlenvox();
            });
    m_trayMenu->addSeparator();
    connect(addCommand(m_trayMenu, QStringLiteral("mnuLaunch"), QStringLiteral("&Launch Scheduler")),
            &QAction::triggered, this, &frmActivitySchedule::showScheduler);
    m_trayMenu->addSeparator();
    // Goes through askToClose, so the exit question comes before the window closes.
    connect(addCommand(m_trayMenu, QStringLiteral("mnuExit"), QStringLiteral("&Close Horadex")), &QAction::triggered,
            this, &frmActivitySchedule::askToClose);
}

void frmActivitySchedule::buildTray()
{
    // Uses the window icon set in the constructor. The window is its parent, so it is destroyed
    // with the window.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QStringLiteral("Horadex"));
    m_tray->setContextMenu(m_trayMenu);
    // Only a double click reopens the window. The icon's context menu is left to the system icon
    // itself.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showScheduler();
    });
}

// Searches every QMenu below the window, recursively: the list menu, its Preferences submenu and
// the icon menu. Returns the first action with that object name, or nullptr. prepareListMenu uses
// the result unchecked, so the names it asks for must exist.
QAction *frmActivitySchedule::command(const QString &name) const
{
    for (QMenu *menu : findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

void frmActivitySchedule::load()
{
    // Order matters: the animation runs, then show() marks the controller visible through
    // showEvent, then the controller lists the rows and starts the poll. The icon appears last.
    cExplodeForm().Explode(this, 100);
    if (m_useTray)
        cDisableBtn::DisableCLOSEBTN(this, false);
    show();
    m_controller.load();
    if (m_tray)
        m_tray->show();
}

void frmActivitySchedule::prepareListMenu()
{
    // The menu's commands act on the row the keyboard is on, whether a
    // click or a key chose it, or the list merely took the focus on it.
    if (const QModelIndex current = m_list->currentIndex();
        current.isValid() && !m_list->selectionModel()->isSelected(current)) {
        // Under full-row selection, ClearAndSelect plus Rows selects the whole row of the current
        // cell; under per-cell selection it selects only that cell.
        QItemSelectionModel::SelectionFlags choose = QItemSelectionModel::ClearAndSelect;
        if (m_list->selectionBehavior() == QAbstractItemView::SelectRows)
            choose |= QItemSelectionModel::Rows;
        m_list->selectionModel()->select(current, choose);
    }
    // Exactly one of Activate and Deactivate is enabled, according to the controller's answer.
    const bool activate = m_controller.activateEnabled();
    command(QStringLiteral("mnuActivate"))->setEnabled(activate);
    command(QStringLiteral("mnuDeactivate"))->setEnabled(!activate);
}

void frmActivitySchedule::redraw()
{
    // m_redrawing stops itemSelectionChanged from reporting the refill's clears and selectRow back
    // to the controller. With updates held, the list repaints once at the end.
    m_redrawing = true;
    m_list->setUpdatesEnabled(false);
    m_list->horizontalHeaderItem(ColActive)->setText(m_controller.activeHeading());
    // The row the keyboard is on stays on its mailing through the refill
    // (every poll's), which would otherwise leave the list without one.
    const QModelIndex current = m_list->currentIndex();
    // The current row is remembered by the number in its ID cell, because row indices shift when
    // rows are re-read or sorted.
    const QTableWidgetItem *currentId = current.isValid() ? m_list->item(current.row(), ColID) : nullptr;
    const std::optional<qint32> currentMailing =
        currentId ? std::optional<qint32>(currentId->text().toInt()) : std::nullopt;
    const QList<ScheduledMailing> &rows = m_controller.rows();
    // clearContents deletes every item but keeps the header items. Each cell then gets a fresh
    // item.
    m_list->clearContents();
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList texts = scheduleRowTexts(rows.at(r));
        for (int c = 0; c < ScheduleColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            if (c == ColID || c == ColTime || c == ColSent)
                item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(r, c, item);
        }
        // The Active text from scheduleRowTexts is empty, so this icon is the cell's only content.
        m_list->item(r, ColActive)->setIcon(rows.at(r).active ? m_activeIcon : m_inactiveIcon);
    }
    // The selection comes from the controller's remembered mailing, not from the old rows. A value
    // of -1 leaves nothing selected.
    const int selected = m_controller.selectedRow();
    m_list->clearSelection();
    if (selected >= 0) {
        m_list->selectRow(selected);
        m_list->scrollToItem(m_list->item(selected, ColID));
    }
    // The current cell is restored by mailing number, keeping its column. NoUpdate moves only the
    // keyboard's place and leaves the selection just restored untouched.
    for (int r = 0; currentMailing && r < rows.size(); ++r) {
        if (rows.at(r).number == *currentMailing) {
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(r, current.column()),
                                                      QItemSelectionModel::NoUpdate);
            break;
        }
    }
    m_list->setUpdatesEnabled(true);
    m_redrawing = false;
}

void frmActivitySchedule::askToClose()
{
    // mnuExit_Click asks the exit question and stops the timer; on Cancel nothing changes.
    // m_unloading is set before close() so that closeEvent accepts without asking a second time.
    if (!m_controller.mnuExit_Click())
        return;
    m_unloading = true;
    close();
}

void frmActivitySchedule::showScheduler()
{
    showNormal();
    raise();
    activateWindow();
}

void frmActivitySchedule::hideIfTray()
{
    // Without an icon the window never hides, since nothing could bring it back.
    if (m_useTray)
        hide();
}

void frmActivitySchedule::pickColour()
{
    // The poll goes on while the dialog is open, so no due mailing is missed.
    if (const auto colour = ColourDialog(m_list->palette().color(QPalette::Text), this)) {
        // Only the list's Text role changes. A cancelled dialog returns nothing and leaves the
        // palette as it was.
        QPalette palette = m_list->palette();
        palette.setColor(QPalette::Text, *colour);
        m_list->setPalette(palette);
    }
}

void frmActivitySchedule::pickFont()
{
    // A cancelled dialog returns nothing and the font is kept.
    if (const auto font = FontDialog(m_list->font(), this))
        m_list->setFont(*font);
}

void frmActivitySchedule::closeEvent(QCloseEvent *event)
{
    // With the Close command disabled the window stays, unless the system
    // ends the scheduler; without a notification area, closing the window is
    // how the scheduler ends.
    const bool stays = cDisableBtn::closeDisabled(this) && !terminationRequested();
    // Three cases. An unload already confirmed passes. A disabled Close with no termination
    // request is refused without a question. Otherwise the exit question decides, and Cancel keeps
    // the window.
    if (!m_unloading && (stays || !m_controller.mnuExit_Click())) {
        event->ignore();
        return;
    }
    // Marked so that any later close event does not ask again. The icon is hidden before
    // unloaded() is emitted, so it does not stay in the notification area.
    m_unloading = true;
    if (m_tray)
        m_tray->hide();
    event->accept();
    emit unloaded();
}

void frmActivitySchedule::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reading resumes with the next poll, because refreshView checks this flag.
    m_controller.setWindowVisible(true);
}

void frmActivitySchedule::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimized window still counts as visible, so the poll keeps refreshing its list. Only a
    // real hide stops refreshView's reads.
    if (!isMinimized())
        m_controller.setWindowVisible(false);
}
