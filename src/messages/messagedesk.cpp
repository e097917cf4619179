/*
 * Opens, saves, renames, copies and deletes message windows and their stored rows for the main MDI
 * frame. Windows are found by form name and matched by caption. Each operation catches VbError,
 * logs it and returns false. Successful changes are reported through messageChanged, and
 * messageObjects wraps the desk's operations as callbacks over plain widgets for the shared
 * chooser.
 */
#include "messages/messagedesk.h"

#include "messages/frmmessageedit.h"

#include "common/errorlog.h"
#include "common/programend.h"
#include "common/stores/messagestore.h"
#include "platform/ui/firstfield.h"
#include "platform/ui/forms.h"
#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/mdimain.h"
#include "shell/opendeletechooser.h"
#include "shell/programstate.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

void tellError(const QString &text, const VbError &error)
{
    // The given text, a line break, then the error number, two spaces and the error's description.
    MsgBox(text + QLatin1Char('\n') + QString::number(error.number()) + QStringLiteral("  ") + error.description());
}

} // namespace

MessageDesk::MessageDesk(mdiMain &frame)
    : m_frame(frame)
    , m_chooser([](MessageDesk &, int operation, bool reopen, frmMessageEdit *window) {
        return ::OpenSaveDelete(int(ObjectKind::Message), operation, reopen, window);
    })
{}

int MessageDesk::OpenSaveDelete(int operation, bool reopen, frmMessageEdit *window)
{
    // A guarded pointer, because the chooser may close and delete the window it was given.
    const QPointer<frmMessageEdit> asking = window;
    const int answer = m_chooser(*this, operation, reopen, window);
    // A save that closed its window (the close question's) takes the focus
    // away with the closed window: once that window is gone, the current
    // document takes the focus, so typing goes on where the user is.
    if (asking && !asking->isVisible())
        QObject::connect(asking, &QObject::destroyed, &m_frame, [this] { focusCurrentDocument(); });
    return answer;
}

void MessageDesk::focusCurrentDocument()
{
    // The current window, also while the chooser still holds the activation.
    if (QMdiSubWindow *current = m_frame.mdiArea()->currentSubWindow())
        focusFirstField(current->widget(), current);
}

QList<frmMessageEdit *> MessageDesk::windows() const
{
    QList<frmMessageEdit *> list;
    for (QWidget *window : Forms::named(QLatin1String(FormNames::Message)))
        if (auto *message = qobject_cast<frmMessageEdit *>(window))
            list.append(message);
    return list;
}

frmMessageEdit *MessageDesk::windowShowing(const QString &name) const
{
    // The first window whose caption equals the name, compared case-sensitively, is returned.
    for (frmMessageEdit *window : windows())
        if (window->Caption() == name)
            return window;
    return nullptr;
}

frmMessageEdit *MessageDesk::loadWindow()
{
    // The count is taken before the new window exists, so with two windows open the new one is
    // placed at index 2.
    const qsizetype others = windows().size();
    auto *window = new frmMessageEdit(*this);
    window->buildEditorPanes();
    m_frame.addDocumentWindow(window);
    window->takeOpeningPlace(m_frame.mdiArea()->viewport()->size(), int(others));
    m_frame.mdiArea()->setActiveSubWindow(window);
    return window;
}

frmMessageEdit *MessageDesk::newMessage()
{
    // Once the end has begun nobody is there: a command queued behind the
    // signal opens nothing the end would have to close half built.
    if (terminationRequested())
        return nullptr;
    const WindowBuilding building;
    frmMessageEdit *window = loadWindow();
    // Null when the message cannot be created, although the window has already been added to the
    // frame.
    return window->CreateNewMessage() ? window : nullptr;
}

bool MessageDesk::OpenMessage(const QString &name, const QString &listName)
{
    // A name already on screen brings its window forward instead of loading a second copy, even
    // after termination was requested.
    if (frmMessageEdit *shown = windowShowing(name)) {
        m_frame.mdiArea()->setActiveSubWindow(shown);
        shown->setFocus();
        return true;
    }
    if (terminationRequested())
        return false;
    try {
        const WindowBuilding building;
        // A false from the window's own open is passed back unlogged; only a VbError is logged.
        return loadWindow()->OpenMessage(name, listName);
    } catch (const VbError &error) {
        LogError(QStringLiteral("OpenMessage in frmOpenDelete"), error);
        return false;
    }
}

bool MessageDesk::DeleteMessage(const QString &name)
{
    try {
        // A close lets the loop run, and another window may go meanwhile.
        QList<QPointer<frmMessageEdit>> shown;
        for (frmMessageEdit *window : windows())
            shown.append(window);
        // The guarded pointers let this loop skip any window that an earlier close has already
        // deleted.
        for (const QPointer<frmMessageEdit> &window : shown)
            if (window && window->Caption() == name)
                window->close();
        // The row is removed after the windows close, and also when no window shows it.
        MessageStore().remove(name);
    } catch (const VbError &error) {
        LogError(QStringLiteral("DeleteMessage in frmMsgObject"), error);
        tellError(QStringLiteral("An error occured trying to delete your message."), error);
        return false;
    }
    // Listeners hear of the change only after a successful delete.
    tellChanged(name);
    return true;
}

