#include "common/mainwindowservices.h"

namespace {
MainWindowServices *installed = nullptr;
}

void setMainWindowServices(MainWindowServices *services)
{
    installed = services;
}

void setStatusText(int panel, const QString &text)
{
    if (installed)
        installed->setStatusText(panel, text);
}
