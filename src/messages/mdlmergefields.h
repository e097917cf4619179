#pragma once

#include "engine/greeting.h"

#include <QStringList>

class Recordset;

// The main program's own merge routines, beside the engine's.

// Adds the name of every field of the record set, in its order, to names
// (emptied first when clearFirst); a name already there is added again.
void LoadMergeFieldNames(const Recordset &rs, QStringList &names, bool clearFirst);

// The greeting type is set and asks for a group greeting.
bool IsGroupGreetingType(const GreetingSettings &settings);
// The greeting manager is on, the type is a group greeting and one is given.
bool HasGroupGreeting(const GreetingSettings &settings);
