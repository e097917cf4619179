#pragma once

#include <QColor>
#include <QString>

#include <array>

// The link menu of the About window, read from system/pv.pvt: five sets of
// five links (caption, address, tool tip), a colour for links and one for
// the link under the pointer. A missing file or key gives empty links and
// the colours black and red.
struct LinkMenu
{
    static constexpr int Links = 5;
    static constexpr int Sets = 5;
    static constexpr int ValueLimit = 254; // longer values are cut

    template <typename T> using Table = std::array<std::array<T, Sets>, Links>; // [position][set]
    Table<QString> captions;
    Table<QString> addresses;
    Table<QString> toolTips;
    quint32 normalColour = 0;
    quint32 highlightColour = 255;
    QString copyrightUrl;

    static LinkMenu read(const QString &path);
};

// The link-menu file in a program folder.
QString linkMenuPath();

// A colour in the platform's numbering (red in the low byte, then green,
// then blue; 0x80000000 and up name system colours, taken as the text colour).
QColor platformColour(quint32 value);

// The splash and About window's rules, callable without a click. As a splash
// it closes itself when its unload timer fires, unless the user has clicked
// or typed on it; as the About window it stays until closed. It shows the
// links of set 0.
class SplashController
{
  public:
    static constexpr int CaptionLimit = 32;

    SplashController(LinkMenu menu, bool userRequested);

    QString versionText() const;
    QString labelCaption(int label) const;
    QString labelToolTip(int label) const;
    QColor labelColour(int label) const;
    int highlighted() const { return m_highlighted; }

    void pointerOverLabel(int label);
    void pointerOverBackground();
    // A click on the window's background or a key pressed on it.
    void userTouched();
    // The address to open for a click on a label; empty when it has none
    // (the window then stays). After an address the window closes.
    QString clickLabel(int label) const;
    // The unload timer: whether the window closes now.
    bool unloadTimerFired() const { return m_autoClose; }

  private:
    LinkMenu m_menu;
    int m_set = 0;
    bool m_autoClose;
    int m_highlighted = -1;
};

class QWidget;

// Shows the window modally: userRequested for the About window, false for a
// splash. Returns once it has closed and pending window events have run.
void ShowSplashScreen(bool userRequested, QWidget *parent = nullptr);
