#include "shell/documentwindow.h"

#include "shell/programstate.h"

#include "platform/ui/forms.h"
#include "platform/ui/windowteardown.h"
#include "platform/vberror.h"

#include <QCloseEvent>

namespace {

[[noreturn]] void notSupported(const QWidget *window)
{
    raiseError(VbErr::ObjectDoesntSupport, QStringLiteral("Object doesn't support this property or method"),
               window->objectName());
}

} // namespace

qint16 windowStateCode(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

Qt::WindowStates windowStatesOf(qint16 code)
{
    switch (code) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

DocumentWindow::DocumentWindow(const QString &formName, QWidget *parent)
    : QMdiSubWindow(parent)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::load(this);
    // The state the user gives a window becomes the next window's.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (programState().documentWindowStateApplied && isVisible())
            programState().documentWindowState = windowStateCode(now);
    });
    // Back from another window of the program.
    connect(this, &QMdiSubWindow::aboutToActivate, this, &DocumentWindow::showChangesOfOthers);
}

// The derived window's part is gone already; nothing of any document
// window runs while Qt destroys its parts.
DocumentWindow::~DocumentWindow()
{
    detachWindowFromItsParts(*this);
    Forms::unload(this);
}

void DocumentWindow::showDocument()
{
    setWindowState(windowStatesOf(programState().documentWindowState));
    show();
}

void DocumentWindow::showDocumentBehind(QMdiSubWindow &front)
{
    // A subwindow makes itself the active one as it shows, taking the focus
    // from the window being typed into, unless it is disabled meanwhile.
    setEnabled(false);
    showDocument();
    setEnabled(true);
    stackUnder(&front);
}

bool DocumentWindow::event(QEvent *event)
{
    // Back from another program: the main window's activation reaches each
    // of its document windows.
    if (event->type() == QEvent::WindowActivate)
        showChangesOfOthers();
    return QMdiSubWindow::event(event);
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (!QueryUnload()) {
        programState().shutDownCancelled = true;
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) {
        programState().shutDownCancelled = true;
        return;
    }
    leaveStateBehind();
    Forms::unload(this);
    emit unloaded();
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    ProgramState &state = programState();
    if (!state.documentWindowStateApplied) {
        state.documentWindowStateApplied = true;
        setWindowState(windowStatesOf(state.documentWindowState));
    }
}

void DocumentWindow::leaveStateBehind()
{
    if (isVisible())
        programState().documentWindowState = windowStateCode(windowState());
}

void DocumentWindow::saveMe(const QString &)
{
    notSupported(this);
}

void DocumentWindow::saveMeAs()
{
    notSupported(this);
}

void DocumentWindow::Call_KeyDown(int, int)
{
    notSupported(this);
}

int DocumentWindow::selectedRowCount() const
{
    notSupported(this);
}

void DocumentWindow::showFindReplace()
{
    notSupported(this);
}

void DocumentWindow::SpellCheckMailMessage()
{
    notSupported(this);
}

void DocumentWindow::MessagePreview()
{
    notSupported(this);
}

void DocumentWindow::ShowMessageGreetingManager()
{
    notSupported(this);
}

void DocumentWindow::AttachFileToMessage()
{
    notSupported(this);
}

void DocumentWindow::InsertFileIntoMessage()
{
    notSupported(this);
}
