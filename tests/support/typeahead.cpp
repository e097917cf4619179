#include "typeahead.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The key of a typed character: Tab and Return as themselves.
int keyOf(QChar c)
{
    if (c == QLatin1Char('\t'))
        return Qt::Key_Tab;
    if (c == QLatin1Char('\r'))
        return Qt::Key_Return;
    return QKeySequence(QString(c.toUpper()))[0].key();
}

void queueKey(QWindow *window, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, modifiers, text);
}

} // namespace

void typeAhead(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        queueKey(window, keyOf(c), Qt::NoModifier, QString(c));
}

void typeAhead(QWindow *window, QKeyCombination key)
{
    const bool letter = key.keyboardModifiers() == Qt::NoModifier && key.key() <= 0xff;
    queueKey(window, key.key(), key.keyboardModifiers(), letter ? QString(QChar(key.key())).toLower() : QString());
}

bool typedAheadDelivered()
{
    return QWindowSystemInterface::windowSystemEventsQueued() == 0;
}

TypedWhileBusy::TypedWhileBusy(QWindow *window, const QKeySequence &keys, const QString &text)
    : m_window(window)
    , m_keys(keys)
    , m_text(text)
{
    qApp->installEventFilter(this);
}

bool TypedWhileBusy::eventFilter(QObject *, QEvent *event)
{
    const bool shortcut = event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->key() == m_keys;
    const bool key =
        event->type() == QEvent::KeyPress && QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == m_keys;
    if (shortcut || key) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            typeAhead(m_window, m_text);
            m_typed = true;
        });
    }
    return false;
}
