#include "typeahead.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

void typeAhead(QWindow *window, const QString &text)
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    for (const QChar c : text) {
        const int key = QKeySequence(QString(c.toUpper()))[0].key();
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    }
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
    const bool shortcut =
        event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->key() == m_keys;
    const bool key = event->type() == QEvent::KeyPress &&
                     QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == m_keys;
    if (shortcut || key) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { typeAhead(m_window, m_text); });
    }
    return false;
}
