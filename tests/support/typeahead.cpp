/*
 * Fakes keyboard input the way the window system delivers it. Every key goes through
 * QWindowSystemInterface's asynchronous queue with a timestamp and waits there until the event
 * loop next processes window-system events. Keys stamped ahead of the present push g_clockAhead
 * forward, so keyClock never returns a time before any stamped key. TypedWhileBusy filters
 * application events and queues its text once its key or shortcut is seen.
 */
#include "typeahead.h"

#include "platform/ui/modalkeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>

namespace {

// How far the keys stamped ahead of the time (a key typed after a pause)
// have moved the window system's clock on from the program's.
ulong g_clockAhead = 0;

// The key of a typed character: Tab and Return as themselves.
int keyOf(QChar c)
{
    if (c == QLatin1Char('\t'))
        return Qt::Key_Tab;
    if (c == QLatin1Char('\r'))
        return Qt::Key_Return;
    // Other characters are mapped by their upper case, so 'a' gives Qt::Key_A, while the text sent
    // with the key keeps the original case.
    return QKeySequence(QString(c.toUpper()))[0].key();
}

void queueKeyEvent(QWindow *window, ulong at, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                   const QString &text, bool repeated = false)
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    // Adds how far this stamp lies beyond the clock, and std::min stops the difference from
    // wrapping. With the clock at 1000, a stamp of 1500 adds 500, while a stamp of 800 or 0 adds
    // nothing.
    g_clockAhead += at - std::min(at, keyClock());
    QWindowSystemInterface::handleKeyEvent<Queued>(window, at, type, key, modifiers, text, repeated);
}

void queueKey(QWindow *window, ulong at, int key, Qt::KeyboardModifiers modifiers, const QString &text,
              bool repeated = false)
{
    queueKeyEvent(window, at, QEvent::KeyPress, key, modifiers, text, repeated);
    queueKeyEvent(window, at, QEvent::KeyRelease, key, modifiers, text, repeated);
}

QString textOf(Qt::Key key)
{
    // Return gives "\r", a Latin-1 key gives its lower-case character (Key_A gives "a"), and a key
    // above 0xff such as Tab gives no text.
    return key == Qt::Key_Return ? QStringLiteral("\r") : key <= 0xff ? QString(QChar(key)).toLower() : QString();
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
        // Stamps grow from at by apart per key, and apart 0 puts every key on one stamp. Empty
        // text queues nothing and returns at.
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

ulong holdKeyAt(QWindow *window, const HeldKey &held, ulong at, QWindow *heldOver)
{
    pressKeyAt(window, held.key, at);
    return holdOnKeyAt(heldOver ? heldOver : window, held, at);
}

ulong holdOnKeyAt(QWindow *window, const HeldKey &held, ulong pressedAt)
{
    const QString text = textOf(held.key);
    // Each repeat is a release followed by a press at one stamp, stopping before the release. With
    // delay 660, interval 40 and heldFor 2000, the 34 repeats fall 660, 700, … 1980 after the
    // press.
    for (ulong repeat = pressedAt + held.delay; repeat < pressedAt + held.heldFor; repeat += held.interval) {
        queueKeyEvent(window, repeat, QEvent::KeyRelease, held.key, Qt::NoModifier, text, held.marked);
        queueKeyEvent(window, repeat, QEvent::KeyPress, held.key, Qt::NoModifier, text, held.marked);
    }
    releaseKeyAt(window, held.key, pressedAt + held.heldFor);
    return pressedAt + held.heldFor;
}

void pressKeyAt(QWindow *window, Qt::Key key, ulong at)
{
    queueKeyEvent(window, at, QEvent::KeyPress, key, Qt::NoModifier, textOf(key));
}

void releaseKeyAt(QWindow *window, Qt::Key key, ulong at)
{
    queueKeyEvent(window, at, QEvent::KeyRelease, key, Qt::NoModifier, textOf(key));
}

void sendKeys(QWindow *window, const QString &text, bool markedRepeated)
{
    for (const QChar c : text)
        queueKey(window, 0, keyOf(c), Qt::NoModifier, QString(c), markedRepeated);
}

// The window system's clock runs with the program's, and never goes back
// past a key stamped ahead of it.
ulong keyClock()
{
    return ulong(QWindowSystemInterfacePrivate::eventTime.elapsed()) + g_clockAhead;
}

ulong afterATypingPause()
{
    return keyClock() + ulong(typingPause().count());
}

ulong pressAfterAPause(QWindow *window, Qt::Key key)
{
    const ulong at = afterATypingPause();
    pressKeyAt(window, key, at);
    // Waits until the queue is empty, so the press has reached the program before its stamp is
    // returned.
    QTest::qWaitFor(typedAheadDelivered);
    return at;
}

void typeAfterAPause(QWindow *window, const QString &text)
{
    typeAheadAt(window, text, afterATypingPause(), 0);
}

bool letTheTypingPause()
{
    QElapsedTimer paused;
    paused.start();
    // Keys without a stamp are timed as they arrive, so this waits in real time. qWaitFor gives up
    // after its default timeout and returns false.
    return QTest::qWaitFor([&] { return paused.elapsed() > typingPause().count(); });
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
    // A key bound as a shortcut arrives as a Shortcut event and any other key as a KeyPress, so
    // both kinds are compared with the sequence.
    const bool shortcut = event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->key() == m_keys;
    const bool key =
        event->type() == QEvent::KeyPress && QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == m_keys;
    if (shortcut || key) {
        // Removing the filter at the first match queues the text only once. The zero-delay timer
        // defers the typing until the loop runs again. Returning false still lets the event reach
        // its target.
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            typeAhead(m_window, m_text);
            m_typed = true;
        });
    }
    return false;
}
