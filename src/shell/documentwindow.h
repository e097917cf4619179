#pragma once

#include "platform/ui/forms.h"

#include <QMdiSubWindow>

// A document window of the main window: list, message and console windows
// derive from it. It joins the loaded windows under its window name, takes
// the shared document-window state, and closes in two phases: QueryUnload
// may refuse (the user cancelled a save question), which also cancels a
// shut-down in progress; otherwise the window leaves its state behind,
// unloads and tells the main window (unloaded()).
class DocumentWindow : public QMdiSubWindow
{
    Q_OBJECT
  public:
    explicit DocumentWindow(const QString &formName, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    QString formName() const { return objectName(); }
    QString Caption() const { return windowTitle(); }

    // Shows the window in the shared document-window state.
    void showDocument();
    // Shows it as showDocument() does, but behind front and not active: the
    // keyboard stays where the user is typing.
    void showDocumentBehind(QMdiSubWindow &front);
    // Where the keyboard goes when a command brings the window forward (the
    // Window menu, a command that shows it): by default back to the control
    // that last had it, as a click on the window gives it.
    virtual void takeKeyboard() {}

    // What the main window's commands ask of a document window. List and
    // message windows give the members of their kind; a member a window does
    // not have raises VbError 438, which the command reports.
    // List window: saves through its save dialog (the argument is unused).
    virtual void saveMe(const QString &prompt);
    // Saves under a new name through the chooser.
    virtual void saveMeAs();
    // Save of a named document: a list window commits the grid's pending edit
    // and reads its records again, a message window writes itself into its
    // row (telling the user when the write is refused); others do nothing.
    virtual void saveInPlace() {}
    // List window: the grid's key handling (46 = Delete with selected rows).
    virtual void Call_KeyDown(int keyCode, int shift);
    // List window: the number of rows selected in the grid.
    virtual int selectedRowCount() const;
    // The window's find-and-replace dialog, shown modally.
    virtual void showFindReplace();
    // Edit > Paste into a control of the window, where the window pastes its
    // own way; false leaves the text to the control.
    virtual bool paste(QWidget *control, const QString &text)
    {
        Q_UNUSED(control);
        Q_UNUSED(text);
        return false;
    }
    // Message window tools.
    virtual void SpellCheckMailMessage();
    virtual void MessagePreview();
    virtual void ShowMessageGreetingManager();
    virtual void AttachFileToMessage();
    virtual void InsertFileIntoMessage();
    // The session is ending (a signal, a logout): what the user typed into
    // the window is written where the next start finds it, as its close
    // would keep it, saying why with reason; no window is touched, so a
    // display that goes meanwhile loses nothing. The window stays open.
    virtual void keepTypedWork(const QString &reason) { Q_UNUSED(reason); }
    // The user comes back to the window, from another of the program's
    // windows or from another program: what other programs (a sender's run,
    // the scheduler) and other windows changed meanwhile is read again and
    // shown, keeping what the user was doing there. Nothing by default.
    virtual void showChangesOfOthers() {}

  signals:
    void unloaded();

  protected:
    // Whether the window may close now; it may ask the user first.
    virtual bool QueryUnload() { return true; }

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void leaveStateBehind();
};

// 0 normal, 1 minimized, 2 maximized, as the settings file keeps it.
qint16 windowStateCode(Qt::WindowStates states);
Qt::WindowStates windowStatesOf(qint16 code);
