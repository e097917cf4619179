#pragma once

#include "messages/frmmessageedit.h"
#include "messages/messagedesk.h"

#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "support/recordedstoredobjects.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <deque>
#include <memory>

// A main window with its message commands over a fresh system database.
class MessageTest : public HomeTest
{
  protected:
    MessageTest();
    ~MessageTest() override;

    // A new message's window, its editor ready for text.
    frmMessageEdit *newMessage();
    // The window showing a stored message.
    frmMessageEdit *open(const QString &name);
    // Closes a window as its close box does; whether it went.
    bool closeWindow(frmMessageEdit *window);
    // The Message row, every column by name (empty when there is none).
    QVariantMap row(const QString &name) const;
    // The names of every row of Message.
    QStringList rowNames() const;

    // The chooser as a user works it: the name typed, then the button
    // pressed (0 Save, 1 Don't Save, 2 Cancel); a refused name keeps it open
    // for the next step, and running out of steps closes it.
    struct ChooserStep
    {
        QString name;
        int button;
    };
    std::deque<ChooserStep> chooserSteps;

    ProgramState state;
    RecordedStoredObjects storedObjects;
    std::unique_ptr<mdiMain> window;
    std::unique_ptr<MessageDesk> desk;
    ScriptedPrompts prompts;
};

// Lets queued events run until the editor's WYSIWYG pane takes documents.
void waitForEditor(ctlQuillpad &editor);
// Shows a dialog and waits until it is the active window, as one the user
// opens is; false where it never becomes active.
bool showInFront(QWidget &dialog);
