#pragma once

// How the program's dialog windows (wizards, dialogs, choice windows,
// message boxes, the send window) meet the window manager, in one place for
// all of them. A program sets it up once, before its first window shows.
//
// - A dialog belongs to the window that opened it: the window that was active
//   when it showed. The window manager keeps it above that window and gives
//   that window the focus back when it closes.
// - A dialog opens wide enough for its whole title, where its size allows.
// - A button reached by its Alt-letter, in any window, acts at once
//   (pressButtonsOnTheirLetters).
// - Keys typed before a modal box took the keyboard go to the box, unless it
//   is a message box; a message box takes no key of a burst of typing begun
//   before it showed, nor a held key's repeats, and nor does a button that
//   sends, deletes or removes (sendBlockedKeysToTheModalWindow).
void setUpDialogWindows();
