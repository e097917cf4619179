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

// Answers, before each file is copied with its name, whether to go on.
using BackupProgress = std::function<bool(const QString &fileName)>;

// What a backup did: whether it was made (not stopped), how many files it
// copied from the program folder and how many it kept from the earlier
// backup.
struct BackupSummary
{
    bool made = false;
    int copiedFiles = 0;
    int keptFiles = 0;
};

// Makes the backup at backupFolder (where a link leads, when it is one or
// lies below one): the list folder and the system folder, and the files
// found only in an earlier backup there, are copied into a new folder
// beside it, which takes the backup's place only once whole and on the
// disk. Not made when progress asked to stop; a stop or a failure (raised as
// VbError) leaves an earlier backup as it was, and no backup where there was
// none.
BackupSummary makeBackup(const QString &backupFolder, const BackupProgress &progress = {});

// Removes the new folders of the backups being made, at once, for a program
// that ends without their copies' return (its display lost): what they
// would remove themselves when stopped.
void removeBackupsBeingMade();

// The folder or link that deleting path removes: the folders above it
// resolved (".." and links), its own name kept, so that a link is the link
// itself and not the folder it leads to.
QString entryAt(const QString &path);

// Why the backup window never deletes the folder at path, or the empty text
// when it may: the folder is, or holds, the program folder, one of its data
// folders or the user's home folder, or it is one of the system's folders.
// A link is judged by its own place, as deleting it removes only its name.
QString whyProtected(const QString &path);
