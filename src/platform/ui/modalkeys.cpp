#include "platform/ui/modalkeys.h"

#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVariant>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <map>
#include <optional>
#include <utility>

namespace {

using KeyEvent = QWindowSystemInterfacePrivate::KeyEvent;

std::chrono::milliseconds g_typingPause{400};

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// The key on the keyboard: its scan code where the window system gives one.
quint32 keyOnTheKeyboard(const KeyEvent &key)
{
    return key.nativeScanCode != 0 ? key.nativeScanCode : quint32(key.key);
}

QMessageBox *messageBoxOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<QMessageBox *>(widget);
    return nullptr;
}

const char *const ArmedProperty = "plenvoxArmed";
const char *const AfreshOnlyProperty = "plenvoxActsOnKeysPressedAfresh";

// A message box asks a question or tells of a fault. A key addressed to a
// window it blocks was typed while that window still had the keyboard, so
// before the box was there to be read: it must not answer it.
bool answersOnlyKeysTypedToIt(const QWindow *modal)
{
    return messageBoxOf(modal) != nullptr;
}

// When the key presses came, on the window system's clock (32 bits of
// milliseconds, which wraps). A key sent by another program (an on-screen
// keyboard, a tool that sends keys to a window) may come without a time:
// it is timed by its arrival, as long after the previous press as it
// arrived after it.
class TypingClock
{
  public:
    // Records a press; whether it is the first of all or follows a pause.
    bool pressedAfterAPause(ulong stamp)
    {
        const qint64 arrived = QWindowSystemInterfacePrivate::eventTime.elapsed();
        const quint32 at = stamp != 0 ? quint32(stamp) : m_lastPress + quint32(arrived - m_lastArrival);
        // A press stamped before the previous one (keys from two sources)
        // follows no pause, however far back it lies.
        const qint32 gap = qint32(at - m_lastPress);
        const bool afterAPause = !m_anyPress || std::chrono::milliseconds(gap) >= g_typingPause;
        m_lastPress = at;
        m_lastArrival = arrived;
        m_anyPress = true;
        return afterAPause;
    }

  private:
    quint32 m_lastPress = 0;
    qint64 m_lastArrival = 0;
    bool m_anyPress = false;
};

// Whether a key press is the window system repeating a key held down. X
// sends each repeat as a release and a press with one time; Qt marks the
// pair only when it sees the press waiting as it reads the release, so a
// busy program gets some unmarked.
class HeldKeys
{
  public:
    bool isRepeat(const KeyEvent &press)
    {
        const std::optional<Release> release = std::exchange(m_lastRelease, std::nullopt);
        if (press.repeat)
            return true;
        return press.timestamp != 0 && release && release->key == keyOnTheKeyboard(press) &&
               release->stamp == press.timestamp;
    }

    void released(const KeyEvent &release) { m_lastRelease = Release{keyOnTheKeyboard(release), release.timestamp}; }

  private:
    struct Release
    {
        quint32 key;
        ulong stamp;
    };
    std::optional<Release> m_lastRelease;
};

// A window arms on the first key press typed to it after a pause in typing
// since it showed: from then on its keys are its user's, pressed afresh.
bool armed(QWindow *window, bool afterAPause)
{
    if (afterAPause)
        window->setProperty(ArmedProperty, true);
    return window->property(ArmedProperty).toBool();
}

// How a key press came: pressed afresh (typed to its window once that
// window had armed, and no held key's repeat), or a held key's repeat.
struct Pressed
{
    bool afresh = true;
    bool repeat = false;
};

// The key press the window system is handing to the windows now, and the
// event loop it is handed over in. A key a program makes for its own
// windows, or one handed over in a loop run further in (a window that the
// key opened), is not it.
struct PressInDelivery
{
    Pressed pressed;
    int loopLevel = 0;
};
std::optional<PressInDelivery> g_pressInDelivery;

std::optional<Pressed> pressInDelivery()
{
    if (g_pressInDelivery && g_pressInDelivery->loopLevel == QThread::currentThread()->loopLevel())
        return g_pressInDelivery->pressed;
    return std::nullopt;
}

bool actsOnlyOnKeysPressedAfresh(const QAbstractButton *button)
{
    return button && button->property(AfreshOnlyProperty).toBool();
}

bool pressesAButton(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The button Return presses in a dialog whose focus does not take it: the
// dialog's default button.
QAbstractButton *defaultButtonOf(const QDialog &dialog)
{
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->isDefault() && button->isVisible())
            return button;
    return nullptr;
}

// The button a key event reaching `receiver` presses, if any: a focused
// button by Space or Return, a dialog's default button by Return, a button
// by its letter.
QAbstractButton *buttonPressedBy(QObject *receiver, const QEvent &event)
{
    if (event.type() == QEvent::Shortcut)
        return qobject_cast<QAbstractButton *>(receiver);
    const int key = static_cast<const QKeyEvent &>(event).key();
    if (!pressesAButton(key))
        return nullptr;
    if (auto *button = qobject_cast<QAbstractButton *>(receiver))
        return button;
    auto *dialog = qobject_cast<QDialog *>(receiver);
    return dialog && key != Qt::Key_Space ? defaultButtonOf(*dialog) : nullptr;
}

