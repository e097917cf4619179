#include "platform/ui/windowteardown.h"

#include <QCoreApplication>
#include <QObject>

void detachWindowFromItsParts(QObject &window)
{
    QObject::disconnect(&window, nullptr, &window, nullptr);
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::disconnect(application, nullptr, &window, nullptr);
    const QList<QObject *> parts = window.findChildren<QObject *>();
    for (QObject *part : parts) {
        QObject::disconnect(part, nullptr, &window, nullptr);
        part->removeEventFilter(&window);
    }
}
