#pragma once

#include <QString>

// The mailing groups ("Plenvox Groups"): each a row of table Plenvox, a name
// and a description. Each operation tells its refusal or failure itself and
// returns true when the change was made; the loaded console is told.

// Creates the group; refused when a group of that name (any case) exists.
bool AddMailingGroup(const QString &name, const QString &description);
// Replaces the description of an existing group.
bool UpdateMailingGroupDescription(const QString &name, const QString &description);
// Deletes the group and its mailings in one transaction.
bool DeleteMailingGroup(const QString &name);