void MessageDesk::discardUntitled(frmMessageEdit &window)
{
    // The stored row goes first. The window is closed only when it is not already closing, so a
    // close question that calls this does not start a second close.
    window.controller().DeleteMessageBeforeUnload();
    if (!window.controller().closing())
        window.close();
}

bool MessageDesk::refusedName(const QString &newName, const QString &takenText)
{
    // A blank or spaces-only name is refused. The taken-name check uses the name as given,
    // untrimmed.
    if (newName.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Please supply a name for this message."));
        return true;
    }
    if (MessageStore().contains(newName)) {
        MsgBox(takenText);
        return true;
    }
    return false;
}

// The window's message is stored under its new name, which the window has
// taken. Asked to reopen it, the window itself goes on showing it: a fresh
// window would take the keyboard from where the user typed, and the keys
// typed meanwhile with it. Otherwise the window closes, unless its close
// question, which asked for the name, is already closing it.
void MessageDesk::goOnOrClose(frmMessageEdit &window, bool reopen)
{
    if (reopen)
        m_frame.armRefresh(); // the Window menu shows the new caption
    else if (!window.controller().closing())
        window.close();
}

bool MessageDesk::Messagesave(frmMessageEdit &window, const QString &newName, const QString &newDescription,
                              bool reopen)
{
    MessageWindowController &message = window.controller();
    try {
        if (refusedName(newName, QStringLiteral("There is already a message with that name, please choose another.")))
            return false;
        const QString oldName = message.messageName();
        // The text is written under the old name before the row is renamed. If either step fails,
        // the window keeps its name and text.
        if (!message.WriteMessageTextToDB() || !MessageStore().rename(oldName, newName, newDescription)) {
            MsgBox(QStringLiteral("An error occured saving the current message in the Message Editor.\nThe "
                                  "message was not stored; its text is still in the window."),
                   vbExclamation);
            return false;
        }
        // The window takes the new name only after the store holds it.
        message.becomeNamed(newName);
        goOnOrClose(window, reopen);
        tellChanged(newName);
    } catch (const VbError &error) {
        LogError(QStringLiteral("Messagesave in frmOpenDelete"), error);
        return false;
    }
    // Runs outside the try and only after a full save, and only while the mailing wizard is open
    // and a callback is set.
    if (programState().mailingWizardOpen && returnToWizard)
        returnToWizard(newName, newDescription, 6);
    return true;
}

bool MessageDesk::MessageSaveAs(frmMessageEdit &window, const QString &oldName, const QString &newName,
                                const QString &newDescription, bool reopen)
{
    try {
        if (refusedName(newName, QStringLiteral("The New Name already exists, please choose another.")))
            return false;
        // The old row is copied to the new name first. The window's text is written afterwards
        // while the window still carries the old name, and the window takes the new name only when
        // it stays open.
        if (!MessageStore().copy(oldName, newName, newDescription)) {
            MsgBox(QStringLiteral("The message '") + oldName + QStringLiteral("' could not be copied."), vbExclamation);
            return false;
        }
        window.controller().WriteMessageTextToDB();
        if (reopen)
            window.controller().becomeNamed(newName);
        goOnOrClose(window, reopen);
        tellChanged(newName);
    } catch (const VbError &error) {
        LogError(QStringLiteral("MessageSaveAs in frmOpenDelete"), error);
        return false;
    }
    return true;
}

void MessageDesk::tellChanged(const QString &name)
{
    // Nothing is sent when no listener is set.
    if (messageChanged)
        messageChanged(name);
}

MessageObjects messageObjects(MessageDesk &desk)
{
    // Every callback holds this pointer, so the desk must outlive them.
    MessageDesk *d = &desk;
    return {.isUntitled =
                [](QWidget *window) {
                    auto *message = qobject_cast<frmMessageEdit *>(window);
                    return message && message->controller().isNewMessage();
                },
            .discardUntitled =
                [d](QWidget *window) {
                    if (auto *message = qobject_cast<frmMessageEdit *>(window))
                        d->discardUntitled(*message);
                },
            .Messagesave =
                [d](QWidget *window, const QString &name, const QString &description, bool reopen) {
                    auto *message = qobject_cast<frmMessageEdit *>(window);
                    // A widget that is not a message window gives false without saving.
                    return message && d->Messagesave(*message, name, description, reopen);
                },
            .MessageSaveAs =
                [d](QWidget *window, const QString &name, const QString &description, bool reopen) {
                    auto *message = qobject_cast<frmMessageEdit *>(window);
                    return message && d->MessageSaveAs(*message, message->Caption(), name, description, reopen);
                },
            .OpenMessage = [d](const QString &name) { d->OpenMessage(name); },
            .DeleteMessage = [d](const QString &name) { d->DeleteMessage(name); },
            .newMessage = [d] { d->newMessage(); }};
}
