#pragma once

#include "shell/storedobjects.h"

#include <QString>

// The registry of saved lists (table List of the system database) kept in
// step with the list files, for the main program's windows.

// Copies a list file into the list folder under the list name and registers
// it; asks before it overwrites a registered name, whose windows close
// first. Reopens it when asked. True when the list is stored under the name
// (false on No to the overwrite question, a window that stays open or a
// failure, which it has told).
bool SaveList(const QString &sourcePath, const QString &listName, const QString &description, bool reopen);
// Keeps a list file that no window saved (a new list, changed) when the
// session ends: stored under a name of its own made from caption, saying in
// its description and in the error log why (reason), and that it is partial
// when its build was cut short. True when kept; a failure is logged.
bool keepUnsavedList(const QString &path, const QString &caption, const QString &reason);
// Deletes a list: first every window on its file (each may refuse, as its
// closing would ask), then the file with its companions and its registry
// row; false when the list is unknown, used by an open message, kept open by
// a window or cannot be deleted.
bool DeleteList(const QString &listName);
// Unloads every window whose Tag is the text (compared without regard to
// case); false as soon as one of them refuses to close.
bool CloseFormsByTag(const QString &text);
// Opens a registered list in a new list window: its caption, or empty text.
QString OpenListIntoWindow(const QString &listName);
// These routines as the open/delete/save-as chooser carries them out; the
// composition root installs them in the program state.
ListObjects ListObjectRoutines();
// The file name of a registered list, empty text for an unknown one.
QString GetListPath(const QString &listName);
