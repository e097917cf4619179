#include "common/stores/systemstore.h"

#include "common/programfolders.h"

Database OpenSystemDatabase()
{
    return Database::open(SystemDatabasePath());
}

SystemStore::SystemStore()
    : m_owned(OpenSystemDatabase())
    , m_db(&m_owned)
{
}

SystemStore::SystemStore(Database &db)
    : m_db(&db)
{
}
