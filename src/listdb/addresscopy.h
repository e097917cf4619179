#pragma once

#include "platform/db/database.h"

#include <QFile>
#include <QString>

#include <memory>

// Copying and deleting addresses between two list files, for the mailbox
// processing; both databases stay open.

// Adds to the target table every address of the source table it lacks.
void CopyAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb);
// Deletes from the target table every row whose address the source holds.
void DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb);
// A file open for appending; a new file first gets the flag as its line
// (#TRUE# or #FALSE#). Raises the file error when it cannot be opened.
std::unique_ptr<QFile> OpenAppendFile(const QString &fileName, bool firstFlag);
