#pragma once

#include <QObject>

class QWebEngineView;

// The browser page claims the platform's text-editing keys for itself (on
// X11 Ctrl+K deletes to the end of the line), so a command key of the window
// would never act while the user types in the page. A key the window holds an
// enabled command for goes to that command instead; the clipboard keys and
// Select All stay with the page, which acts on its own selection.
class WindowCommandKeys : public QObject
{
  public:
    // Watches the view's widgets, the focus proxy the view makes for its page
    // included, for as long as the view lives.
    static void install(QWebEngineView *view);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    using QObject::QObject;
};
