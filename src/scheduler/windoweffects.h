#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The scheduler window's opening animation: rectangles that grow from the
// centre of the window's place to its full size, in `steps` steps (sizes and
// places rounded to the nearest pixel, halves to the even one).
QList<QRect> explodeRectangles(const QRect &window, int steps);

class cExplodeForm
{
  public:
    // Draws the growing rectangles over the window's place, white with a
    // black outline, without a pause between steps. A window too large for
    // the animation's 16-bit sums gets no animation and an error row
    // ("Explode").
    void Explode(QWidget *Newform, qint16 Increment);
};

// Greys out and disables a window's Close command (Enable false) or gives
// it back (true). -1 when there is no window, 0 otherwise, also when there
// was nothing to change. A window whose Close is disabled ignores a close
// request (see closeDisabled).
namespace cDisableBtn {
qint16 DisableCLOSEBTN(QWidget *hwnd, bool Enable);
bool closeDisabled(const QWidget *window);
} // namespace cDisableBtn
