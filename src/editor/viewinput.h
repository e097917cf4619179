#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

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

// A Tab or Shift+Tab in a page being edited is the page's: it moves between a
// table's cells, or asks the window to move the focus on (leaveByTab), some
// moments later. Keys typed meanwhile would reach the page too: a Shift+Tab
// straight after a Tab would leave the page a second time, from the page,
// instead of coming back to it. So they wait here until the page has acted
// on the Tab, then go to the window as typed, reaching the control the Tab
// chose. A page that never answers lets them go after a while.
class KeysAfterTab : public ViewInputFilter
{
  public:
    // pageTakesTab: whether the page acts on a Tab now (open and editable).
    static KeysAfterTab *install(QWebEngineView *view, std::function<bool()> pageTakesTab)
    {
        return new KeysAfterTab(view, std::move(pageTakesTab));
    }

    // The page has acted on the Tab, or will not: the keys held go on.
    void tabDone();

  protected:
    bool filter(QWidget *watched, QEvent *event) override;

  private:
    KeysAfterTab(QWebEngineView *view, std::function<bool()> pageTakesTab);

    std::function<bool()> m_pageTakesTab;
    bool m_waiting = false;
    std::vector<std::unique_ptr<QEvent>> m_held;
    QTimer m_limit;
};
