/*
 * Builds the program's list bar, a QToolBox whose pages are QListWidget groups filled from the
 * fixed listbarItems table, each item carrying its key in a user data role and its icon from the
 * ToolSet. Lookups by group and item key raise an element-not-found error when nothing matches.
 * The bar filters each group's key and viewport events: the pointer or keyboard highlight
 * emphasises one item at a time in bold, tracked in m_entered, and Enter, Space or a click emit
 * ListItemClick with the caption. Up and Down past a group's end move the focus into the
 * neighbouring group, and the context menu switches all groups between large and small icons.
 */
#include "shell/listbar.h"

#include "shell/toolset.h"

#include "platform/vberror.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>

namespace {

// Role holding each item's key, the name the item lookups match, separate from its shown caption.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// Raises ElementNotFound naming the key with albMain as its source; it never returns, which lets
// item() end without a return statement.
[[noreturn]] void unknownKey(const QString &key)
{
    raiseError(VbErr::ElementNotFound, QStringLiteral("Element not found: %1").arg(key), QStringLiteral("albMain"));
}

} // namespace

const std::vector<ListbarItemSpec> &listbarItems()
{
    // Table order is the order of groups and items in the bar: a group's page is made the first
    // time its name appears.
    static const std::vector<ListbarItemSpec> items = {
        {"Mailing Lists", "New list", "NewList", "Create a new mailing list", "id_FileNewList"},
        {"Mailing Lists", "Open existing list", "Openexistinglist", "Open an existing Mailing List",
         "id_FileOpenList"},
        {"Mailing Lists", "Manage lists", "Managelists", "Provides access to an assortment of List Management Tools",
         "id_ManageLists"},
        {"Mailing Lists", "Delete list", "Deletelist", "Delete an existing list and its data file",
         "id_FileDeleteList"},
        {"Messages", "New Message", "New_Message", "Create a new message", "id_FileNewMessage"},
        {"Messages", "Open existing message", "Open_Existing_Message", "Open an existing message",
         "id_FileOpenMessage"},
        {"Messages", "Delete Message", "Delete_Message", "Delete an existing message", "id_FileDeleteMessage"},
        {"Plenvoxs", "Plenvox Wizard", "PV_Wiz", "Create a new Plenvox", "id_PVWiz"},
        {"Plenvoxs", "Plenvox Central", "PVC", "View and send Plenvoxs", "id_ShowPVCentral"},
        {"Plenvoxs", "Plenvox Delivery Options", "PVDO", "Create, edit or delete Plenvox mailing options",
         "id_DeliveryOptionsWindow"},
        {"Plenvoxs", "Plenvox Groups", "PVH", "Create, edit or delete Plenvox management", "id_GroupsWindow"},
    };
    return items;
}

ListBar::ListBar(const ToolSet &tools, QWidget *parent)
    : QToolBox(parent)
    , m_hidden(new QMenu(QStringLiteral("Hidden"), this))
{
    setObjectName(QStringLiteral("albMain"));
    setAccessibleName(QStringLiteral("List Bar"));
    for (const ListbarItemSpec &spec : listbarItems()) {
        const QString groupKey = QLatin1String(spec.group);
        // Groups are found or created by caption, so rows with the same group text share one page.
        QListWidget *list = group(groupKey);
        if (!list)
            list = addGroup(groupKey);
        // Each item's icon is the one of the tool named by its toolId.
        auto *entry = new QListWidgetItem(tools.tool(QLatin1String(spec.toolId))->icon(),
                                          QLatin1String(spec.caption), list);
        entry->setData(kKeyRole, QLatin1String(spec.key));
        entry->setToolTip(QLatin1String(spec.toolTip));
        // Assistive tools name an item by its caption and describe it by its tool tip.
        entry->setData(Qt::AccessibleDescriptionRole, entry->toolTip());
    }
    // Applied after all groups exist, since setIconSize changes only the pages already added.
    setIconSize(LargeIcons);
    buildHiddenMenu();
}

QListWidget *ListBar::addGroup(const QString &caption)
{
    auto *list = new QListWidget(this);
    list->setObjectName(caption);
    list->setAccessibleName(caption);
    // Items are dragged into another order within their group.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setSpacing(4);
    list->setMouseTracking(true);
    // The viewport's events bring Leave to eventFilter, ending the emphasis when the pointer
    // leaves the list.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this); // Enter and Space on the highlighted item
    // A click emits the item's caption, not its key.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit ListItemClick(item->text()); });
    // The keyboard's highlight is emphasised as the pointer's is.
    connect(list, &QListWidget::currentItemChanged, this, &ListBar::emphasiseOnly);
    connect(list, &QListWidget::itemEntered, this, &ListBar::emphasiseOnly);
    addItem(list, caption);
    return list;
}

void ListBar::buildHiddenMenu()
{
    m_hidden->setObjectName(QStringLiteral("mnuHidden"));
    QMenu *view = m_hidden->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    QAction *large = view->addAction(QStringLiteral("Large Icons"), this, [this] { setIconSize(LargeIcons); });
    large->setObjectName(QStringLiteral("mnuLarge"));
    QAction *small = view->addAction(QStringLiteral("Small Icons"), this, [this] { setIconSize(SmallIcons); });
    small->setObjectName(QStringLiteral("mnuSmall"));
}

QStringList ListBar::groupKeys() const
{
    // Group keys are the pages' object names, which addGroup set to the caption.
    QStringList keys;
    for (int i = 0; i < count(); ++i)
        keys.append(widget(i)->objectName());
    return keys;
}

