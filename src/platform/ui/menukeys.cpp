#include "platform/ui/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

bool selectable(const QAction *item)
{
    return item->isVisible() && item->isEnabled() && !item->isSeparator();
}

// The first (or last) item the keyboard can choose.
QAction *endItem(const QMenu &menu, bool last)
{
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
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Home && key->key() != Qt::Key_End))
            return false;
        if (QAction *item = endItem(*menu, key->key() == Qt::Key_End))
            menu->setActiveAction(item);
        return true;
    }
};

} // namespace

void setUpMenuKeys()
{
    static MenuKeys *keys = nullptr;
    if (!keys) {
        keys = new MenuKeys(qApp);
        qApp->installEventFilter(keys);
    }
}
