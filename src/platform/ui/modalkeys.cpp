#include "platform/ui/modalkeys.h"

#include "platform/ui/prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// A message box asks a question or tells of a fault. A key addressed to a
// window it blocks was typed while that window still had the keyboard, so
// before the box was there to be read: it must not answer it.
bool answersOnlyKeysTypedToIt(const QWindow *modal)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->windowHandle() == modal)
            return qobject_cast<QMessageBox *>(window) != nullptr;
    return false;
}

// The key is dropped with a beep, and the box asks for the keyboard, should
// the window manager not have given it yet: the keys the user types once
// the question is read reach it.
void refuseForTheBox(const QWindowSystemInterfacePrivate::KeyEvent &key, QWindow *box)
{
    if (key.keyType != QEvent::KeyPress || isModifierKey(key.key))
        return;
    Beep();
    box->requestActivate();
}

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
            if (key->window && QGuiApplicationPrivate::instance()->isWindowBlocked(key->window, &blocking) &&
                blocking) {
                if (answersOnlyKeysTypedToIt(blocking)) {
                    refuseForTheBox(*key, blocking);
                    return true;
                }
                key->window = blocking;
            }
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
