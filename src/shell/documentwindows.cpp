/*
 * Counts loaded list and message windows by form name, and keeps message windows under random text
 * keys, with a separate key list giving the order in which they were added.
 */
#include "shell/documentwindows.h"

#include "platform/ui/forms.h"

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
        // Keys run from 1 to 2000000000, since the upper bound is exclusive.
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
    // Destroyed windows leave null pointers and are skipped, so count() leaves them out too.
    for (const QString &key : m_order)
        if (QWidget *window = m_windows.value(key))
            list.append(window);
    return list;
}

int MessageWindowCollection::count() const
{
    return int(windows().size());
}
