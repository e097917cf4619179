#include "shell/windowcommands.h"

#include "shell/documentwindow.h"

#include "platform/vberror.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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

void tile(QMdiArea &area, Qt::Orientation orientation)
{
    const QList<QMdiSubWindow *> windows = tileableWindows(area);
    if (windows.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect cell;
        if (orientation == Qt::Horizontal) {
            const int top = space.height() * i / n;
            cell = QRect(0, top, space.width(), space.height() * (i + 1) / n - top);
        } else {
            const int left = space.width() * i / n;
            cell = QRect(left, 0, space.width() * (i + 1) / n - left, space.height());
        }
        windows.at(i)->setGeometry(cell);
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

void cascade(QMdiArea &area)
{
    area.cascadeSubWindows();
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
