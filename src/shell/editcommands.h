#pragma once

class QWidget;

// The Edit menu's commands on the active document window. They go to the
// window's focused control: a text box or grid by its selection, the message
// editor (its object name "Quillpad") by the view it shows. The console and
// a frame with no document window get nothing.

enum class EditCommand { Cut, Copy, Paste, SelectAll };

void runEditCommand(EditCommand command, QWidget *activeChild);
// Find/Replace: the list window's dialog, the message editor's own find in
// its HTML view, or the message window's dialog in its text and source views.
void runFind(QWidget *activeChild);
// Delete Record: the selected rows of a list window (asking first is the
// window's), or the selection or next character of a message's subject box.
// rowDeletionInProgress: a list window is already deleting rows itself.
void runDeleteRecord(QWidget *activeChild, bool rowDeletionInProgress);

// The control of a window that edit commands act on: the focused widget when
// it lies in the window, else the one the window last focused.
QWidget *activeControlOf(QWidget *window);
