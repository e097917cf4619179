#include "typeahead.h"

#include <QKeySequence>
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