QString ListBar::openGroupKey() const
{
    // An empty string when the bar has no pages.
    return currentWidget() ? currentWidget()->objectName() : QString();
}

QListWidget *ListBar::group(const QString &groupKey) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == groupKey)
            return qobject_cast<QListWidget *>(widget(i));
    return nullptr;
}

QListWidgetItem *ListBar::item(const QString &groupKey, const QString &itemKey) const
{
    QListWidget *list = group(groupKey);
    if (!list)
        unknownKey(groupKey);
    // Rows are searched in their present order, which dragging may have changed.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(kKeyRole).toString() == itemKey)
            return list->item(row);
    unknownKey(itemKey);
}

QStringList ListBar::itemKeys(const QString &groupKey) const
{
    QStringList keys;
    // An unknown group gives an empty list rather than an error, unlike item and openGroup.
    if (QListWidget *list = group(groupKey))
        for (int row = 0; row < list->count(); ++row)
            keys.append(list->item(row)->data(kKeyRole).toString());
    return keys;
}

void ListBar::setItemPosition(const QString &groupKey, const QString &itemKey, int position)
{
    QListWidgetItem *entry = item(groupKey, itemKey);
    QListWidget *list = entry->listWidget();
    QListWidgetItem *taken = list->takeItem(list->row(entry));
    // Position is one-based and taken after the item is removed, so the count is one smaller;
    // anything out of range is clamped. With four items, moving the third to position 9 inserts at
    // row qBound(0, 8, 3) = 3, the end.
    list->insertItem(qBound(0, position - 1, list->count()), taken);
}

void ListBar::openGroup(const QString &groupKey)
{
    QListWidget *list = group(groupKey);
    if (!list)
        unknownKey(groupKey);
    setCurrentWidget(list);
}

ListBar::IconSize ListBar::iconSize(const QString &groupKey) const
{
    QListWidget *list = group(groupKey);
    // An unknown group answers LargeIcons, and only a 16-pixel width counts as small.
    return list && list->iconSize().width() == kSmallIcon ? SmallIcons : LargeIcons;
}

void ListBar::setIconSize(IconSize size)
{
    const int side = size == LargeIcons ? kLargeIcon : kSmallIcon;
    for (int i = 0; i < count(); ++i)
        qobject_cast<QListWidget *>(widget(i))->setIconSize(QSize(side, side));
}

void ListBar::emphasiseOnly(QListWidgetItem *item)
{
    // Keeps one item emphasised at most: the old one loses bold before the new one gains it, the
    // same item is left alone, and a null item only clears.
    if (item == m_entered)
        return;
    if (m_entered)
        ListItemLeave(m_entered);
    if (item)
        ListItemEnter(item);
}

void ListBar::takeKeyboard()
{
    auto *list = qobject_cast<QListWidget *>(currentWidget());
    if (!list)
        return;
    // A group with no current item starts at row 0; in an empty group currentItem stays null and
    // nothing is emphasised.
    if (!list->currentItem())
        list->setCurrentRow(0);
    emphasiseOnly(list->currentItem());
    list->setFocus(Qt::ShortcutFocusReason);
}

bool ListBar::stepToAnotherGroup(QListWidget &list, int key)
{
    // Only Down (+1) and Up (-1) step; any other key gives 0 and is refused.
    const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
    const int next = indexOf(&list) + step;
    // Steps only from the last row going down or the first row going up, and only when a
    // neighbouring page exists: on row 3 of a four-item group, Down opens the next group at row 0.
    if (step == 0 || list.currentRow() != (step > 0 ? list.count() - 1 : 0) || next < 0 || next >= count())
        return false;
    auto *group = qobject_cast<QListWidget *>(widget(next));
    setCurrentWidget(group);
    group->setCurrentRow(step > 0 ? 0 : group->count() - 1);
    emphasiseOnly(group->currentItem());
    group->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ListBar::isEmphasised(const QListWidgetItem *item) const
{
    // Emphasis is the item's bold font, so setEmphasis and this check read the same state.
    return item->font().bold();
}

void ListBar::setEmphasis(QListWidgetItem *item, bool on)
{
    QFont font = item->font();
    font.setBold(on);
    item->setFont(font);
}

void ListBar::ListItemEnter(QListWidgetItem *item)
{
    // The bar's tool tip shows the emphasised item's caption until ListItemLeave clears it.
    setToolTip(item->text());
    setEmphasis(item, true);
    m_entered = item;
}

void ListBar::ListItemLeave(QListWidgetItem *item)
{
    setToolTip(QString());
    setEmphasis(item, false);
    // m_entered clears only if it still names this item.
    if (m_entered == item)
        m_entered = nullptr;
}

void ListBar::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click anywhere on the bar pops the View menu at the pointer.
    m_hidden->popup(event->globalPos());
    event->accept();
}

bool ListBar::eventFilter(QObject *watched, QEvent *event)
{
    // A Leave from any watched list or viewport drops the current emphasis, and the event still
    // goes on.
    if (event->type() == QEvent::Leave && m_entered)
        ListItemLeave(m_entered);
    // Enter or Space on the highlighted item runs it, as a click does.
    if (auto *list = qobject_cast<QListWidget *>(watched); list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (list->currentItem() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            emit ListItemClick(list->currentItem()->text());
            return true;
        }
        // Arrow keys change groups only without modifiers; otherwise, or away from a group's end,
        // the list handles them itself.
        if (key->modifiers() == Qt::NoModifier && stepToAnotherGroup(*list, key->key()))
            return true;
    }
    return QToolBox::eventFilter(watched, event);
}
