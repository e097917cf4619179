/*
 * Reads and writes the main window's startup values in the settings file: placement in section
 * Defaults, in twips, and program options in ApplicationDefaults. Each read passes the stored text
 * through convertedSetting with a fallback value. Placement is converted between twips and pixels
 * through TwipsPerPixel, so the values written at exit are the ones read back at the next load.
 */
#include "shell/mainwindowsettings.h"

#include "shell/programstate.h"
#include "shell/settingsfile.h"

#include "platform/conversions.h"
#include "platform/twips.h"

#include <QSize>

#include <cmath>

namespace {

const QString kDefaults = QStringLiteral("Defaults");
const QString kApplication = QStringLiteral("ApplicationDefaults");

double twipsSetting(const SettingsFile &settings, const char *key, double defaultTwips)
{
    const QString text = settings.GetSetting(kDefaults, QLatin1String(key), formatSingle(float(defaultTwips)));
    // The text is parsed as a double and narrowed to float, keeping the single precision at which
    // writePlacement formats it; the default is passed as text in that same form.
    return convertedSetting<double>(text, defaultTwips, [](const QString &t) { return double(float(CDbl(t))); });
}

} // namespace

QRect MainWindowPlacement::pixels() const
{
    // Each field is rounded to the nearest pixel rather than truncated.
    return QRect(int(std::lround(left / TwipsPerPixel)), int(std::lround(top / TwipsPerPixel)),
                 int(std::lround(width / TwipsPerPixel)), int(std::lround(height / TwipsPerPixel)));
}

MainWindowPlacement MainWindowPlacement::fromPixels(const QRect &geometry, qint16 state)
{
    return {geometry.x() * TwipsPerPixel, geometry.y() * TwipsPerPixel, geometry.width() * TwipsPerPixel,
            geometry.height() * TwipsPerPixel, state};
}

MainWindowPlacement readPlacement(const SettingsFile &settings, const QSize &screenPixels)
{
    MainWindowPlacement p;
    p.left = twipsSetting(settings, "MainWinLeft", 0);
    p.top = twipsSetting(settings, "MainWinTop", 0);
    // A missing width or height falls back to the full screen, so a first run opens screen-sized.
    p.width = twipsSetting(settings, "MainWinWidth", screenPixels.width() * TwipsPerPixel);
    p.height = twipsSetting(settings, "MainWinHeight", screenPixels.height() * TwipsPerPixel);
    p.state =
        convertedSetting<qint16>(settings.GetSetting(kDefaults, QStringLiteral("MainWinState"), QStringLiteral("2")), 2,
                                 [](const QString &t) { return CInt(t); });
    return p;
}

void writePlacement(SettingsFile &settings, const MainWindowPlacement &placement)
{
    const auto write = [&](const char *key, double twips) {
        settings.SaveSetting(kDefaults, QLatin1String(key), formatSingle(float(twips)));
    };
    write("MainWinLeft", placement.left);
    write("MainWinTop", placement.top);
    write("MainWinWidth", placement.width);
    write("MainWinHeight", placement.height);
    // Minimized (1) is stored as maximized (2), so a window closed minimized reopens maximized; 0
    // and 2 are written unchanged.
    const qint16 state = placement.state == 1 ? 2 : placement.state;
    settings.SaveSetting(kDefaults, QStringLiteral("MainWinState"), QString::number(state));
}

qint16 readGroupMailBlockSize(const SettingsFile &settings)
{
    const qint16 size = convertedSetting<qint16>(
        settings.GetSetting(kApplication, QStringLiteral("GroupMailBlockSize"), QStringLiteral("10")), 10,
        [](const QString &t) { return CInt(t); });
    // A stored 0 or a negative size is raised to 1; for example, -5 gives 1.
    return qMax<qint16>(size, 1);
}

bool readStartPVCentral(const SettingsFile &settings)
{
    return convertedSetting<bool>(
        settings.GetSetting(kApplication, QStringLiteral("StartPVCentral"), QStringLiteral("true")), true,
        [](const QString &t) { return CBool(t); });
}

qint16 readDocumentWindowState(const SettingsFile &settings)
{
    return convertedSetting<qint16>(
        settings.GetSetting(kApplication, QStringLiteral("StartMaximized"), QStringLiteral("0")), 2,
        [](const QString &t) { return CInt(t); });
}

QSize readMessageWindowSize(const SettingsFile &settings)
{
    // Stored twips are divided down to pixels with any fraction dropped, unlike pixels(), which
    // rounds.
    return QSize(settings.value(kApplication, QStringLiteral("MessageWindowWidth")).toInt() / TwipsPerPixel,
                 settings.value(kApplication, QStringLiteral("MessageWindowHeight")).toInt() / TwipsPerPixel);
}

void writeMessageWindowSize(SettingsFile &settings, const QSize &pixels)
{
    // Written with QString::number rather than formatSingle, and read back with toInt.
    settings.SaveSetting(kApplication, QStringLiteral("MessageWindowWidth"),
                         QString::number(pixels.width() * TwipsPerPixel));
    settings.SaveSetting(kApplication, QStringLiteral("MessageWindowHeight"),
                         QString::number(pixels.height() * TwipsPerPixel));
}

void writeExitSettings(SettingsFile &settings, const ProgramState &state)
{
    // Only these three options are written at exit; StartPVCentral is read but not written here.
    settings.SaveSetting(kApplication, QStringLiteral("GroupMailBlockSize"),
                         QString::number(state.settings.GroupMailBlockSize));
    settings.SaveSetting(kApplication, QStringLiteral("StartMaximized"), QString::number(state.documentWindowState));
    settings.SaveSetting(kApplication, QStringLiteral("WordWrapSize"), QString::number(state.settings.WordWrapSize));
}
