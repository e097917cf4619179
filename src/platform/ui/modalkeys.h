#pragma once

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
// Set up once per program, before its first window shows.
void sendBlockedKeysToTheModalWindow();
