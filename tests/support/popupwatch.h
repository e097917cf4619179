#pragma once

#include <QTimer>

#include <functional>

class QWidget;

// Acts on the next popup (a menu) from the event loop once it shows, whether
// it runs a loop of its own or not and however long a busy machine takes to
// show it. A fixed delay would catch it only on a quiet machine.
class PopupWatch
{
  public:
    explicit PopupWatch(std::function<void(QWidget *)> act);

    // Waits for the popup and the act; false when none showed in a minute.
    bool wait();
    QWidget *popup() const { return m_popup; }

  private:
    QTimer m_timer;
    std::function<void(QWidget *)> m_act;
    QWidget *m_popup = nullptr;
};
