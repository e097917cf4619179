/*
 * The console window holds three parts: a side bar of mailing commands, four pickers for a new
 * mailing, and an outline grid over the ConsoleOutline model owned by ConsoleController. Widgets
 * pass clicks, keys and picker text on to the controller, and most handlers are wrapped by trapped
 * or reportCommandFailure under a name such as "cmdSSSendPlenvox_Click". The controller's changed
 * signal drives refresh, and the outline's row and level signals drive showLevels. Row menus are
 * chosen by outline level and enabled from the controller's list. A one-second timer shows the
 * sent cells afresh while any run is kept.
 */
#include "console/frmpvcentral.h"

#include "common/stores/pendingruns.h"
#include "mailings/consoleoutline.h"
#include "platform/twips.h"
#include "platform/ui/menukeys.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

using Picker = ConsoleController::Picker;

// How often the counts of runs under way are shown afresh: a look at one
// folder, and the mailings read again only while runs are kept.
constexpr int RunsWatchMs = 1000;

constexpr int px(int twips)
{
    // Integer division truncates, so px(a) + px(b) can be less than px(a + b).
    return twips / TwipsPerPixel;
}

// Date Mailed is wide enough for a failed attempt's "Failed" and date on one
// line in the grid's font.
int dateMailedWidth(const QTableView &grid)
{
    // The text is measured for one day in each month, since its width may vary with the month, and
    // the widest one counts.
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QString text = failedAttemptText(QDateTime(QDate(2026, month, 28), QTime(12, 58)));
        widest = std::max(widest, grid.fontMetrics().horizontalAdvance(text));
    }
    // The margin is the style's focus frame margin plus one pixel, on each side.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    // The column is never narrower than px(2300), however narrow the measured text is.
    return std::max(px(2300), widest + margins);
}

// The outline grid: a row the keys move to is clicked, as the pointer would
// click it, Enter on it is a double click and the Menu key (or Shift+F10)
// pops its menu up.
// Tab and Shift+Tab leave the grid: its rows are one stop, walked by arrows.
class OutlineGrid : public QTableView
{
  public:
    OutlineGrid(std::function<void(int)> click, std::function<void(int)> doubleClick, std::function<void()> menu,
                QWidget *parent)
        : QTableView(parent)
        , m_click(std::move(click))
        , m_doubleClick(std::move(doubleClick))
    {
        setTabKeyNavigation(false);
        // The point handed to the callback is dropped; popUpAtCurrentRow places the menu under the
        // current row itself.
        openMenuOnKeys(this, [menu = std::move(menu)](const QPoint &) { menu(); });
    }

  protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The current index is taken before the base handler runs, so that a move can be detected
        // afterwards.
        const QModelIndex before = currentIndex();
        // Without a current cell, Enter goes to the base handler like any other key.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && before.isValid()) {
            m_doubleClick(before.row());
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
        // The click callback runs only when the key moved the current cell. A move between columns
        // of one row counts too, while a key that moves nothing, as at the last row, calls
        // nothing.
        if (currentIndex().isValid() && currentIndex() != before)
            m_click(currentIndex().row());
    }

  private:
    std::function<void(int)> m_click;
    std::function<void(int)> m_doubleClick;
};

// A picker whose items are read afresh each time its list drops down.
class PickerBox : public QComboBox
{
  public:
    PickerBox(std::function<QStringList()> items, QWidget *parent)
        : QComboBox(parent)
        , m_items(std::move(items))
    {
        // The box is editable, but typed text never becomes an item.
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }

    void showPopup() override
    {
        const QString text = currentText();
        // Blocking signals keeps clear and addItems from reporting text changes to the handler set
        // up by connectPicker. The saved text is then put back.
        const QSignalBlocker quiet(this);
        clear();
        // The items are read each time the list drops down, so changes made elsewhere are seen.
        addItems(m_items());
        setEditText(text);
        QComboBox::showPopup();
    }

  private:
    std::function<QStringList()> m_items;
};

// These three arrays are indexed by the Picker value, as are places in buildWorkspace and
// m_pickers, so their order must follow Picker.
const char *const PickerNames[] = {"dbcboPlenvox", "dbcbolist", "dbcboMessage", "dbcboOptions"};
const char *const PickerLabels[] = {"Plenvox Group:", "Mailing List:", "Message:", "Plenvox Delivery Options:"};
const char *const PickerTips[] = {"Select a Plenvox Group for a new mailing.", "",
                                  "Select a message for a new mailing.",
                                  "Select a Plenvox Delivery Options for a new mailing."};

