#include "platform/ui/forms.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char *const kTagProperty = "Tag";

QList<QPointer<QWidget>> &registry()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void dropDestroyed()
{
    registry().removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

} // namespace

namespace Forms {

void load(QWidget *window)
{
    if (!window || registry().contains(window))
        return;
    registry().append(window);
    QObject::connect(window, &QObject::destroyed, [] { dropDestroyed(); });
}

void unload(QWidget *window)
{
    registry().removeAll(window);
}

QList<QWidget *> loaded()
{
    dropDestroyed();
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : registry())
        windows.append(w.data());
    return windows;
}

QList<QWidget *> named(const QString &name)
{
    QList<QWidget *> windows;
    for (QWidget *w : loaded())
        if (w->objectName() == name)
            windows.append(w);
    return windows;
}

QString tag(const QWidget *window)
{
    return window ? window->property(kTagProperty).toString() : QString();
}

void setTag(QWidget *window, const QString &tag)
{
    if (window)
        window->setProperty(kTagProperty, tag);
}

} // namespace Forms
