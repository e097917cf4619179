#pragma once

#include <QString>

#include <functional>

// What a backup copies and where: the program folder's list folder and
// system folder go into a folder PlenvoxBKUP under the destination. Database
// files (the system database, the list files) are copied through the data
// layer, so a copy is consistent while another program has them open; other
// files are copied as files.

inline constexpr auto BackupFolderName = "PlenvoxBKUP";

// destination + "/PlenvoxBKUP".
QString backupFolderFor(const QString &destination);

// Why a destination cannot take a backup (inside the folders it copies), or
// the empty text when it can.
QString refusedDestination(const QString &destination);

// Copies the list folder and the system folder into backupFolder (made when
// missing), replacing files that exist and keeping files found only in the
// backup. progress gets each file's name before it is copied. A failure is
// raised as VbError; files copied before it stay.
void copyProgramFolders(const QString &backupFolder, const std::function<void(const QString &)> &progress = {});

// True when path is, or lies above, the program folder or one of its data
// folders: such a folder is never deleted from the backup window.
bool isProtectedFolder(const QString &path);
