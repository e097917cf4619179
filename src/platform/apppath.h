#pragma once

#include <QFileDevice>
#include <QString>

// The program folder: the folder of the running executable, or the folder
// named by PLENVOX_HOME (tests, read-only installations). Every component
// finds its data, settings and logs below it.
QString AppPath();

// The folder the deliverables were built or installed into (the core
// library's own folder), where a program finds the helper programs it starts.
// Unlike AppPath() it does not follow PLENVOX_HOME.
QString programFilesPath();

// The program's data holds addresses and the mailbox passwords: its files
// are read and written by the user alone, its folders entered by the user
// alone.
inline constexpr QFileDevice::Permissions PrivateFileAccess =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
inline constexpr QFileDevice::Permissions PrivateFolderAccess =
    PrivateFileAccess | QFileDevice::ExeOwner | QFileDevice::ExeUser;
// Every file and folder the process makes from now on is private (umask
// 077). Each program calls it first thing.
void keepNewFilesPrivate();

// A path below the program folder ("system/plenvox.pvf" -> "<AppPath>/system/plenvox.pvf").
QString appFile(const QString &relative);

// The folder a relative picture name of a message's HTML lies in, for the
// editor and every sender alike, whatever folder a program was started in:
// the program folder, with a trailing "/".
QString messagePictureFolder();
// The file a message's HTML names for a picture: a relative name lies in
// messagePictureFolder(), a "file:" URL is the path it names.
QString messagePicturePath(const QString &name);

// Canonical names of the program folder's contents.
namespace AppNames {
inline constexpr auto SystemFolder = "system";
inline constexpr auto AddressLists = "AddressLists";
inline constexpr auto Templates = "Templates";
inline constexpr auto Attach = "Attach";
inline constexpr auto MailEventProfiles = "MailEventProfiles";
inline constexpr auto Mailboxes = "Mailboxes";
inline constexpr auto Mailings = "Mailings";
inline constexpr auto SearchFiles = "Search Files";
inline constexpr auto Temp = "temp";
inline constexpr auto SystemDatabase = "system/plenvox.pvf";
inline constexpr auto SettingsFile = "Plenvox.ini";
inline constexpr auto SendLog = "sendlog.log";
inline constexpr auto ErrorLog = "Errors.log";
} // namespace AppNames
