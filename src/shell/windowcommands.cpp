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

// How far Cascade steps each window from the one before: a title bar and a
// frame, so the title bar of the window below stays in view.
int titleStep(const QMdiSubWindow &window)
{
    const QStyle *style = window.style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) +
           style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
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
// together filling the line when their minimums fit in it.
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

// Where the windows of a line start: each where the one before ends. When
// their minimums make them longer than the line, the windows are drawn back
// so the last one ends inside it, each starting at least a step after the
// one before (as Cascade steps them), so that every title bar shows.
QList<int> stepStarts(const QList<int> &lengths, int length, int step)
{
    const qsizetype n = lengths.size();
    QList<int> latest(n); // the latest start that leaves room for the steps after it
    for (qsizetype i = n - 1; i >= 0; --i)
        latest[i] = qMin(length - lengths[i], i + 1 < n ? latest[i + 1] - step : length);
    QList<int> starts;
    int end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        int start = qMin(end, latest[i]);
        if (i > 0)
            start = qMax(start, starts.last() + step);
        starts.append(qMax(0, start));
        end = starts.last() + lengths[i];
    }
    return starts;
}

// Horizontal: windows one above the other, each the area's full width;
// vertical: side by side, each the full height. Each window is given at
// least its minimum along the line; windows too long for their share
// overlap the next, which lies over them a step further on.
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
    const QList<int> lengths = shareLine(minimums, along);
    const QList<int> starts = stepStarts(lengths, along, titleStep(*windows.first()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        window->setGeometry(stacked ? QRect(0, starts.at(i), across, lengths.at(i))
                                    : QRect(starts.at(i), 0, lengths.at(i), across));
        window->raise();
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
    const int step = titleStep(*windows.first());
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
