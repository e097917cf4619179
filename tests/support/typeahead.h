#pragma once

#include <QString>

class QWindow;

// Keys typed while the program is busy, as the window system hands them
// over: queued, and delivered when the program's loop next takes the
// user's input, to whatever has the focus then. Plain typing only (a key
// with Alt or Ctrl is matched against the shortcuts at once).
void typeAhead(QWindow *window, const QString &text);
