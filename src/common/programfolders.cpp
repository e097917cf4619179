#include "common/programfolders.h"

#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>

void SetupFolders()
{
    // The order in which the folders are made, as start-up has always done it.
    for (const char *name : {AppNames::Templates, AppNames::AddressLists, AppNames::SystemFolder, AppNames::Attach,
                             AppNames::MailEventProfiles, AppNames::Mailboxes, AppNames::Mailings,
                             AppNames::SearchFiles, AppNames::Temp}) {
        const QString folder = appFile(QString::fromLatin1(name));
        if (!QDir().mkpath(folder))
            raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error"), folder);
        // Folders an earlier version left open to every user are closed too.
        QFile::setPermissions(folder, PrivateFolderAccess);
    }
}

QString dataFolder(const char *name)
{
    return appFile(QString::fromLatin1(name)) + QLatin1Char('/');
}

QString SystemFolder()
{
    return dataFolder(AppNames::SystemFolder);
}

QString ListFolder()
{
    return dataFolder(AppNames::AddressLists);
}

QString SystemDatabasePath()
{
    return appFile(QString::fromLatin1(AppNames::SystemDatabase));
}