QString headingText()
{
    return QStringLiteral("<b><font color='#CC0033'>Plenvox Groups</font></b> \\ "
                          "<b><font color='#408040'>Lists</font></b> \\ "
                          "<b><font color='#000066'>Messages</font></b>");
}

} // namespace

frmPVCentral::frmPVCentral(ConsoleHost &host, QWidget *parent)
    : DocumentWindow(QString::fromLatin1(FormNames::Console), parent)
    , m_controller(host)
{
    setWindowTitle(Caption);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("mail-send")));
    auto *workspace = new QWidget(this);
    workspace->setObjectName(QStringLiteral("picWorkSpace"));
    auto *layout = new QHBoxLayout(workspace);
    layout->setContentsMargins(px(60), px(60), px(120), px(500) / 2);
    layout->addWidget(buildSideBar());
    layout->addWidget(buildWorkspace(), 1);
    setWidget(workspace);
    buildMenus();
    setMinimumSize(px(10170), px(4500));
    resize(px(10000), px(7000));

    // The connections are made before Load, so that what Load changes reaches refresh and
    // showLevels. The later refresh sets the widgets even if Load emitted nothing.
    connect(&m_controller, &ConsoleController::changed, this, &frmPVCentral::refresh);
    connect(&m_controller, &ConsoleController::focusPicker, this,
            [this](Picker picker) { m_pickers.at(size_t(picker))->setFocus(); });
    ConsoleOutline *outline = &m_controller.outline();
    // Any level change, insertion, removal or reset of the outline applies the row hiding and
    // heights again.
    connect(outline, &ConsoleOutline::levelChanged, this, &frmPVCentral::showLevels);
    connect(outline, &QAbstractItemModel::rowsInserted, this, &frmPVCentral::showLevels);
    connect(outline, &QAbstractItemModel::rowsRemoved, this, &frmPVCentral::showLevels);
    connect(outline, &QAbstractItemModel::modelReset, this, &frmPVCentral::showLevels);
    connect(&m_runsWatch, &QTimer::timeout, this, &frmPVCentral::showRunsUnderWay);
    // The timer runs from construction on; showRunsUnderWay does nothing while the window is
    // hidden.
    m_runsWatch.start(RunsWatchMs);
    m_controller.Load();
    refresh();
}

QWidget *frmPVCentral::buildSideBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("picSideBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(px(30), px(30), px(30), px(30));
    column->setSpacing(px(105));
    struct SideButton
    {
        const char *name, *caption, *tip, *icon;
        std::function<void()> click;
    };
    // Only the first m_mailingActions.size() actions are kept, in this order, and refresh enables
    // them by PrepareMailing, SendMailing and ScheduleMailing. The buttons must therefore keep
    // this order.
    const SideButton buttons[] = {
        {"cmdSSCreateMailing", "Prepare &New Mailing", "Prepare Mailing", "document-new",
         [this] { m_controller.cmdSSCreateMailing_Click(); }},
        {"cmdSSSendPlenvox", "&Send Mailing", "Send Mailing", "mail-send",
         [this] { m_controller.cmdSSSendPlenvox_Click(); }},
        {"cmdScheduler", "Sc&hedule Mailing", "Horadex", "appointment-new", [this] { m_controller.cmdScheduler_Click(); }},
        {"cmdSSHelp", "Help on Plenvox Central", "Help on Plenvox Central", "help-contents",
         [this] { ShowHelp(QStringLiteral("141"), this); }},
    };
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const SideButton &spec = buttons[i];
        auto *action = new QAction(QIcon::fromTheme(QLatin1String(spec.icon)), QLatin1String(spec.caption), this);
        action->setObjectName(QLatin1String(spec.name) + QStringLiteral("Action"));
        action->setToolTip(QLatin1String(spec.tip));
        connect(action, &QAction::triggered, this,
                trapped(QLatin1String(spec.name) + QStringLiteral("_Click"), spec.click));
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(spec.name));
        button->setDefaultAction(action);
        // The icon is eight pixels smaller than the button on each side.
        button->setIconSize(QSize(px(555) - 8, px(555) - 8));
        button->setFixedSize(px(555), px(555));
        button->setAutoRaise(true);
        column->addWidget(button);
        // Actions past the end of m_mailingActions stay on the side bar only and are left out of
        // the row menus.
        if (i < m_mailingActions.size())
            m_mailingActions[i] = action;
    }
    column->addStretch();
    bar->setFixedWidth(px(690));
    return bar;
}

