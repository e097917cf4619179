#include "support/popupwatch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QTest>
#include <QWidget>

PopupWatch::PopupWatch(std::function<void(QWidget *)> act)
    : m_act(std::move(act))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Acting before the popup has the keyboard would leave its window
        // to take it after it closed, and no window with the keys.
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible() || QGuiApplication::focusWindow() != popup->windowHandle())
            return;
        m_timer.stop();
        m_popup = popup;
        m_act(popup);
    });
    m_timer.start(0);
}

bool PopupWatch::wait()
{
    return QTest::qWaitFor([this] { return m_popup != nullptr; }, 60000);
}
