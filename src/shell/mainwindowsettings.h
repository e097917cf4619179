#pragma once

#include <QRect>

class SettingsFile;
struct ProgramState;

// What the main window reads from the settings file when it loads and
// writes back when it unloads. Placement is kept in twips.
struct MainWindowPlacement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    qint16 state = 2; // 0 normal, 2 maximized

    QRect pixels() const;
    static MainWindowPlacement fromPixels(const QRect &geometry, qint16 state);
};

// Section Defaults; a value that is missing or not a number gives its
// default (the screen's size for width and height, maximized).
MainWindowPlacement readPlacement(const SettingsFile &settings, const QSize &screenPixels);
// A minimized window is written as maximized.
void writePlacement(SettingsFile &settings, const MainWindowPlacement &placement);

// GroupMailBlockSize (default 10), at least 1.
qint16 readGroupMailBlockSize(const SettingsFile &settings);
// StartPVCentral (default true).
bool readStartPVCentral(const SettingsFile &settings);
// StartMaximized (default 0; 2 when it is not a number).
qint16 readDocumentWindowState(const SettingsFile &settings);

// The size the user last gave a message window, in pixels (kept in twips as
// MessageWindowWidth and MessageWindowHeight); empty when none was kept.
QSize readMessageWindowSize(const SettingsFile &settings);
void writeMessageWindowSize(SettingsFile &settings, const QSize &pixels);

// GroupMailBlockSize, StartMaximized and WordWrapSize, at exit.
void writeExitSettings(SettingsFile &settings, const ProgramState &state);
