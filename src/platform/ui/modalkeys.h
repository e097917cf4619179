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
// A key is pressed afresh when it was typed to its window once that
// window had armed, and is no held key's repeat. A window arms, each time
// it shows, on the first key press typed to it that follows a pause in
// typing (the typing pause since the previous key press to any window of
// the program); once armed, every key typed to it is pressed afresh. A key
// sent on to a modal box from a window the box blocks never is. Gaps are
// measured between the keys' own timestamps (the time the window system
// saw each key), so a program too busy to take its keys neither makes a
// burst look like a pause nor a pause like a burst. A held key's repeats
// are known by Qt's mark, or as X sends them (a release and a press with
// one time) where Qt missed it.
//
// A message box (a question, a warning, an error) takes only keys pressed
// afresh: a key typed before the box could be read never answers it. That
// is a key addressed to the window the box blocks, the rest of a burst of
// typing the box interrupted (the window manager hands it the keyboard in
// the middle of the burst, and the rest is addressed to the box itself),
// and a key held down. Each such press is dropped with a beep (a repeat
// quietly) and the box waits. A box that takes text (the Save box's name,
// an input box) takes the keys sent on to it as typed for it.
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
