#pragma once

#include "platform/db/database.h"

#include <QString>

// Copying and deleting addresses between two list files, for the mailbox
// processing; both databases stay open.

// Adds to the target table every address of the source table it lacks.
void CopyAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb);
// Deletes from the target table every row whose address the source holds.
void DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb);
