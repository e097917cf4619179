#pragma once

#include <QList>
#include <QString>

class QAction;
class QMdiArea;
class QWidget;

// The main window's commands that arrange, hide and close document windows.

// Every arranged window lies inside the area with its title bar in view.
// One above the other, each the area's full width; where such strips would
// be too low for the windows' titles or limits, rows of windows side by
// side, none over another. Only windows whose own limits fit no such grid
// overlap: each then reaches under the next, which starts at least a title
// bar lower.
void tileHorizontally(QMdiArea &area);
// Side by side, each the area's full height; where such strips would be too
// narrow to read the windows' titles, columns of windows one above the
// other, none over another. Only windows whose own limits fit no such grid
// overlap, each starting at least a title bar right of the one before.
void tileVertically(QMdiArea &area);
// Overlapping, each a title bar below the one before, the active one on top.
void cascade(QMdiArea &area);
// Lines the minimised windows up along the foot of the area.
void arrangeIcons(QMdiArea &area);

// The active document window's keys: maximise (again: restore), restore,
// minimise, its own menu (restore, move, size, ...), and the next or previous
// document window. Nothing happens without an active document window.
enum class DocumentWindowKey { Maximize, Restore, Minimize, Menu, Next, Previous };
void runDocumentWindowKey(QMdiArea &area, DocumentWindowKey key);

// Hide Lists / Hide Messages: the tool's caption is the command's only
// state. Reading hideCaption, the windows of the kind are hidden and the
// caption becomes showCaption; otherwise they are shown again.
void toggleHiddenKind(QAction &tool, const QString &hideCaption, const QString &showCaption, const char *formName,
                      const QList<QWidget *> &documentWindows);

// Close All: every list and message window in load order takes the focus
// when visible and is closed (it may ask to save, and may stay open).
void closeAllDocuments(const QList<QWidget *> &documentWindows);
