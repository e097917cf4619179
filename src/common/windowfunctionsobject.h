#pragma once

class QAbstractScrollArea;
class QWidget;

// Window helpers: placing a window on the screen and letting a list scroll
// sideways. Positions and sizes are in pixels. A null window is left alone.
class WindowFunctionsObject
{
  public:
    // Centres the form across its screen, and a little above the middle:
    // 0.85 of the centred top offset.
    static void centerform(QWidget *f1);
    // Lets a list scroll sideways to show lines wider than itself.
    static void lbsetHorizontalScrollExtent(QAbstractScrollArea *hw, int Extent);
};
