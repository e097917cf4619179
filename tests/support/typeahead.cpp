#include "typeahead.h"

#include "platform/ui/modalkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>

namespace {

// The latest stamp given to a key so far.
ulong g_lastStamp = 0;

// The key of a typed character: Tab and Return as themselves.
int keyOf(QChar c)
{
    if (c == QLatin1Char('\t'))
        return Qt::Key_Tab;
    if (c == QLatin1Char('\r'))
        return Qt::Key_Return;
    return QKeySequence(QString(c.toUpper()))[0].key();
}

void queueKey(QWindow *window, ulong at, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    g_lastStamp = std::max(g_lastStamp, at);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, at, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, at, QEvent::KeyRelease, key, modifiers, text);
}

void queueKey(QWindow *window, ulong at, QKeyCombination key)
{
    const bool letter = key.keyboardModifiers() == Qt::NoModifier && key.key() <= 0xff;
    queueKey(window, at, key.key(), key.keyboardModifiers(), letter ? QString(QChar(key.key())).toLower() : QString());
}

} // namespace

void typeAhead(QWindow *window, const QString &text)
{
    typeAheadAt(window, text, keyClock(), 0);
}

void typeAhead(QWindow *window, QKeyCombination key)
{
    queueKey(window, keyClock(), key);
}

ulong typeAheadAt(QWindow *window, const QString &text, ulong at, ulong apart)
{
    ulong stamp = at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        stamp = at + ulong(i) * apart;
        queueKey(window, stamp, keyOf(text[i]), Qt::NoModifier, QString(text[i]));
    }
    return stamp;
}

ulong typeAheadAt(QWindow *window, const QList<QKeyCombination> &keys, ulong at, ulong apart)
{
    ulong stamp = at;
    for (qsizetype i = 0; i < keys.size(); ++i)
        queueKey(window, stamp = at + ulong(i) * apart, keys[i]);
    return stamp;
}

ulong keyClock()
{
    return ulong(QWindowSystemInterfacePrivate::eventTime.elapsed());
}

void typeAfterAPause(QWindow *window, const QString &text)
{
    typeAheadAt(window, text, std::max(keyClock(), g_lastStamp) + ulong(typingPause().count()), 0);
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
