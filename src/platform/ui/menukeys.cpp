/*
 * Two kinds of event filter change how the keyboard works with menus. The first, installed once on
 * the whole application by setUpMenuKeys, watches every QMenu: Home and End clear the active item
 * and send the menu a plain Down or Up arrow, so Qt's own arrow handling lands on the end item.
 * The second, which openMenuOnKeys adds to one item view at each call, answers the Menu key or
 * Shift+F10 by calling the given popup at the current item. Keyboard context-menu events are
 * swallowed so that only one menu opens.
 */
#include "platform/ui/menukeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// An item the arrow keys would stop on: visible, enabled and not a separator.
bool selectable(const QAction *item)
{
    return item->isVisible() && item->isEnabled() && !item->isSeparator();
}

// The first (or last) item the keyboard can choose.
QAction *endItem(const QMenu &menu, bool last)
{
    // Walks the list from the front, or from the back when last is set. It returns nullptr when
    // nothing can be chosen, for example a menu holding only separators.
    const QList<QAction *> items = menu.actions();
    for (qsizetype n = 0; n < items.size(); ++n) {
        QAction *item = items.at(last ? items.size() - 1 - n : n);
        if (selectable(item))
            return item;
    }
    return nullptr;
}

class MenuKeys : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on qApp, so this sees every object's events; only key presses reaching a menu
        // are looked at.
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Home and End with no modifier are taken; Shift+End and the rest pass on to Qt.
        if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Home && key->key() != Qt::Key_End))
            return false;
        // Moved to as the arrow keys move: setActiveAction would also open
        // an item's submenu, which would then take the menu's letters.
        const bool last = key->key() == Qt::Key_End;
        // When the end item is already active, nothing is sent.
        if (QAction *item = endItem(*menu, last); item && item != menu->activeAction()) {
            // With no active item, Down starts from the top and Up from the bottom, so the arrow
            // stops on the item endItem found.
            menu->setActiveAction(nullptr);
            QKeyEvent arrow(QEvent::KeyPress, last ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &arrow);
        }
        // The key is consumed even when nothing moved, so Qt's scrolling use of Home and End never
        // runs.
        return true;
    }
};

class ViewMenuKeys : public QObject
{
  public:
    // Parented to the view, so the filter is deleted along with it.
    ViewMenuKeys(QAbstractItemView *view, std::function<void(const QPoint &)> popup)
        : QObject(view)
        , m_view(view)
        , m_popup(std::move(popup))
    {}

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // An item's open editor keeps the keys of its own menu.
        if (const QWidget *focus = m_view->window()->focusWidget(); focus != m_view && m_view->isAncestorOf(focus))
            return false;
        // Consumed only when the keyboard asked for it; a mouse context menu passes on to the
        // view.
        if (event->type() == QEvent::ContextMenu)
            return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
        if (event->type() != QEvent::KeyPress || !isMenuKey(*static_cast<QKeyEvent *>(event)))
            return false;
        const QModelIndex current = m_view->currentIndex();
        // The menu opens below the current item's left corner, or at the viewport's centre when
        // there is no current item.
        const QPoint at =
            current.isValid() ? m_view->visualRect(current).bottomLeft() : m_view->viewport()->rect().center();
        m_popup(m_view->viewport()->mapToGlobal(at));
        return true;
    }

  private:
    QAbstractItemView *m_view;
    std::function<void(const QPoint &)> m_popup;
};

} // namespace

bool isMenuKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

void openMenuOnKeys(QAbstractItemView *view, std::function<void(const QPoint &globalPos)> popup)
{
    view->installEventFilter(new ViewMenuKeys(view, std::move(popup)));
}

void setUpMenuKeys()
{
    // The static pointer makes a second call do nothing, so the filter is never installed twice.
    static MenuKeys *keys = nullptr;
    if (!keys) {
        keys = new MenuKeys(qApp);
        qApp->installEventFilter(keys);
    }
}
