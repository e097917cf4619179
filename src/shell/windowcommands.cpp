#include "shell/windowcommands.h"

#include "shell/documentwindow.h"

#include "platform/vberror.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

namespace {

// The visible windows that are not minimised, brought to their normal state.
QList<QMdiSubWindow *> tileableWindows(QMdiArea &area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        windows.append(window);
    }
    return windows;
}

// The space windows are arranged in: the whole area, as it is once no window
// sticks out of it. The area is scrolled back to its origin first, so the
// windows' positions are the area's own.
QSize arrangeSpace(QMdiArea &area)
{
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    return area.contentsRect().size();
}

// The smallest size a window can be given: its own limit, and room for its
// title bar and contents.
QSize minimumOf(const QMdiSubWindow &window)
{
    return window.minimumSize().expandedTo(window.minimumSizeHint());
}

QSize largestMinimum(const QList<QMdiSubWindow *> &windows)
{
    QSize minimum(1, 1);
    for (const QMdiSubWindow *window : windows)
        minimum = minimum.expandedTo(minimumOf(*window));
    return minimum;
}

// Moves a window that its own size rules made larger than its cell back
// inside the space, so its title bar stays in reach.
void keepInside(QMdiSubWindow &window, const QSize &space)
{
    const QRect frame = window.geometry();
    window.move(qMax(0, qMin(frame.x(), space.width() - frame.width())),
                qMax(0, qMin(frame.y(), space.height() - frame.height())));
}

// The lengths of windows sharing a line: as equal as their minimums allow,
// together filling the line.
QList<int> shareLine(const QList<int> &minimums, int length)
{
    QList<bool> atMinimum(minimums.size(), false);
    int share = 0;
    for (bool changed = true; changed;) {
        changed = false;
        int left = length, open = 0;
        for (qsizetype i = 0; i < minimums.size(); ++i) {
            if (atMinimum[i])
                left -= minimums[i];
            else
                ++open;
        }
        if (open == 0)
            break;
        share = left / open;
        for (qsizetype i = 0; i < minimums.size(); ++i)
            if (!atMinimum[i] && minimums[i] > share) {
                atMinimum[i] = true;
                changed = true;
            }
    }
    QList<int> lengths;
    for (qsizetype i = 0; i < minimums.size(); ++i)
        lengths.append(atMinimum[i] ? minimums[i] : share);
    return lengths;
}

// How many windows go on one line: all of them when their minimums fit in
// its length, else as few fewer as make every line fit.
int windowsPerLine(const QList<int> &minimums, int length)
{
    const int n = int(minimums.size());
    for (int perLine = n; perLine > 1; --perLine) {
        bool fits = true;
        for (int first = 0; first < n && fits; first += perLine) {
            int needed = 0;
            for (int i = first; i < qMin(n, first + perLine); ++i)
                needed += minimums.at(i);
            fits = needed <= length;
        }
        if (fits)
            return perLine;
    }
    return 1;
}

// Horizontal: windows one above the other, each the area's full width;
// vertical: side by side, each the full height. Each window is given at
// least its minimum along the line; where the line cannot hold them all,
// the windows go in more columns (rows).
void tile(QMdiArea &area, Qt::Orientation orientation)
{
    const QList<QMdiSubWindow *> windows = tileableWindows(area);
    if (windows.isEmpty())
        return;
    const bool stacked = orientation == Qt::Horizontal;
    const QSize space = arrangeSpace(area);
    const int along = stacked ? space.height() : space.width();
    const int across = stacked ? space.width() : space.height();
    QList<int> minimums;
    for (const QMdiSubWindow *window : windows)
        minimums.append(stacked ? minimumOf(*window).height() : minimumOf(*window).width());
    const int n = int(windows.size());
    const int perLine = windowsPerLine(minimums, along);
    const int lines = (n + perLine - 1) / perLine;
    for (int line = 0; line < lines; ++line) {
        const int first = line * perLine, count = qMin(perLine, n - first);
        const QList<int> lengths = shareLine(minimums.mid(first, count), along);
        const int side = across * line / lines, breadth = across * (line + 1) / lines - side;
        int start = 0;
        for (int i = 0; i < count; ++i) {
            QMdiSubWindow *window = windows.at(first + i);
            window->setGeometry(stacked ? QRect(side, start, breadth, lengths.at(i))
                                        : QRect(start, side, lengths.at(i), breadth));
            keepInside(*window, space);
            start += lengths.at(i);
        }
    }
}

bool isListOrMessage(const QWidget *window)
{
    return window->objectName() == QLatin1String(FormNames::List) ||
           window->objectName() == QLatin1String(FormNames::Message);
}

} // namespace

void tileHorizontally(QMdiArea &area)
{
    tile(area, Qt::Horizontal);
}

void tileVertically(QMdiArea &area)
{
    tile(area, Qt::Vertical);
}

// Each window a title bar lower and further right than the one before and
// raised over it, the active window last, on top; every window the same size,
// filling what the steps leave. Steps that would leave the area start again
// at its corner.
void cascade(QMdiArea &area)
{
    QList<QMdiSubWindow *> windows = tileableWindows(area);
    if (windows.isEmpty())
        return;
    if (QMdiSubWindow *active = area.activeSubWindow(); windows.removeOne(active))
        windows.append(active);
    const QSize space = arrangeSpace(area);
    const QStyle *style = windows.first()->style();
    const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()) +
                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.first());
    const int n = int(windows.size());
    const QSize size = QSize(qMax(space.width() * 3 / 4, space.width() - (n - 1) * step),
                             qMax(space.height() * 3 / 4, space.height() - (n - 1) * step))
                           .expandedTo(largestMinimum(windows))
                           .boundedTo(space);
    const int steps = 1 + qMax(0, qMin(space.width() - size.width(), space.height() - size.height()) / step);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *window = windows.at(i);
        const int offset = (i % steps) * step;
        window->setGeometry(QRect(QPoint(offset, offset), size));
        keepInside(*window, space);
        window->raise();
    }
}

void arrangeIcons(QMdiArea &area)
{
    const int bottom = area.viewport()->height();
    int left = 0;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || !window->isMinimized())
            continue;
        window->move(left, bottom - window->height());
        left += window->width();
    }
}

void toggleHiddenKind(QAction &tool, const QString &hideCaption, const QString &showCaption, const char *formName,
                      const QList<QWidget *> &documentWindows)
{
    const bool hide = tool.text() == hideCaption;
    for (QWidget *window : documentWindows)
        if (window->objectName() == QLatin1String(formName))
            window->setVisible(!hide);
    tool.setText(hide ? showCaption : hideCaption);
}

void closeAllDocuments(const QList<QWidget *> &documentWindows)
{
    for (const QPointer<QWidget> window : documentWindows) {
        if (!window || !isListOrMessage(window))
            continue;
        try {
            if (window->isVisible())
                window->setFocus();
            window->close();
        } catch (const VbError &) {
            // A window that fails to close stays; the others still close.
        }
    }
}
