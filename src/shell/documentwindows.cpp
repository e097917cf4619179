#include "shell/documentwindows.h"

#include "shell/documentwindow.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/ui/forms.h"
#include "shell/listenginehost.h"

#include <QRandomGenerator>

int CountDocumentWindows()
{
    return int(Forms::named(QLatin1String(FormNames::List)).size() +
               Forms::named(QLatin1String(FormNames::Message)).size());
}

QString MessageWindowCollection::add(QWidget *window)
{
    QString key;
    do {
        key = QString::number(QRandomGenerator::global()->bounded(1, 2000000001));
    } while (m_windows.contains(key));
    m_windows.insert(key, window);
    m_order.append(key);
    return key;
}

void MessageWindowCollection::remove(const QString &key)
{
    m_windows.remove(key);
    m_order.removeAll(key);
}

QWidget *MessageWindowCollection::item(const QString &key) const
{
    return m_windows.value(key);
}

QList<QWidget *> MessageWindowCollection::windows() const
{
    QList<QWidget *> list;
    for (const QString &key : m_order)
        if (QWidget *window = m_windows.value(key))
            list.append(window);
    return list;
}

int MessageWindowCollection::count() const
{
    return int(windows().size());
}

bool LocateListWindow(const QString &seekname, bool closeit)
{
    for (QWidget *window : Forms::loaded()) {
        if (Forms::tag(window) != seekname)
            continue;
        if (closeit)
            unloadWindow(window);
        return true;
    }
    return false;
}

bool LocateListDBEntry(const QString &seekname, QString &desc)
{
    const QString folder = ListFolder();
    if (!seekname.startsWith(folder))
        return false;
    const std::optional<QString> description = ListRegistryStore().descriptionOfFile(seekname.mid(folder.size()));
    if (description)
        desc = *description;
    return description.has_value();
}
