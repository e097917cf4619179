#pragma once

#include "platform/db/database.h"

#include <QStringList>

// The base of the stores of the system database's tables. Each store is the
// one owner of the SQL on its table; every program reads and writes the
// table through it. A store works either on a database its caller holds open
// (for a run of reads, as the list manager does during a mailing) or opens
// the system database for itself. Failures are raised as VbError.
class SystemStore
{
  public:
    // Opens the system database of the program folder.
    SystemStore();
    // Works on an open database, which must outlive the store.
    explicit SystemStore(Database &db);
    SystemStore(const SystemStore &) = delete;
    SystemStore &operator=(const SystemStore &) = delete;

  protected:
    ~SystemStore() = default;

    Database &db() { return *m_db; }

  private:
    Database m_owned;
    Database *m_db;
};

// Opens the system database of the program folder (3024 when it is missing).
Database OpenSystemDatabase();

// A description column of the system database's row whose key column holds
// the key value; the empty text for Null or no such row.
QString GetRecordDescription(const QString &keyValue, const QString &tableName, const QString &descriptionColumn,
                             const QString &keyColumn);

// The values of a name column of the system database that are not Null,
// ordered by that column: the names of one kind of stored object.
QStringList SortedObjectNames(const QString &tableName, const QString &nameColumn);
