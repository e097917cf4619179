/*
 * installShellCommands binds the main window's command ids for file, edit, message-tool, window
 * and help actions to handlers. Each lambda captures a pointer to the window and acts on whatever
 * form is active when the command runs. The helpers here find the active document, run saves and
 * hand the focus back afterwards, show and hide the console, and move the keyboard to and from the
 * list bar. Depending on the command, a failure is either reported under the tool-click name or
 * ignored.
 */
#include "shell/shellcommands.h"

#include "shell/commanddispatcher.h"
#include "shell/documentwindow.h"
#include "shell/editcommands.h"
#include "shell/frmconfiguration.h"
#include "shell/listbar.h"
#include "shell/mdimain.h"
#include "shell/splashscreen.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "shell/windowcommands.h"

#include "common/uiservices.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// A document whose caption contains this text is saved under a new name rather than in place.
const QString kUntitled = QStringLiteral("Untitled ");

// Raises the object-not-set error, so a command that needs a document fails as if no object were
// there.
[[noreturn]] void noActiveWindow()
{
    raiseError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
}

// qobject_cast gives null when no form is active or when the active form is not a DocumentWindow.
// Both cases raise rather than return.
DocumentWindow &activeDocument(mdiMain &window)
{
    auto *document = qobject_cast<DocumentWindow *>(window.activeForm());
    if (!document)
        noActiveWindow();
    return *document;
}

void closeActive(mdiMain &window)
{
    if (QWidget *active = window.activeForm())
        active->close();
    // Once the last document window has gone, the menus go back to the defaults. The check runs
    // even when no form was active.
    if (window.documentWindows().isEmpty())
        window.setupDefaultMenus();
}

void closeAll(mdiMain &window)
{
    closeAllDocuments(window.documentWindows());
    // A failure while resetting the menus is ignored; the documents have already been asked to
    // close by then.
    ignoreCommandFailure([&] { window.setupDefaultMenus(); });
}

// After a save the main window takes the focus for the document: the
// control that had it keeps it, so typing goes on where it went before. A
// document saved under a new name may have closed with its control, its
// stored copy open in front in a window of its own: that window takes it.
void takeFocusBack(mdiMain &window, const QPointer<QWidget> &control)
{
    // The saved control counts only if it still exists, is visible and lies inside the main
    // window. Otherwise the current subwindow takes the focus, and failing that the main window
    // itself.
    if (control && control->isVisible() && window.isAncestorOf(control))
        control->setFocus(Qt::OtherFocusReason);
    else if (QMdiSubWindow *front = window.mdiArea()->currentSubWindow())
        front->setFocus(Qt::OtherFocusReason);
    else
        window.setFocus();
}

// An unsaved document saves under a new name; a named one saves in place
// while the status bar says so.
void save(mdiMain &window)
{
    // With no active form there is nothing to save, and activeDocument would raise.
    if (!window.activeForm())
        return;
    // Captured before the save, whose dialogs can move the focus.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    DocumentWindow &document = activeDocument(window);
    // An untitled list window saves through saveMe with the "Save Email List" caption; every other
    // untitled document goes through saveMeAs.
    if (document.Caption().contains(kUntitled)) {
        if (document.formName() == QLatin1String(FormNames::List))
            document.saveMe(QStringLiteral("Save Email List"));
        else
            document.saveMeAs();
    } else {
        // Panel 1 reads "Saving..." only while saveInPlace runs. A failure is reported under
        // atbMain_ToolClick, and the panel is still cleared afterwards.
        window.staMain()->setPanelText(1, QStringLiteral("Saving..."));
        reportCommandFailure([&] { document.saveInPlace(); }, QStringLiteral("atbMain_ToolClick"));
        window.staMain()->setPanelText(1, QString());
    }
    takeFocusBack(window, focused);
}

void saveAs(mdiMain &window)
{
    if (!window.activeForm())
        return;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    activeDocument(window).saveMeAs();
    takeFocusBack(window, focused);
}

// A message tool works on whatever window is active, when one is.
void onActiveDocument(mdiMain &window, void (DocumentWindow::*member)())
{
    // Skips silently when no form is active. An active form that is not a document still raises.
    if (window.activeForm())
        (activeDocument(window).*member)();
}

void onActiveMessage(mdiMain &window, void (DocumentWindow::*member)())
{
    // Only a form whose object name is the message form's name gets the call; any other active
    // form is skipped without an error.
    if (QWidget *active = window.activeForm(); active && active->objectName() == QLatin1String(FormNames::Message))
        (activeDocument(window).*member)();
}

