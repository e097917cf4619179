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

// The first loaded window whose Tag is seekname exactly; unloads it when
// closeit. Returns whether one was found.
bool LocateListWindow(const QString &seekname, bool closeit);

// The list registry's row of a list file: seekname is compared with the full
// path of each row's file in the list folder. Returns true and its
// description in desc when found; desc is left alone otherwise.
bool LocateListDBEntry(const QString &seekname, QString &desc);