// A button that sends, deletes or removes takes no key that was not pressed
// afresh: the key beeps (a held key's repeat quietly) and goes no further. A
// window that shows again arms again.
class ButtonsThatActOnKeysPressedAfresh final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->windowHandle())
                widget->windowHandle()->setProperty(ArmedProperty, false);
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::Shortcut)
            return false;
        const std::optional<Pressed> press = pressInDelivery();
        if (!press || press->afresh || !actsOnlyOnKeysPressedAfresh(buttonPressedBy(watched, *event)))
            return false;
        if (!press->repeat)
            Beep();
        return true;
    }
};

// A key addressed to a window that a modal window blocks goes to that
// window when it takes text (the Save box, an input box). When a message
// box blocks it, the key is to go nowhere: the box is returned.
QWindow *messageBoxBlocking(KeyEvent &key)
{
    QWindow *blocking = nullptr;
    if (!QGuiApplicationPrivate::instance()->isWindowBlocked(key.window, &blocking) || !blocking)
        return nullptr;
    if (answersOnlyKeysTypedToIt(blocking))
        return blocking;
    key.window = blocking;
    return nullptr;
}

// The key is dropped, and the box asks for the keyboard, should the window
// manager not have given it yet: the keys the user types once the question
// is read reach it. A key pressed afresh beeps; a held key's repeats do not.
void refuseForTheBox(QWindow *box, bool beep)
{
    if (beep)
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
        if (event->type != QWindowSystemInterfacePrivate::Key)
            return QWindowSystemEventHandler::sendEvent(event);
        auto &key = *static_cast<KeyEvent *>(event);
        m_pressed = {};
        if (!takesTheKey(key))
            return true;
        if (key.keyType != QEvent::KeyPress)
            return QWindowSystemEventHandler::sendEvent(event);
        // A press handed over while a window that an earlier one opened
        // waits: the earlier one is in delivery again once this has gone.
        const std::optional<PressInDelivery> outer =
            std::exchange(g_pressInDelivery, PressInDelivery{m_pressed, QThread::currentThread()->loopLevel()});
        const bool sent = QWindowSystemEventHandler::sendEvent(event);
        g_pressInDelivery = outer;
        return sent;
    }

  private:
    // Sends the key on to the box that blocks its window, if that box takes
    // text; false when it is to be dropped.
    bool takesTheKey(KeyEvent &key)
    {
        if (!key.window)
            return true;
        // A modifier never counts as typing.
        if (isModifierKey(key.key))
            return messageBoxBlocking(key) == nullptr;
        return key.keyType == QEvent::KeyPress ? takesThePress(key) : takesTheRelease(key);
    }

    bool takesThePress(KeyEvent &key)
    {
        // Every key without a time has the same time, and Qt marks a sent key
        // that follows the same key at once as a repeat: it is pressed afresh.
        if (key.timestamp == 0)
            key.repeat = false;
        const bool repeat = m_heldKeys.isRepeat(key);
        const bool afterAPause = m_clock.pressedAfterAPause(key.timestamp) && !repeat;
        const quint32 pressed = keyOnTheKeyboard(key);
        if (const auto taken = m_keysOfBoxes.find(pressed); taken != m_keysOfBoxes.end()) {
            if (repeat)
                return false;
            m_keysOfBoxes.erase(taken);
        }
        QWindow *const typedTo = key.window;
        if (QWindow *blocking = messageBoxBlocking(key)) {
            refuseForTheBox(blocking, !repeat);
            return false;
        }
        // A key sent on to a modal window was typed before it had the keyboard.
        const bool typedToIt = key.window == typedTo;
        const bool afresh = !repeat && typedToIt && armed(key.window, afterAPause && typedToIt);
        m_pressed = {afresh, repeat};
        QMessageBox *box = messageBoxOf(key.window);
        if (!box)
            return true;
        if (!box->isVisible()) // answered: what was typed on into it answers nothing else
            return false;
        if (!afresh) {
            if (!repeat)
                Beep();
            return false;
        }
        m_keysOfBoxes[pressed] = box;
        return true;
    }

    bool takesTheRelease(KeyEvent &key)
    {
        m_heldKeys.released(key);
        if (const auto taken = m_keysOfBoxes.find(keyOnTheKeyboard(key)); taken != m_keysOfBoxes.end())
            return taken->second && taken->second->isVisible();
        if (messageBoxBlocking(key))
            return false;
        const QMessageBox *box = messageBoxOf(key.window);
        return !box || box->isVisible();
    }

    TypingClock m_clock;
    HeldKeys m_heldKeys;
    Pressed m_pressed; // how the key press being taken came
    // A key pressed into a message box is the box's until it is pressed
    // afresh: its release, and its repeats while it is held, go to the box
    // or, once the box has gone, nowhere; never to the window behind it.
    std::map<quint32, QPointer<QMessageBox>> m_keysOfBoxes;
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
    if (handler)
        return;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler = new BlockedKeysToTheModalWindow);
    qApp->installEventFilter(new ButtonsThatActOnKeysPressedAfresh(qApp));
}

void actOnlyOnKeysPressedAfresh(QAbstractButton *button)
{
    button->setProperty(AfreshOnlyProperty, true);
}
