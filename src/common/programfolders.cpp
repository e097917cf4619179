#include "common/programfolders.h"

#include "common/errorlog.h"
#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions OthersRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A data folder that is a link leads to a folder of someone's choosing, often
// one shared by a team: its access stays as they set it. The log says when
// others can read what the program keeps there.
void noteSharedFolder(const QString &link)
{
    const QFileInfo target(QFileInfo(link).canonicalFilePath());
    if (target.exists() && (target.permissions() & OthersRead))
        LogError(QStringLiteral("SetupFolders"), 0,
                 link + QStringLiteral(" leads to ") + target.filePath() +
                     QStringLiteral(", which other accounts can read; its access is left as it is."));
}

} // namespace

void SetupFolders()
{
    // The order in which the folders are made, as start-up has always done it.
    for (const char *name : {AppNames::Templates, AppNames::AddressLists, AppNames::SystemFolder, AppNames::Attach,
                             AppNames::MailEventProfiles, AppNames::Mailboxes, AppNames::Mailings,
                             AppNames::SearchFiles, AppNames::Temp}) {
        const QString folder = appFile(QString::fromLatin1(name));
        if (!QDir().mkpath(folder))
            raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error"), folder);
        if (QFileInfo(folder).isSymLink()) {
            noteSharedFolder(folder);
            continue;
        }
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
