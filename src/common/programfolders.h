#pragma once

#include <QString>

// The program folder's data folders. Each folder value is a full path that
// ends with "/", computed from the program folder when asked, so it follows
// PLENVOX_HOME.

// Creates the nine data folders that are missing. Raises a path error (75)
// when one cannot be made.
void SetupFolders();

// A data folder (a name of AppNames) with its trailing "/".
QString dataFolder(const char *name);

QString SystemFolder();       // <program folder>/system/
QString ListFolder();         // <program folder>/AddressLists/
QString SystemDatabasePath(); // <program folder>/system/plenvox.pvf
