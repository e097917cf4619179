#pragma once

#include <QObject>

class QWebEngineView;
class QWidget;

// Watches a browser view's widgets, the focus proxy the view makes for its
// page included, for as long as the view lives, and sees their events before
// the page does.
class ViewInputFilter : public QObject
{
  protected:
    explicit ViewInputFilter(QWebEngineView *view);

    bool eventFilter(QObject *watched, QEvent *event) final;
    // True when the event is taken here and goes no further.
    virtual bool filter(QWidget *watched, QEvent *event) = 0;
};

// The browser page claims the platform's text-editing keys for itself (on
// X11 Ctrl+K deletes to the end of the line), so a command key of the window
// would never act while the user types in the page. A key the window holds an
// enabled command for goes to that command instead; the clipboard keys and
// Select All stay with the page, which acts on its own selection.
class WindowCommandKeys : public ViewInputFilter
{
  public:
    static void install(QWebEngineView *view) { new WindowCommandKeys(view); }

  protected:
    bool filter(QWidget *watched, QEvent *event) override;

  private:
    using ViewInputFilter::ViewInputFilter;
};

// The browser takes a focus that comes by Tab as "focus the page's first
// element". In a document being edited that is its root, and the root
// focused puts the caret at the document's start: some moments later, after
// the keys the user typed meanwhile, which then stand at the end of what
// comes next. Such a focus reaches the page as a plain one, so its caret
// stays where it was (a new document's at its start).
class PlainTabFocus : public ViewInputFilter
{
  public:
    static void install(QWebEngineView *view) { new PlainTabFocus(view); }

  protected:
    bool filter(QWidget *watched, QEvent *event) override;

  private:
    using ViewInputFilter::ViewInputFilter;
};