void hideKind(mdiMain &window, const char *toolId, const char *hide, const char *show, const char *formName)
{
    // Passes the tool itself, so toggleHiddenKind can update it together with the windows of
    // formName.
    toggleHiddenKind(*window.tools().tool(QLatin1String(toolId)), QLatin1String(hide), QLatin1String(show), formName,
                     window.documentWindows());
}

void showConsoleFromTool(mdiMain &window)
{
    // When the console is already visible it is neither shown again nor added to the window list a
    // second time.
    if (IsFormVisible(QLatin1String(FormNames::Console)))
        return;
    window.showConsole();
    window.AddToWindowList();
}

// The list bar's Plenvox Central only shows the console, never hides it.
void showConsoleFromListbar(mdiMain &window)
{
    // Shows the console whatever its state and checks the PVCentral tool, so the tool and the
    // console agree.
    window.showConsole();
    window.tools().setChecked(QStringLiteral("id_PVCentral"), true);
    window.AddToWindowList();
    window.setupActiveMenus(QLatin1String(FormNames::ConsoleCaption));
}

void hideConsole(mdiMain &window)
{
    // Every form named as the console is hidden, and the window list is then rebuilt.
    for (QWidget *console : Forms::named(QLatin1String(FormNames::Console)))
        console->hide();
    window.AddToWindowList();
}

} // namespace

void PVCentralCommand(mdiMain &window)
{
    // Does nothing while the main window is hidden.
    if (!window.isVisible())
        return;
    if (window.tools().isChecked(QStringLiteral("id_PVCentral")))
        reportCommandFailure([&] { showConsoleFromTool(window); }, QStringLiteral("atbMain_ToolClick"));
    else
        ignoreCommandFailure([&] { hideConsole(window); });
    window.setupActiveMenus(QLatin1String(FormNames::ConsoleCaption));
}

void toggleListbar(mdiMain &window)
{
    CommandDispatcher &commands = window.commands();
    // listBarBusy stays true for the whole toggle and is cleared at the end.
    commands.listBarBusy = true;
    QDockWidget *container = window.listBarContainer();
    QAction *tool = window.tools().tool(QStringLiteral("id_WindowShowListbar"));
    if (container->isVisible()) {
        container->hide();
        tool->setIcon(QIcon::fromTheme(QStringLiteral("view-left-new")));
        // Hiding the bar also shows every document window except the console.
        for (QWidget *document : window.documentWindows())
            if (document->objectName() != QLatin1String(FormNames::Console))
                document->show();
    } else {
        container->show();
        tool->setIcon(QIcon::fromTheme(QStringLiteral("view-left-close")));
    }
    commands.listBarBusy = false;
}

namespace {

// The List Bar command (F6): the keyboard moves to the list bar, shown if it
// was hidden, or from it back to the control that last had it in the window
// in front.
void moveKeyboardToOrFromListbar(mdiMain &window)
{
    ListBar &bar = *window.listBar();
    // A null focus widget counts as outside the bar, so in that case the keyboard goes to the bar.
    if (!bar.isAncestorOf(QApplication::focusWidget())) {
        if (!window.listBarContainer()->isVisible())
            toggleListbar(window);
        bar.takeKeyboard();
        return;
    }
    QMdiSubWindow *front = window.mdiArea()->currentSubWindow();
    // With no front subwindow, or one without a widget, the keyboard stays where it is.
    if (!front || !front->widget())
        return;
    // focusWidget is the child that last had the focus in that window. When there is none, the
    // window's own widget takes the focus.
    QWidget *last = front->widget()->focusWidget();
    (last ? last : front->widget())->setFocus(Qt::ShortcutFocusReason);
}

} // namespace

