#include "shell/splashscreen.h"

#include "shell/frmsplashscreen2.h"

#include "common/inifilesobject.h"
#include "common/programfolders.h"
#include "common/programinfo.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QPalette>

namespace {

// Where the file gives no copyright address; it is never shown or opened.
const auto kCopyrightUrl = QStringLiteral("https://plenvox.invalid/");

QString linkKey(int position, int set)
{
    // Position 3 of set 0 gives the key "3-0".
    return QStringLiteral("%1-%2").arg(position).arg(set);
}

quint32 colourSetting(const IniFilesObject &ini, const QString &key, quint32 fallback)
{
    bool ok = false;
    // An absent key, an empty value or a value that is not a number fails toUInt, so the fallback
    // is returned.
    const quint32 value = ini.INIGetSetting(QStringLiteral("PVMENUCOLORS"), key, QString()).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace

LinkMenu LinkMenu::read(const QString &path)
{
    IniFilesObject ini;
    ini.InitializationFileName(path);
    const auto value = [&ini](const char *section, const QString &key) {
        return ini.INIGetSetting(QLatin1String(section), key, QString()).left(ValueLimit);
    };
    LinkMenu menu;
    for (int position = 0; position < Links; ++position) {
        for (int set = 0; set < Sets; ++set) {
            // Positions are numbered from 1 in the file but sets from 0, so table cell [0][2]
            // reads key "1-2".
            const QString key = linkKey(position + 1, set);
            menu.captions[position][set] = value("PVMENUITEMS", key);
            menu.addresses[position][set] = value("PVMENUURLS", key);
            menu.toolTips[position][set] = value("PVMENUTOOLTIPS", key);
        }
    }
    menu.normalColour = colourSetting(ini, QStringLiteral("NORMAL"), 0);
    // A fallback of 255 is red 255, green 0, blue 0 under platformColour.
    menu.highlightColour = colourSetting(ini, QStringLiteral("HIGHLIGHTED"), 255);
    menu.copyrightUrl = value("PVCOPYRIGHTURL", QStringLiteral("URL"));
    if (menu.copyrightUrl.isEmpty())
        menu.copyrightUrl = kCopyrightUrl;
    return menu;
}

QString linkMenuPath()
{
    return SystemFolder() + QStringLiteral("pv.pvt");
}

QColor platformColour(quint32 value)
{
    if (value >= 0x80000000u)
        return QApplication::palette().color(QPalette::WindowText);
    // Red is the low byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

SplashController::SplashController(LinkMenu menu, bool userRequested)
    : m_menu(std::move(menu))
    , m_autoClose(!userRequested)
{}

QString SplashController::versionText() const
{
    return GetVersionString(false, true);
}

QString SplashController::labelCaption(int label) const
{
    // Captions are cut twice: to ValueLimit (254) when read, then to CaptionLimit (32) here.
    return m_menu.captions[size_t(label)][size_t(m_set)].left(CaptionLimit);
}

QString SplashController::labelToolTip(int label) const
{
    return m_menu.toolTips[size_t(label)][size_t(m_set)];
}

QColor SplashController::labelColour(int label) const
{
    // m_highlighted is -1 when the pointer is over no label, so every label then takes the normal
    // colour.
    return platformColour(label == m_highlighted ? m_menu.highlightColour : m_menu.normalColour);
}

void SplashController::pointerOverLabel(int label)
{
    m_highlighted = label;
}

void SplashController::pointerOverBackground()
{
    m_highlighted = -1;
}

void SplashController::userTouched()
{
    m_autoClose = false;
}

QString SplashController::clickLabel(int label) const
{
    return m_menu.addresses[size_t(label)][size_t(m_set)];
}

void ShowSplashScreen(bool userRequested, QWidget *parent)
{
    ShowModalWindow(QLatin1String(FormNames::SplashScreen2), QStringLiteral("Plenvox"), [&] {
        // The controller and the window are built inside the callback, so both live exactly as
        // long as exec() runs.
        frmSplashScreen2 window(SplashController(LinkMenu::read(linkMenuPath()), userRequested), parent);
        window.exec();
        return PromptAnswer{};
    });
    DoEvents();
}
