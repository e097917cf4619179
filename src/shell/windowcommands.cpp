#include "shell/windowcommands.h"

#include "shell/documentwindow.h"

#include "platform/vberror.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <optional>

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

// What a window asks of its place in a tiling.
struct TileNeeds
{
    QSize floor;  // the least it is given: its own limit, and room to read its title
    QSize wanted; // what its contents ask for besides
};

// Room to read a window's title: its caption (up to twenty characters of it)
// beside the title bar's icon and three buttons, and a line of the window
// below the bar.
QSize readableSize(const QMdiSubWindow &window)
{
    const QFontMetrics metrics = window.fontMetrics();
    const int bar = titleStep(window);
    const int caption = qMin(metrics.horizontalAdvance(window.windowTitle()), 20 * metrics.averageCharWidth());
    return {caption + 4 * bar, bar + metrics.height()};
}

TileNeeds tileNeeds(const QMdiSubWindow &window)
{
    const QSize floor = window.minimumSize().expandedTo(readableSize(window));
    return {floor, floor.expandedTo(window.minimumSizeHint())};
}

// A tiling lays lines of windows across the area: Tile Vertically columns
// side by side, each holding windows one above the other; Tile Horizontally
// rows one above the other, each holding windows side by side.
struct TileAxes
{
    bool columns;

    // A size's extent across the lines, and along a line.
    int across(const QSize &size) const { return columns ? size.width() : size.height(); }
    int along(const QSize &size) const { return columns ? size.height() : size.width(); }
    QRect cell(int lineStart, int thickness, int start, int length) const
    {
        return columns ? QRect(lineStart, start, thickness, length) : QRect(start, lineStart, length, thickness);
    }
};

using TileLines = QList<QList<qsizetype>>; // the windows of each line, by index

// The windows in `order` flowed into lines of at most `perLine` each; a line
// takes the next window while their floors fit along it.
TileLines flowLines(const QList<qsizetype> &order, const QList<TileNeeds> &needs, const TileAxes &axes, int perLine,
                    int lineLength)
{
    TileLines lines;
    int used = 0;
    for (const qsizetype i : order) {
        const int floor = axes.along(needs.at(i).floor);
        if (lines.isEmpty() || lines.last().size() >= perLine || used + floor > lineLength) {
            lines.append(QList<qsizetype>());
            used = 0;
        }
        lines.last().append(i);
        used += floor;
    }
    return lines;
}

// The thickness a line asks for: that of its thickest window.
int thicknessOf(const QList<qsizetype> &line, const QList<TileNeeds> &needs, const TileAxes &axes, bool wanted)
{
    int thickness = 0;
    for (const qsizetype i : line)
        thickness = qMax(thickness, axes.across(wanted ? needs.at(i).wanted : needs.at(i).floor));
    return thickness;
}

bool linesFit(const TileLines &lines, const QList<TileNeeds> &needs, const TileAxes &axes, const QSize &space)
{
    int thickness = 0;
    for (const QList<qsizetype> &line : lines) {
        int length = 0;
        for (const qsizetype i : line)
            length += axes.along(needs.at(i).floor);
        if (length > axes.along(space))
            return false;
        thickness += thicknessOf(line, needs, axes, false);
    }
    return thickness <= axes.across(space);
}

// Lines in which every window gets at least its floor and none overlaps
// another: one window a line when their floors fit so, else the fewest a
// line that fit; in the windows' own order, else the thickest first, which
// shares lines between the windows that need them thick. None when their
// floors fit in no such lines.
std::optional<TileLines> tileLines(const QList<TileNeeds> &needs, const TileAxes &axes, const QSize &space)
{
    QList<qsizetype> created;
    for (qsizetype i = 0; i < needs.size(); ++i)
        created.append(i);
    QList<qsizetype> thickestFirst = created;
    std::stable_sort(thickestFirst.begin(), thickestFirst.end(), [&](qsizetype l, qsizetype r) {
        return axes.across(needs.at(l).floor) > axes.across(needs.at(r).floor);
    });
    for (const QList<qsizetype> &order : {created, thickestFirst}) {
        for (int perLine = 1; perLine <= needs.size(); ++perLine) {
            const TileLines lines = flowLines(order, needs, axes, perLine, axes.along(space));
            if (linesFit(lines, needs, axes, space))
                return lines;
        }
    }
    return std::nullopt;
}

