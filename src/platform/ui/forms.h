#pragma once

#include <QList>
#include <QString>

class QWidget;

// The loaded windows, in place of VB's Forms collection. A window joins when
// it loads (Forms::load(this) in its constructor) and leaves when it is
// unloaded or destroyed. Its name is its objectName (the window's name, such
// as "frmList"); its Tag is a text it carries, as a VB form's Tag.
namespace Forms {

void load(QWidget *window);
void unload(QWidget *window);
// Every loaded window, in load order.
QList<QWidget *> loaded();
// The loaded windows of one name (case-sensitive), in load order.
QList<QWidget *> named(const QString &name);

QString tag(const QWidget *window);
void setTag(QWidget *window, const QString &tag);

} // namespace Forms
