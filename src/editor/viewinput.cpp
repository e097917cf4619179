#include "editor/viewinput.h"

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWebEngineView>

#include <algorithm>

namespace {

bool pageKeepsKey(const QKeyEvent *key)
{
    const QKeySequence::StandardKey kept[] = {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                              QKeySequence::SelectAll};
    return std::any_of(std::begin(kept), std::end(kept), [key](auto standard) { return key->matches(standard); });
}

bool windowHasCommandFor(const QWidget *widget, const QKeySequence &keys)
{
    const QList<QAction *> actions = widget->window()->findChildren<QAction *>();
    return std::any_of(actions.cbegin(), actions.cend(), [&keys](const QAction *action) {
        return action->isEnabled() && action->shortcuts().contains(keys);
    });
}

} // namespace

ViewInputFilter::ViewInputFilter(QWebEngineView *view)
    : QObject(view)
{
    view->installEventFilter(this);
}

bool ViewInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
        return false;
    }
    return watched->isWidgetType() && filter(static_cast<QWidget *>(watched), event);
}

bool WindowCommandKeys::filter(QWidget *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Typing, with or without Shift, is the page's.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || pageKeepsKey(key))
        return false;
    if (!windowHasCommandFor(watched, QKeySequence(key->keyCombination())))
        return false;
    event->ignore(); // not overridden: the window's shortcut acts
    return true;
}

bool PlainTabFocus::filter(QWidget *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return false;
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(watched, &plain);
    return true;
}
