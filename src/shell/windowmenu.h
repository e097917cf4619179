#pragma once

#include <QObject>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

// The Window menu's list of open document windows. Its fixed entries (those
// whose object name begins with "id_", in any case, and separators) stay;
// every other entry stands for one visible list, message or console window
// and is tied to that window itself, so two windows with one caption are two
// entries and choosing one activates that very window. The list is rebuilt,
// not updated, at each refresh and each time the menu opens.
class WindowMenu : public QObject
{
    Q_OBJECT
  public:
    WindowMenu(QMenu *menu, QMdiArea *area);

    QMenu *menu() const { return m_menu; }
    // Rebuilds the window entries from the loaded windows.
    void AddToWindowList();
    // The entries that stand for windows, in menu order.
    QList<QAction *> windowEntries() const;
    // The window an entry stands for; null when it is gone or no window entry.
    static QWidget *windowOf(const QAction *entry);
    // Brings the entry's window to the front and makes it the active one.
    void activate(QAction *entry);

  private:
    QMenu *m_menu;
    QMdiArea *m_area;
};

// The fixed entries of a Window menu are kept by a rebuild.
bool isFixedWindowMenuEntry(const QAction *action);