QWidget *frmPVCentral::buildWorkspace()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(px(90), 0, 0, 0);
    auto *pickers = new QGridLayout;
    pickers->setHorizontalSpacing(px(210));
    // Each pair is a grid row and column. Each label goes at its place and its box in the row
    // below. So Group and List share the top row, and Options and Message sit two rows down under
    // them.
    const int places[][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    for (size_t i = 0; i < m_pickers.size(); ++i) {
        const Picker picker = Picker(i);
        auto *box = new PickerBox(
            [this, picker] {
                QStringList items;
                // A failure is reported under "pickerItems", and the list then drops down empty.
                reportCommandFailure([&] { items = m_controller.pickerItems(picker); }, QStringLiteral("pickerItems"));
                return items;
            },
            area);
        box->setObjectName(QLatin1String(PickerNames[i]));
        box->setToolTip(QLatin1String(PickerTips[i]));
        box->setFixedWidth(px(2580));
        pickers->addWidget(new QLabel(QLatin1String(PickerLabels[i]), area), places[i][0], places[i][1]);
        pickers->addWidget(box, places[i][0] + 1, places[i][1]);
        m_pickers[i] = box;
        // connectPicker reads m_pickers, so it must come after the box is stored.
        connectPicker(picker);
    }
    // The stretching third column keeps the two columns of pickers at the left.
    pickers->setColumnStretch(2, 1);
    column->addLayout(pickers);

    auto *headingRow = new QHBoxLayout;
    m_collapse = new QPushButton(QStringLiteral("-"), area);
    m_collapse->setObjectName(QStringLiteral("cmdOutlineCollapse"));
    m_collapse->setToolTip(QStringLiteral("Hide one level of Plenvox Mailings information."));
    m_expand = new QPushButton(QStringLiteral("+"), area);
    m_expand->setObjectName(QStringLiteral("cmdOutlineExpand"));
    m_expand->setToolTip(QStringLiteral("Show additional level of Plenvox Mailings information."));
    for (QPushButton *b : {m_collapse, m_expand}) {
        b->setFixedSize(px(225) + 4, px(225) + 4);
        headingRow->addWidget(b);
    }
    connect(m_collapse, &QPushButton::clicked, this, [this] { m_controller.cmdOutlineCollapse_Click(); });
    connect(m_expand, &QPushButton::clicked, this, [this] { m_controller.cmdOutlineExpand_Click(); });
    auto *heading = new QLabel(headingText(), area);
    heading->setObjectName(QStringLiteral("rtfPVColumnHeading"));
    headingRow->addSpacing(px(60));
    headingRow->addWidget(heading);
    headingRow->addStretch();
    column->addSpacing(px(120));
    column->addLayout(headingRow);

    m_grid = new OutlineGrid([this](int row) { m_controller.grdFlex_Click(row); },
                             [this](int row) { m_controller.grdFlex_DblClick(row); },
                             [this] { popUpAtCurrentRow(); }, area);
    m_grid->setObjectName(QStringLiteral("grdFlex"));
    m_grid->setModel(&m_controller.outline());
    m_grid->horizontalHeader()->setVisible(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setShowGrid(false);
    // No rows are selected in the grid itself; which row is selected comes from the outline.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    m_grid->setMouseTracking(true);
    m_grid->setIconSize(QSize(16, 16));
    // One width per column in model order; ColumnCount must not exceed these eight entries.
    const int widths[] = {px(200), px(200) + 8, 0, px(5000), px(1000), dateMailedWidth(*m_grid), px(1200), px(200) + 8};
    for (int c = 0; c < ConsoleOutline::ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setColumnHidden(ConsoleOutline::ColDeliveryOptions, true);
    // The name column takes what the window gives, so the counts stay in view.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(ConsoleOutline::ColName, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The viewport is watched for mouse releases in eventFilter, where the row menu may pop up.
    m_grid->viewport()->installEventFilter(this);
    // The outline's own colours mark the rows; the style's hover patch would hide them.
    m_grid->viewport()->setAttribute(Qt::WA_Hover, false);
    // With mouse tracking on, hovering sets the controller's current row, so a menu opened by the
    // pointer is about the row under it.
    connect(m_grid, &QTableView::entered, this, [this](const QModelIndex &i) { m_controller.setCurrentRow(i.row()); });
    connect(m_grid, &QTableView::clicked, this, trapped(QStringLiteral("grdFlex_Click"), [this](const QModelIndex &i) {
                m_controller.grdFlex_Click(i.row());
            }));
    connect(m_grid, &QTableView::doubleClicked, this,
            trapped(QStringLiteral("grdFlex_DblClick"),
                    [this](const QModelIndex &i) { m_controller.grdFlex_DblClick(i.row()); }));
    connect(m_grid->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] {
        // While the scroll bar is dragged, the controller may give a tip for the top visible row.
        // It is shown at the pointer, and no tip is shown when it gives none.
        if (const std::optional<QString> tip = m_controller.scrollTip(m_grid->rowAt(0)))
            QToolTip::showText(QCursor::pos(), *tip, m_grid);
    });
    column->addWidget(m_grid, 1);
    return area;
}

void frmPVCentral::connectPicker(Picker picker)
{
    QComboBox *box = m_pickers.at(size_t(picker));
    connect(box, &QComboBox::currentTextChanged, this,
            trapped(box->objectName() + QStringLiteral("_Change"),
                    [this, picker](const QString &text) { m_controller.setPickerText(picker, text); }));
    // The List picker gets no filter, so a mouse press on it never reaches pickerPressed.
    if (picker != Picker::List) {
        box->installEventFilter(this);
        // The line edit is watched too, since a press on the editable part reaches the line edit,
        // not the box.
        box->lineEdit()->installEventFilter(this);
    }
}

void frmPVCentral::buildMenus()
{
    // Each item calls a member of the controller through the pointer, wrapped by trapped under
    // "<name>_Click".
    const auto add = [this](QMenu *menu, const char *name, const char *caption, void (ConsoleController::*item)()) {
        QAction *action = menu->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                trapped(QLatin1String(name) + QStringLiteral("_Click"), [this, item] { (m_controller.*item)(); }));
    };
    auto *group = new QMenu(QStringLiteral("Plenvox Menu"), this);
    group->setObjectName(QStringLiteral("mnuPlenvoxMenu"));
    add(group, "mnuSelectPlenvoxForMailing", "Select this Plenvox Group for New Mailing",
        &ConsoleController::mnuSelectPlenvoxForMailing);
    group->addSeparator();
    add(group, "mnuOpenPlenvox", "Edit Description of this Plenvox Group ", &ConsoleController::mnuOpenPlenvox);
    group->addSeparator();
    add(group, "mnuDeletePlenvox", "Delete this Plenvox Group and Mailings", &ConsoleController::mnuDeletePlenvox);

    auto *list = new QMenu(QStringLiteral("List Menu"), this);
    list->setObjectName(QStringLiteral("mnuListMenu"));
    add(list, "mnuSelectListForMailing", "Select this List for New Mailing",
        &ConsoleController::mnuSelectListForMailing);
    list->addSeparator();
    add(list, "mnuOpenList", "Open this List", &ConsoleController::mnuOpenList);

    auto *message = new QMenu(QStringLiteral("Message Menu"), this);
    message->setObjectName(QStringLiteral("mnuMessageMenu"));
    add(message, "mnuSelectMessageForMailing", "Select this Message for New Mailing",
        &ConsoleController::mnuSelectMessageForMailing);
    message->addSeparator();
    add(message, "mnuOpenMessage", "Open this Message", &ConsoleController::mnuOpenMessage);
    message->addSeparator();
    add(message, "mnuDeleteMailing", "Delete this Mailing", &ConsoleController::mnuDeleteMailing);
    message->addSeparator();
    add(message, "mnuShowMailingOptions", "Show Delivery Options for this Mailing",
        &ConsoleController::mnuShowMailingOptions);
    add(message, "mnuSendMailing", "Send (or Restart) this Mailing", &ConsoleController::mnuSendMailing);
    // This order must follow the outline's level values, by which preparedMenu picks a menu.
    m_menus = {group, list, message};
    // Every row's menu ends with the side bar's commands.
    for (QMenu *menu : m_menus) {
        menu->addSeparator();
        // These are the side bar's own QAction objects, so enabling one in refresh changes the
        // button and every menu at once.
        for (QAction *action : m_mailingActions)
            menu->addAction(action);
    }
}

