#pragma once

#include <QString>
#include <QStringList>

class ListDataControl;
class ListWindow;

// The list window's column and sort commands.

// Asks for a name and adds a user column (TEXT(255), empty text allowed).
void AddListColumn(ListWindow &window, ListDataControl &data);
// Drops the user columns among the grid's selected columns.
void RemoveListColumns(ListWindow &window, ListDataControl &data);
// The messages and question of a removal, naming the columns it drops and
// the system columns it keeps; true means go ahead.
bool ConfirmColumnRemoval(const QStringList &removable, const QStringList &system);
// Re-query the window sorted on one column.
void SortAsc(ListDataControl &data, const QString &column);
void SortDesc(ListDataControl &data, const QString &column);
// A list whose file still lies in the temp folder has not been saved.
bool IsUnsavedList(const QString &databasePath);
