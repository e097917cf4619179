#pragma once

#include "listdb/listoutcome.h"

#include <QStringList>

// The list registry (table List) and the list folder compared: registered
// lists whose file is missing, and list files that no row names.
struct ListRegistryMismatch
{
    QStringList missing;   // ListPath values, in row order
    QStringList extra;     // file names, in folder order
    bool ended = false;    // a file could not be examined: nothing is offered
    ListMessages messages; // files that could not be examined, for the user
};

ListRegistryMismatch CompareListRegistry();
// The choices of the synchronisation's two pages, applied to table List. A
// file whose name is taken is not added; the messages say which.
void RemoveListEntries(const QStringList &checkedPaths);
ListMessages RegisterListFiles(const QStringList &checkedFiles);