QMenu *frmPVCentral::preparedMenu()
{
    const int row = m_controller.currentRow();
    // Without a current row inside the outline, no menu is shown.
    if (row < 0 || row >= m_controller.outline().rowCount())
        return nullptr;
    QMenu *menu = m_menus.at(size_t(m_controller.outline().level(row)));
    const QList<bool> enabled = m_controller.menuItemsEnabled();
    qsizetype i = 0;
    // The enabled values are handed out in order to the non-separator actions, the shared side bar
    // actions included. Actions beyond the list's length keep the state they had.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && i < enabled.size())
            action->setEnabled(enabled.at(i++));
    return menu;
}

void frmPVCentral::takeKeyboard()
{
    const ConsoleOutline &outline = m_controller.outline();
    const auto shown = [&](int row) { return row >= 0 && row < outline.rowCount() && !m_grid->isRowHidden(row); };
    // The row is taken from the selected row first, then the grid's current row, then the first
    // shown row.
    int row = outline.selectedRow();
    if (!shown(row))
        row = m_grid->currentIndex().row();
    // Each pass first tests the row from the pass before and stops at the first shown one. When no
    // row is shown the last row stays, unshown, and only focus is given.
    for (int r = 0; !shown(row) && r < outline.rowCount(); ++r)
        row = r;
    if (shown(row))
        m_grid->setCurrentIndex(outline.index(row, ConsoleOutline::ColName));
    m_grid->setFocus(Qt::OtherFocusReason);
}