void installShellCommands(mdiMain &window)
{
    CommandDispatcher &c = window.commands();
    // Each lambda keeps this raw pointer, so the window must still exist whenever one of these
    // commands runs.
    mdiMain *w = &window;
    c.setCommand(QStringLiteral("id_FileClose"), [w] { closeActive(*w); });
    c.setCommand(QStringLiteral("id_FileCloseAll"), [w] { closeAll(*w); });
    c.setCommand(QStringLiteral("id_FileSave"), [w] { save(*w); });
    c.setCommand(QStringLiteral("id_FileSaveAs"), [w] { saveAs(*w); });
    c.setCommand(QStringLiteral("id_FileExit"), [w] { w->close(); });
    c.setCommand(QStringLiteral("id_PVCentral"), [w] { PVCentralCommand(*w); });
    c.setCommand(QStringLiteral("id_ShowPVCentral"), [w] { showConsoleFromListbar(*w); });

    c.setCommand(QStringLiteral("id_EditCut"), [w] { runEditCommand(EditCommand::Cut, w->activeForm()); });
    c.setCommand(QStringLiteral("id_EditCopy"), [w] { runEditCommand(EditCommand::Copy, w->activeForm()); });
    c.setCommand(QStringLiteral("id_EditPaste"), [w] { runEditCommand(EditCommand::Paste, w->activeForm()); });
    c.setCommand(QStringLiteral("id_EditSelectAll"), [w] { runEditCommand(EditCommand::SelectAll, w->activeForm()); });
    c.setCommand(QStringLiteral("id_EditFind"), [w] { runFind(w->activeForm()); });
    // Failures while deleting a record are ignored. The window's RowDeletionInProgress is passed
    // along to runDeleteRecord.
    c.setCommand(QStringLiteral("id_EditDeleteRecord"), [w] {
        ignoreCommandFailure([w] { runDeleteRecord(w->activeForm(), w->RowDeletionInProgress); });
    });

    c.setCommand(QStringLiteral("id_MessageToolsGreetingManager"),
                 [w] { onActiveDocument(*w, &DocumentWindow::ShowMessageGreetingManager); });
    c.setCommand(QStringLiteral("id_MessageToolsSpellCheck"),
                 [w] { onActiveDocument(*w, &DocumentWindow::SpellCheckMailMessage); });
    c.setCommand(QStringLiteral("id_MessageToolsMessagePreview"),
                 [w] { onActiveMessage(*w, &DocumentWindow::MessagePreview); });
    c.setCommand(QStringLiteral("id_MessageToolsInsertAttachment"),
                 [w] { onActiveDocument(*w, &DocumentWindow::AttachFileToMessage); });
    c.setCommand(QStringLiteral("id_MessageToolsInsertFile"),
                 [w] { onActiveDocument(*w, &DocumentWindow::InsertFileIntoMessage); });

    // The six window keys share one handler, and each lambda captures its key by value.
    const std::pair<const char *, DocumentWindowKey> windowKeys[] = {
        {"id_WindowMaximize", DocumentWindowKey::Maximize}, {"id_WindowRestore", DocumentWindowKey::Restore},
        {"id_WindowMinimize", DocumentWindowKey::Minimize}, {"id_WindowDocumentMenu", DocumentWindowKey::Menu},
        {"id_WindowNext", DocumentWindowKey::Next},         {"id_WindowPrevious", DocumentWindowKey::Previous}};
    for (const auto &[id, key] : windowKeys)
        c.setCommand(QLatin1String(id), [w, key] { runDocumentWindowKey(*w->mdiArea(), key); });
    c.setCommand(QStringLiteral("id_WindowTileHorizontally"), [w] { tileHorizontally(*w->mdiArea()); });
    c.setCommand(QStringLiteral("id_WindowTileVertically"), [w] { tileVertically(*w->mdiArea()); });
    c.setCommand(QStringLiteral("id_WindowCascade"), [w] { cascade(*w->mdiArea()); });
    c.setCommand(QStringLiteral("id_WindowArrangeIcons"), [w] { arrangeIcons(*w->mdiArea()); });
    c.setCommand(QStringLiteral("id_WindowHideLists"),
                 [w] { hideKind(*w, "id_WindowHideLists", "Hide Lists", "Show Lists", FormNames::List); });
    c.setCommand(QStringLiteral("id_WindowHideMessages"), [w] {
        hideKind(*w, "id_WindowHideMessages", "Hide Messages", "Show Messages", FormNames::Message);
    });
    c.setCommand(QStringLiteral("id_WindowShowListbar"), [w] { toggleListbar(*w); });
    // Show and Hide List Bar both toggle, so each acts on the bar's current visibility rather than
    // on what its name says.
    c.setCommand(QStringLiteral("id_WindowHideListbar"), [w] { toggleListbar(*w); });
    c.setCommand(QStringLiteral("id_WindowListbarKeys"), [w] { moveKeyboardToOrFromListbar(*w); });

    c.setCommand(QStringLiteral("id_HelpPlenvoxHelp"), [w] { ShowHelp(QStringLiteral("contents"), w); });
    c.setCommand(QStringLiteral("ID_HelpGettingStarted"), [w] { ShowHelp(QStringLiteral("0"), w); });
    c.setCommand(QStringLiteral("id_HelpAboutPlenvox"), [w] { ShowSplashScreen(true, w); });
    c.setCommand(QStringLiteral("ID_Options"), [w] { showOptions(*w); });
}
