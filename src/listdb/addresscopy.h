#pragma once

#include "platform/db/database.h"

#include <QSet>
#include <QString>

// Copying and deleting addresses between two list files, for the mailbox
// processing; both databases stay open.

// Adds to the target table every address of the source table whose mailbox
// it lacks in any form (mailboxKey), cleaned as a list stores an address.
void CopyAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable, Database &sourceDb);
// Deletes from the target table every row whose address the source holds,
// compared as mailboxes (mailboxKey: brackets, the domain's two forms and
// letter case do not count). The keys of the source's addresses that
// matched a row.
QSet<QString> DeleteAddressesIn(const QString &targetTable, Database &targetDb, const QString &sourceTable,
                                Database &sourceDb);
