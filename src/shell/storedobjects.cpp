/*
 * Holds the single StoredObjectServices pointer set by setStoredObjectServices;
 * storedObjectServices() asserts it is set.
 */
#include "shell/storedobjects.h"

namespace {

StoredObjectServices *g_services = nullptr;

} // namespace

void setStoredObjectServices(StoredObjectServices *services)
{
    g_services = services;
}

StoredObjectServices &storedObjectServices()
{
    Q_ASSERT_X(g_services, "storedObjectServices", "no stored-object services installed");
    return *g_services;
}
