/*
 * Keeps the installed host in a file-level pointer and helps with loaded windows.
 */
#include "shell/listenginehost.h"

#include "platform/ui/forms.h"

#include <QWidget>

namespace {
ListEngineHost *g_host = nullptr;
}

void setListEngineHost(ListEngineHost *host)
{
    g_host = host;
}

ListEngineHost &listEngineHost()
{
    Q_ASSERT_X(g_host, "listEngineHost", "no list engine host installed");
    return *g_host;
}

ListWindow *asListWindow(QWidget *window)
{
    return dynamic_cast<ListWindow *>(window);
}

void unloadWindow(QWidget *window)
{
    // The window is unloaded only when close() accepts; deleteLater defers its deletion to the
    // event loop.
    if (window && window->close()) {
        Forms::unload(window);
        window->deleteLater();
    }
}
