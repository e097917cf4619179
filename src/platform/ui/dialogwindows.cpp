#include "platform/ui/dialogwindows.h"

#include "platform/ui/buttonletters.h"
#include "platform/ui/modalkeys.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

// Whether window belongs to dialog, directly or through other dialogs.
bool belongsTo(const QWindow *window, const QWindow *dialog)
{
    for (const QWindow *w = window; w; w = w->transientParent())
        if (w == dialog)
            return true;
    return false;
}

// The window a dialog belongs to: the active window, unless that is the dialog
// or one of the dialog's own dialogs.
QWidget *openerOf(const QWidget &dialog)
{
    QWidget *active = QApplication::activeWindow();
    if (!active || active == &dialog || !active->windowHandle() || !dialog.windowHandle())
        return nullptr;
    return belongsTo(active->windowHandle(), dialog.windowHandle()) ? nullptr : active;
}

// The width a title bar needs for the title, the window's icon and its
// buttons. The window manager draws it in a face of its own, so the program's
// bold face gets a quarter more room.
int titleWidth(const QWidget &dialog)
{
    QFont bold = dialog.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(dialog.windowTitle()) * 5 / 4 + 8 * metrics.height();
}

void widenForTitle(QWidget &dialog)
{
    const int wanted = qMin(titleWidth(dialog), dialog.maximumWidth());
    if (dialog.width() < wanted)
        dialog.resize(wanted, dialog.height());
}

// On X11 the window manager gives the keyboard back to a closed dialog's
// owner some milliseconds after the dialog has gone, and the keys typed
// meanwhile reach no window. The owner takes the keyboard at once instead.
void keyboardBackTo(QWindow *owner)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers to the interface without a connection.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !owner || !owner->isVisible())
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(owner->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

bool isDialogWindow(QObject *object)
{
    if (!object->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog && widget->windowHandle();
}

// Window managers stack a window above the one it is transient for only when
// it is a dialog window, so only dialog windows are dealt with.
class DialogWindows final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    // Every event of the program passes here, also those of objects this
    // filter has no business with: the browser engine's own, built without
    // type information, and objects half made or half destroyed. Only a
    // show or a hide is looked at, and only then the object it is for.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !isDialogWindow(watched))
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // The show event comes before the window is mapped, so the window
        // manager learns the owner with the window itself.
        if (type == QEvent::Show) {
            if (QWidget *opener = openerOf(*window))
                window->windowHandle()->setTransientParent(opener->windowHandle());
            widenForTitle(*window);
        }
        // A dialog that had the keyboard as it went.
        if (type == QEvent::Hide && QGuiApplication::focusWindow() == window->windowHandle())
            keyboardBackTo(window->windowHandle()->transientParent());
        return false;
    }
};

} // namespace

void setUpDialogWindows()
{
    static DialogWindows *filter = nullptr;
    if (!filter)
        qApp->installEventFilter(filter = new DialogWindows(qApp));
    pressButtonsOnTheirLetters();
    // Last, so that it refuses a key before a letter presses its button.
    sendBlockedKeysToTheModalWindow();
}
