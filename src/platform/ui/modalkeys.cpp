#include "platform/ui/modalkeys.h"

#include "platform/ui/prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QVariant>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

std::chrono::milliseconds g_typingPause{400};

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

QMessageBox *messageBoxOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<QMessageBox *>(widget);
    return nullptr;
}

// A message box asks a question or tells of a fault. A key addressed to a
// window it blocks was typed while that window still had the keyboard, so
// before the box was there to be read: it must not answer it.
bool answersOnlyKeysTypedToIt(const QWindow *modal)
{
    return messageBoxOf(modal) != nullptr;
}

// Whether a key press addressed to a message box is the first after a pause
// in typing, or follows one that was. The box keeps the answer as its own.
class ArmedBoxes
{
  public:
    bool takes(QMessageBox *box, ulong pressedAt)
    {
        static const char *const armed = "plenvoxArmed";
        if (!box->property(armed).toBool() && afterAPause(pressedAt))
            box->setProperty(armed, true);
        return box->property(armed).toBool();
    }

    // Every key press counts, to whatever window and whether taken or not.
    void pressed(ulong at)
    {
        m_lastPress = at;
        m_anyPress = true;
    }

  private:
    bool afterAPause(ulong pressedAt) const
    {
        // The window system's clock is 32 bits of milliseconds: it wraps.
        const quint32 gap = quint32(pressedAt) - quint32(m_lastPress);
        return !m_anyPress || std::chrono::milliseconds(gap) >= g_typingPause;
    }

    ulong m_lastPress = 0;
    bool m_anyPress = false;
};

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
        if (event->type == QWindowSystemInterfacePrivate::Key &&
            !takesTheKey(*static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(event)))
            return true;
        return QWindowSystemEventHandler::sendEvent(event);
    }

  private:
    // Sends the key on to the box that blocks its window, if that box takes
    // text; false when it is to be dropped.
    bool takesTheKey(QWindowSystemInterfacePrivate::KeyEvent &key)
    {
        if (!key.window)
            return true;
        const bool press = key.keyType == QEvent::KeyPress && !isModifierKey(key.key);
        QWindow *blocking = nullptr;
        bool takes = true;
        if (QGuiApplicationPrivate::instance()->isWindowBlocked(key.window, &blocking) && blocking) {
            if (answersOnlyKeysTypedToIt(blocking)) {
                refuseForTheBox(key, blocking);
                takes = false;
            } else {
                key.window = blocking;
            }
        } else if (QMessageBox *box = messageBoxOf(key.window); box && press && !m_boxes.takes(box, key.timestamp)) {
            Beep();
            takes = false;
        }
        if (press)
            m_boxes.pressed(key.timestamp);
        return takes;
    }

    ArmedBoxes m_boxes;
};

} // namespace

std::chrono::milliseconds typingPause()
{
    return g_typingPause;
}

void setTypingPause(std::chrono::milliseconds pause)
{
    g_typingPause = pause;
}

void sendBlockedKeysToTheModalWindow()
{
    static BlockedKeysToTheModalWindow *handler = nullptr;
    if (!handler)
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler = new BlockedKeysToTheModalWindow);
}
