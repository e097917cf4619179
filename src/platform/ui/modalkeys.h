#pragma once

#include <chrono>

class QAbstractButton;

// Keys the window system hands to a window that a modal box blocks go to
// that box, as if typed into it. They were typed before the box took the
// keyboard: while the program was busy and the box not yet up (Ctrl+S and
// the name typed at once while a start still loads), or in the moment
// before the window manager moves the keyboard to a box just shown. Qt
// drops such keys without a trace.
//
// A message box (a question, a warning, an error) takes no such key: typed
// before the box could be read, it never answers it. The key is dropped
// with a beep and the box waits for keys typed to it. A box that takes
// text (the Save box's name, an input box) takes them as typed for it.
//
// Nor does a message box take the keys of a burst of typing that began
// before it showed: the window manager hands it the keyboard in the middle
// of the burst, and the rest of the burst is addressed to the box itself.
// The box arms on the first key press that follows a pause in typing (the
// typing pause since the previous key press to any window of the program);
// until then each press it gets is dropped with a beep. Once armed it takes
// every key. Gaps are measured between the keys' own timestamps (the time
// the window system saw each key), so a program too busy to take its keys
// neither makes a burst look like a pause nor a pause like a burst.
//
// A key is pressed afresh when it is typed to its window (not to a window
// that the window blocks, before it had the keyboard), is no held key's
// repeat, and its window has armed: it came after a pause in typing, or
// the window has taken such a key since it showed.
//
// Set up once per program, before its first window shows, after the
// buttons' letters (pressButtonsOnTheirLetters), whose press of a button
// it refuses first.
void sendBlockedKeysToTheModalWindow();

// A button that sends, deletes or removes takes a key as a question does:
// only a key pressed afresh while its window is shown and active presses
// it, by Space, by Return (when it has the focus, or is its dialog's
// default button) or by its letter. Any other press of such a key beeps (a
// held key's repeats do not) and goes no further; the button waits. A
// click, and a key that the program makes itself, press it as ever.
void actOnlyOnKeysPressedAfresh(QAbstractButton *button);

// The pause in typing after which a message box takes keys: 400 ms.
std::chrono::milliseconds typingPause();
// Tests that key a message box faster than a hand can read it shorten it.
void setTypingPause(std::chrono::milliseconds pause);
