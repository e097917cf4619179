#pragma once

class QAbstractScrollArea;
class QWidget;

// Window helpers: placing a window on the screen, centring a control in its
// container, and the redraw, scroll-extent, owner and topmost operations.
// Positions and sizes are in pixels. A null window is left alone.
class WindowFunctionsObject
{
  public:
    // Centre horizontally (H) or vertically (V) in outerCtl's outer size; the other edge stays.
    static void CenterControlH(QWidget *innerctl, const QWidget *outerCtl);
    static void CenterControlV(QWidget *innerctl, const QWidget *outerCtl);
    // Centre in the inner (client) size of the form frm.
    static void CenterControlInformh(QWidget *Ctl, const QWidget *frm);
    static void centercontrolinFormV(QWidget *Ctl, const QWidget *frm);
    // Centres the form across its screen, and a little above the middle:
    // 0.85 of the centred top offset.
    static void centerform(QWidget *f1);
    // Lets a list scroll sideways to show lines wider than itself.
    static void lbsetHorizontalScroll(QAbstractScrollArea *hw);
    static void lbsetHorizontalScrollExtent(QAbstractScrollArea *hw, int Extent);
    static void setRedrawOff(QWidget *hWnd);
    static void setRedrawOn(QWidget *hWnd);
    // Owner (transient parent) of a top-level window: cleared, or set.
    static void SetWindowNotTopmost(QWidget *hWnd);
    static void SetWindowTopmost(QWidget *hWnd, QWidget *hwndParent);
    // Stay-on-top state; the first keeps the window shown without activating it,
    // the second shows it.
    static void SetWindowNotTopmost_Global(QWidget *hWnd);
    static void setWindowTopmost_Global(QWidget *hWnd);
};
