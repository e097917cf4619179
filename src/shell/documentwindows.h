#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// What the main window keeps about its document windows.

// New and Open of lists and messages refuse at this many loaded windows.
inline constexpr int DocumentWindowLimit = 41;

// Loaded list and message windows, hidden ones included; the console is not
// counted.
int CountDocumentWindows();

// The open message windows, each under a document key of its own. A new
// window draws a random key that no open window holds, so two windows never
// share one.
class MessageWindowCollection
{
  public:
    // Adds the window; returns its key as text.
    QString add(QWidget *window);
    void remove(const QString &key);
    QWidget *item(const QString &key) const;
    QList<QWidget *> windows() const;
    int count() const;

  private:
    QHash<QString, QPointer<QWidget>> m_windows;
    QList<QString> m_order;
};
