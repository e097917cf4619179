/*
 * Lists a record set's field names for merging and tests greeting settings with the engine's
 * helpers, where greeting type 0 stands for a group greeting.
 */
#include "messages/mdlmergefields.h"

#include "platform/db/recordset.h"

void LoadMergeFieldNames(const Recordset &rs, QStringList &names, bool clearFirst)
{
    if (clearFirst)
        names.clear();
    names += rs.fieldNames();
}

bool IsGroupGreetingType(const GreetingSettings &settings)
{
    return IsGreetingType(settings, 0);
}

bool HasGroupGreeting(const GreetingSettings &settings)
{
    return IsGreetingManagerOn(settings) && IsGroupGreetingType(settings) && !settings.groupGreeting.isEmpty();
}