// Lengths that fill a line: what the windows want when that fits, else
// their floors, each at least its own.
QList<int> fillLine(const QList<int> &wanted, const QList<int> &floors, int length)
{
    int total = 0;
    for (const int w : wanted)
        total += w;
    return shareLine(total <= length ? wanted : floors, length);
}

void placeLines(const QList<QMdiSubWindow *> &windows, const QList<TileNeeds> &needs, const TileLines &lines,
                const TileAxes &axes, const QSize &space)
{
    QList<int> wantedThickness, floorThickness;
    for (const QList<qsizetype> &line : lines) {
        wantedThickness.append(thicknessOf(line, needs, axes, true));
        floorThickness.append(thicknessOf(line, needs, axes, false));
    }
    const QList<int> thickness = fillLine(wantedThickness, floorThickness, axes.across(space));
    int lineStart = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QList<int> wanted, floors;
        for (const qsizetype i : lines.at(l)) {
            wanted.append(axes.along(needs.at(i).wanted));
            floors.append(axes.along(needs.at(i).floor));
        }
        const QList<int> lengths = fillLine(wanted, floors, axes.along(space));
        int start = 0;
        for (qsizetype k = 0; k < lines.at(l).size(); ++k) {
            QMdiSubWindow *window = windows.at(lines.at(l).at(k));
            window->setGeometry(axes.cell(lineStart, thickness.at(l), start, lengths.at(k)));
            window->raise();
            start += lengths.at(k);
        }
        lineStart += thickness.at(l);
    }
}

// Windows whose own limits fit no lines: each a strip of the whole area,
// at least its minimum long; windows too long for their share overlap the
// next, which lies over them a step further on.
void stepStrips(const QList<QMdiSubWindow *> &windows, const TileAxes &axes, const QSize &space)
{
    QList<int> minimums;
    for (const QMdiSubWindow *window : windows)
        minimums.append(axes.across(minimumOf(*window)));
    const QList<int> lengths = shareLine(minimums, axes.across(space));
    const QList<int> starts = stepStarts(lengths, axes.across(space), titleStep(*windows.first()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        window->setGeometry(axes.cell(starts.at(i), lengths.at(i), 0, axes.along(space)));
        window->raise();
    }
}

// Horizontal: windows one above the other, each the area's full width;
// vertical: side by side, each the full height, while every window so has
// room for its title and its own limits. Otherwise a grid: rows of windows
// side by side, or columns of windows one above the other; the grid of the
// other command when only that one keeps the windows apart.
void tile(QMdiArea &area, Qt::Orientation orientation)
{
    const QList<QMdiSubWindow *> windows = tileableWindows(area);
    if (windows.isEmpty())
        return;
    const TileAxes asked{orientation == Qt::Vertical};
    const QSize space = arrangeSpace(area);
    QList<TileNeeds> needs;
    for (const QMdiSubWindow *window : windows)
        needs.append(tileNeeds(*window));
    for (const TileAxes &axes : {asked, TileAxes{!asked.columns}}) {
        if (const std::optional<TileLines> lines = tileLines(needs, axes, space)) {
            placeLines(windows, needs, *lines, axes, space);
            return;
        }
    }
    stepStrips(windows, asked, space);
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

void runDocumentWindowKey(QMdiArea &area, DocumentWindowKey key)
{
    QMdiSubWindow *window = area.activeSubWindow();
    if (!window)
        return;
    switch (key) {
    case DocumentWindowKey::Maximize:
        window->isMaximized() ? window->showNormal() : window->showMaximized();
        break;
    case DocumentWindowKey::Restore:
        window->showNormal();
        break;
    case DocumentWindowKey::Minimize:
        window->showMinimized();
        break;
    case DocumentWindowKey::Menu:
        window->showSystemMenu();
        break;
    case DocumentWindowKey::Next:
        area.activateNextSubWindow();
        break;
    case DocumentWindowKey::Previous:
        area.activatePreviousSubWindow();
        break;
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
