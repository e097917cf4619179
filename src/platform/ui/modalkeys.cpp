#include "platform/ui/modalkeys.h"

#include "platform/ui/prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QVariant>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <map>
#include <optional>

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

// A message box arms on the first key press after a pause in typing that
// reaches it; it keeps the answer as its own.
bool armed(QMessageBox *box, bool afterAPause)
{
    static const char *const armedProperty = "plenvoxArmed";
    if (afterAPause)
        box->setProperty(armedProperty, true);
    return box->property(armedProperty).toBool();
}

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
        if (event->type == QWindowSystemInterfacePrivate::Key &&
            !takesTheKey(*static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(event)))
            return true;
        return QWindowSystemEventHandler::sendEvent(event);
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
        if (QWindow *blocking = messageBoxBlocking(key)) {
            refuseForTheBox(blocking, !repeat);
            return false;
        }
        QMessageBox *box = messageBoxOf(key.window);
        if (!box)
            return true;
        if (!box->isVisible()) // answered: what was typed on into it answers nothing else
            return false;
        if (repeat || !armed(box, afterAPause)) {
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
    if (!handler)
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler = new BlockedKeysToTheModalWindow);
}
