#pragma once

#include <QByteArray>
#include <QtGlobal>

// Tests and benchmarks run without a screen and perhaps as root: Qt draws
// offscreen and the editor's browser engine runs with no sandbox and no
// graphics card, unless the environment says otherwise.
inline void useHeadlessDefaults()
{
    const auto byDefault = [](const char *name, const char *value) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, QByteArray(value));
    };
    byDefault("QT_QPA_PLATFORM", "offscreen");
    byDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    byDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}
