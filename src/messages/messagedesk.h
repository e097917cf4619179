#pragma once

#include "shell/storedobjects.h"

#include <QList>
#include <QString>

#include <functional>

class frmMessageEdit;
class mdiMain;

// The operations on stored messages by name (open, delete, name a new one,
// copy) and the windows that show them, for the main window's commands, the
// open/delete/save-as chooser and the mailings console.
class MessageDesk
{
  public:
    // The chooser for messages: operation 0 save (or save as) on window, 1
    // open, 2 delete; returns the button pressed (0 Save, 1 Don't Save,
    // 2 Cancel, 3 Ok).
    using Chooser = std::function<int(MessageDesk &desk, int operation, bool reopen, frmMessageEdit *window)>;

    explicit MessageDesk(mdiMain &frame);

    mdiMain &frame() const { return m_frame; }

    // Puts another chooser in place of the chooser window.
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    int OpenSaveDelete(int operation, bool reopen, frmMessageEdit *window = nullptr);

    // The main window's New Message: a window holding a new message.
    frmMessageEdit *newMessage();
    // Opens a stored message in a new window, or brings forward the window
    // that shows it; listName, when given, becomes its merge list.
    bool OpenMessage(const QString &name, const QString &listName = {});
    // Closes the windows showing the message, then deletes its row.
    bool DeleteMessage(const QString &name);
    // Don't Save of a new message: deletes its row; the window closes.
    void discardUntitled(frmMessageEdit &window);
    // Names the window's new message: false when the name is empty or taken,
    // or the window could not be written (the user was told; nothing
    // changed). On success, with reopen, the window goes on under the new
    // name; without, it closes.
    bool Messagesave(frmMessageEdit &window, const QString &newName, const QString &newDescription, bool reopen);
    // Copies the old message's row under a new name: false when the name is
    // empty or taken, or the copy failed. On success the window writes
    // itself into the old row and, with reopen, goes on showing the copy;
    // without, it closes.
    bool MessageSaveAs(frmMessageEdit &window, const QString &oldName, const QString &newName,
                       const QString &newDescription, bool reopen);

    // The loaded message windows, and the one captioned exactly name.
    QList<frmMessageEdit *> windows() const;
    frmMessageEdit *windowShowing(const QString &name) const;

    // Neighbours that come later: the mailings console follows a changed
    // message, the mailing wizard takes a named message back (page 6).
    std::function<void(const QString &messageName)> messageChanged;
    std::function<void(const QString &name, const QString &description, int page)> returnToWizard;
    // Message windows hide the open mailing wizard while they are loaded.
    std::function<void(bool shown)> showWizard;

  private:
    frmMessageEdit *loadWindow();
    void focusCurrentDocument();
    bool refusedName(const QString &newName, const QString &takenText);
    void goOnOrClose(frmMessageEdit &window, bool reopen);
    void tellChanged(const QString &name);

    mdiMain &m_frame;
    Chooser m_chooser;
};

// The desk's part of the chooser's and the main window's message commands
// (New, Open and Delete Message).
MessageObjects messageObjects(MessageDesk &desk);