void frmPVCentral::showChangesOfOthers()
{
    // The refresh may move the selected mailing among its message's
    // mailings: a grid on it stays on it.
    const ConsoleOutline &outline = m_controller.outline();
    // This is tested before the refresh, because the refresh may change selectedRow.
    const bool onSelection = outline.selectedRow() >= 0 && m_grid->currentIndex().row() == outline.selectedRow();
    m_controller.refreshSentCells();
    if (onSelection && outline.selectedRow() >= 0)
        m_grid->setCurrentIndex(outline.index(outline.selectedRow(), ConsoleOutline::ColName));
}

void frmPVCentral::showRunsUnderWay()
{
    if (!isVisible())
        return;
    const bool kept = anyRunKept();
    // One more refresh follows the pass on which the last kept run goes, so that its final state
    // is shown.
    if (kept || m_runsKept)
        showChangesOfOthers();
    m_runsKept = kept;
}

void frmPVCentral::popUpAtCurrentRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // preparedMenu reads the controller's current row, so the keyboard's row is set there first.
    m_controller.setCurrentRow(current.row());
    if (QMenu *menu = preparedMenu()) {
        const QRect row = m_grid->visualRect(current.siblingAtColumn(ConsoleOutline::ColName));
        // The menu opens at the bottom left of the name cell of the current row.
        menu->exec(m_grid->viewport()->mapToGlobal(row.bottomLeft()));
    }
}

bool frmPVCentral::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = m_grid->indexAt(mouse->position().toPoint()).row();
        // The controller decides whether this release pops a menu up; a release off the rows gives
        // row -1.
        if (m_controller.popupOnRelease(mouse->button() == Qt::RightButton, row))
            if (QMenu *menu = preparedMenu())
                menu->exec(mouse->globalPosition().toPoint());
        // The release is not consumed, so the grid still handles it.
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on a watched picker is reported as "<name>_MouseDown", and the event still goes
        // on to the base filter.
        for (size_t i = 0; i < m_pickers.size(); ++i)
            if (watched == m_pickers[i] || watched == m_pickers[i]->lineEdit())
                reportCommandFailure([&] { m_controller.pickerPressed(Picker(i)); },
                                     m_pickers[i]->objectName() + QStringLiteral("_MouseDown"));
    }
    return DocumentWindow::eventFilter(watched, event);
}

void frmPVCentral::resizeEvent(QResizeEvent *event)
{
    DocumentWindow::resizeEvent(event);
    // While the window is minimized no resized signal is sent.
    if (!isMinimized())
        emit resized();
}

void frmPVCentral::refresh()
{
    for (size_t i = 0; i < m_pickers.size(); ++i) {
        const QString text = m_controller.pickerText(Picker(i));
        // Only a text that differs is set, with signals blocked, so that the controller's
        // setPickerText is not called back with its own text.
        if (m_pickers[i]->currentText() != text) {
            const QSignalBlocker quiet(m_pickers[i]);
            m_pickers[i]->setEditText(text);
        }
    }
    m_mailingActions[PrepareMailing]->setEnabled(m_controller.prepareEnabled());
    m_mailingActions[SendMailing]->setEnabled(m_controller.sendEnabled());
    m_mailingActions[ScheduleMailing]->setEnabled(m_controller.scheduleEnabled());
    m_collapse->setEnabled(m_controller.collapseEnabled());
    m_expand->setEnabled(m_controller.expandEnabled());
}

void frmPVCentral::showLevels()
{
    const ConsoleOutline &outline = m_controller.outline();
    for (int r = 0; r < outline.rowCount(); ++r) {
        m_grid->setRowHidden(r, !outline.isRowShown(r));
        const int base = m_grid->verticalHeader()->defaultSectionSize();
        const bool tallGroup = r >= 1 && outline.level(r) == ConsoleOutline::GroupLevel;
        // Group rows after the first are 1.3 times the default height and all others 1.1 times: a
        // base of 30 gives 39 and 33.
        m_grid->setRowHeight(r, tallGroup ? base * 13 / 10 : base * 11 / 10);
    }
}
