#include "editor/viewinput.h"

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QWindow>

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

// A page that has not answered a Tab by then never will (its script not
// yet in place, its process gone).
constexpr int kTabAnswerLimitMs = 1000;

bool isTabKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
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

KeysAfterTab::KeysAfterTab(QWebEngineView *view, std::function<bool()> pageTakesTab)
    : ViewInputFilter(view)
    , m_pageTakesTab(std::move(pageTakesTab))
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(kTabAnswerLimitMs);
    connect(&m_limit, &QTimer::timeout, this, &KeysAfterTab::tabDone);
}

bool KeysAfterTab::filter(QWidget *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (m_waiting) {
        // Taken as the widget's key, so no shortcut acts ahead of the keys
        // before it; its press acts when it goes on.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        else
            m_held.emplace_back(event->clone());
        return true;
    }
    if (type == QEvent::KeyPress && isTabKey(static_cast<QKeyEvent *>(event)) && m_pageTakesTab()) {
        m_waiting = true;
        m_limit.start();
    }
    return false;
}

void KeysAfterTab::tabDone()
{
    m_waiting = false;
    m_limit.stop();
    QWindow *window = static_cast<QWidget *>(parent())->window()->windowHandle();
    // A Tab among them that comes back to the page waits again, and the
    // keys after it with it.
    for (const std::unique_ptr<QEvent> &key : std::exchange(m_held, {})) {
        if (m_waiting)
            m_held.emplace_back(key->clone());
        else if (window)
            QCoreApplication::sendEvent(window, key.get());
    }
}
