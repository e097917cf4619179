/*
 * Builds the sender's argument text and starts programs detached from one folder. Both builders
 * join the mailing number, the system database path, the error-log name and the launch key with
 * semicolons. DetachedProgramStarter checks that the program file is executable, then starts it
 * with the whole text as a single argument.
 */
#include "scheduler/senderlaunch.h"

#include <QFileInfo>
#include <QProcess>

namespace {
const QString SystemDatabaseName = QStringLiteral("/system/plenvox.pvf");
const QString ErrorLogName = QStringLiteral("ErrorLog");
} // namespace

QString timedSenderArguments(qint32 mailingNumber, const QString &launchKey)
{
    // Two leading spaces, and a space after the second and third separators: mailing 42 with key K
    // gives "  ;42; /system/plenvox.pvf; ErrorLog;K".
    return QStringLiteral("  ;") + QString::number(mailingNumber) + QStringLiteral("; ") + SystemDatabaseName +
           QStringLiteral("; ") + ErrorLogName + QLatin1Char(';') + launchKey;
}

QString immediateSenderArguments(qint32 mailingNumber, const QString &launchKey)
{
    // One leading space and no other spaces: " ;42;/system/plenvox.pvf;ErrorLog;K".
    return QStringLiteral(" ;") + QString::number(mailingNumber) + QLatin1Char(';') + SystemDatabaseName +
           QLatin1Char(';') + ErrorLogName + QLatin1Char(';') + launchKey;
}

DetachedProgramStarter::DetachedProgramStarter(QString folder)
    : m_folder(std::move(folder))
{
}

bool DetachedProgramStarter::start(const QString &program, const QString &argumentText, QString *failure)
{
    const QString path = m_folder + QLatin1Char('/') + program;
    if (!QFileInfo(path).isExecutable()) {
        *failure = QStringLiteral("File not found: ") + path;
        return false;
    }
    QProcess process;
    process.setProgram(path);
    // An empty text gives no argument at all rather than one empty argument.
    process.setArguments(argumentText.isEmpty() ? QStringList() : QStringList{argumentText});
    process.setWorkingDirectory(m_folder);
    if (!process.startDetached()) {
        *failure = QStringLiteral("Could not start ") + path;
        return false;
    }
    return true;
}
