#pragma once

class QObject;

// Called first in a window's destructor. Qt destroys the window's parts (its
// child widgets and objects) only after the window's own destructors have
// run, and as they go they still signal (a box losing the focus drops its
// selection, the application tells of the focus moving) and pass events
// through the filters installed on them: a handler of the window would then
// run on a window half destroyed. From here on nothing of the window runs:
// its parts', its own and the application's signals to it are disconnected,
// and its event filter is taken off its parts.
void detachWindowFromItsParts(QObject &window);
