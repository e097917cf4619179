#include "platform/ui/modalkeys.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

// Sits where the window system's events are handed to the application, so
// a key is sent on by the windows as they are when it is delivered, not as
// they were when it was typed.
class BlockedKeysToTheModalWindow final : public QWindowSystemEventHandler
{
  public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Key) {
            auto *key = static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(event);
            QWindow *blocking = nullptr;
            if (key->window && QGuiApplicationPrivate::instance()->isWindowBlocked(key->window, &blocking) && blocking)
                key->window = blocking;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }
};

} // namespace

void sendBlockedKeysToTheModalWindow()
{
    static BlockedKeysToTheModalWindow *handler = nullptr;
    if (!handler)
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler = new BlockedKeysToTheModalWindow);
}
