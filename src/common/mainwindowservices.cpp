#include "common/mainwindowservices.h"

namespace {
MainWindowServices *installed = nullptr;
}

void setMainWindowServices(MainWindowServices *services)
{
    installed = services;
}

MainWindowServices *mainWindowServices()
{
    return installed;
}

void setStatusText(int panel, const QString &text)
{
    if (installed)
        installed->setStatusText(panel, text);
}
