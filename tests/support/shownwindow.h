#pragma once

#include <QApplication>
#include <QWidget>

// The top-level window of that class the screen shows now, if any.
template <typename Window> Window *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(w); window && window->isVisible())
            return window;
    return nullptr;
}
