/*
 * Provides the scheduler window's opening animation and the switch for its Close button.
 * explodeRectangles computes the growing frames. cExplodeForm::Explode checks that the window's
 * frame fits 16-bit coordinates, then shows a temporary frameless box at each frame in turn.
 * DisableCLOSEBTN stores the state in a dynamic property and rebuilds the window flags, and
 * closeDisabled reads that property back.
 */
#include "scheduler/windoweffects.h"

#include "scheduler/adoutils.h"

#include "platform/vberror.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace {

constexpr auto CloseDisabledProperty = "closeDisabled";

int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, nearest-even by default, so 2.5 becomes 2 and
    // 3.5 becomes 4.
    return int(std::nearbyint(value));
}

bool fitsSixteenBits(const QRect &r)
{
    constexpr int low = std::numeric_limits<qint16>::min();
    constexpr int high = std::numeric_limits<qint16>::max();
    // The right and bottom edges are checked as sums as well: left 32000 with width 1000 gives
    // 33000, which fails.
    for (const int v : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), r.width(), r.height()}) {
        if (v < low || v > high)
            return false;
    }
    return true;
}

} // namespace

QList<QRect> explodeRectangles(const QRect &window, int steps)
{
    QList<QRect> rectangles;
    const int w = window.width();
    const int h = window.height();
    for (int i = 1; i <= steps; ++i) {
        // Example: a 100x50 window at (10,20) in 4 steps. Step 1 is 25 wide and 12.5 high, which
        // rounds to 12; x is 37.5+10=47.5, which rounds to 48, and y is 19+20=39. The last step is
        // the full window. A steps value of 0 or less gives an empty list.
        const int cw = roundHalfEven(double(i) / steps * w);
        const int ch = roundHalfEven(double(i) / steps * h);
        const int x = roundHalfEven((w - cw) / 2.0 + window.left());
        const int y = roundHalfEven((h - ch) / 2.0 + window.top());
        rectangles.append(QRect(x, y, cw, ch));
    }
    return rectangles;
}

void cExplodeForm::Explode(QWidget *Newform, qint16 Increment)
{
    if (!Newform)
        return;
    const QRect place = Newform->frameGeometry();
    if (!fitsSixteenBits(place)) {
        cErrorUtil::ErrorLevel(QStringLiteral("Explode"), QString(), VbErr::Overflow, QStringLiteral("Overflow"),
                               QString::fromLatin1(HoradexTitle));
        return;
    }
    // A frameless white box with a black outline stands in for drawing on the screen.
    QWidget box(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    // repaint draws each rectangle at once, without waiting for the event loop; the box is a
    // local, so it vanishes when Explode returns.
    for (const QRect &r : explodeRectangles(place, Increment)) {
        box.setGeometry(r);
        box.show();
        box.repaint();
    }
}

namespace cDisableBtn {

qint16 DisableCLOSEBTN(QWidget *hwnd, bool Enable)
{
    if (!hwnd)
        return -1;
    // When the stored state already matches, nothing is touched and the window is not shown again.
    if (closeDisabled(hwnd) == !Enable)
        return 0;
    hwnd->setProperty(CloseDisabledProperty, !Enable);
    const bool wasVisible = hwnd->isVisible();
    // Changing window flags hides a visible widget, so the window is shown again below. With
    // CustomizeWindowHint the title and minimize hints must be set explicitly, which leaves the
    // close hint as the only one that changes.
    hwnd->setWindowFlag(Qt::CustomizeWindowHint, true);
    hwnd->setWindowFlag(Qt::WindowTitleHint, true);
    hwnd->setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    hwnd->setWindowFlag(Qt::WindowCloseButtonHint, Enable);
    if (wasVisible)
        hwnd->show();
    return 0;
}

bool closeDisabled(const QWidget *window)
{
    return window && window->property(CloseDisabledProperty).toBool();
}

} // namespace cDisableBtn
