#include "common/stores/pendingruns.h"

#include "common/programfolders.h"
#include "platform/db/jeterrors.h"
#include "platform/durablefile.h"
#include "platform/processfilelock.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <optional>

namespace {

const QString RunSuffix = QStringLiteral(".run");

QString pendingRunsFolder()
{
    return SystemFolder() + QStringLiteral("PendingRuns");
}

// The kept runs' files, those of one mailing when given.
QStringList pendingRunFiles(std::optional<qint32> mailEventName = std::nullopt)
{
    const QString prefix = mailEventName ? QString::number(*mailEventName) + QLatin1Char('-') : QStringLiteral("*");
    QStringList files;
    const QDir folder(pendingRunsFolder());
    for (const QString &name : folder.entryList({prefix + QLatin1Char('*') + RunSuffix}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

QByteArray runText(qint32 mailEventName, const MailingRun &run)
{
    const QJsonObject object{{QStringLiteral("mailing"), mailEventName},
                             {QStringLiteral("sent"), run.sent},
                             {QStringLiteral("failed"), run.failed},
                             {QStringLiteral("dateSent"), run.dateSent},
                             {QStringLiteral("failedAttempt"), run.failedAttempt},
                             {QStringLiteral("reason"), run.reason},
                             {QStringLiteral("when"), run.when.toString(Qt::ISODateWithMs)},
                             {QStringLiteral("program"), run.program}};
    return QJsonDocument(object).toJson();
}

// The run a file keeps and its mailing; nullopt when it cannot be read.
std::optional<std::pair<qint32, MailingRun>> readRun(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(in.readAll()).object();
    if (!object.contains(QStringLiteral("mailing")))
        return std::nullopt;
    MailingRun run;
    run.sent = object.value(QStringLiteral("sent")).toInt();
    run.failed = object.value(QStringLiteral("failed")).toInt();
    run.dateSent = object.value(QStringLiteral("dateSent")).toString();
    run.failedAttempt = object.value(QStringLiteral("failedAttempt")).toBool();
    run.reason = object.value(QStringLiteral("reason")).toString();
    run.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    run.program = object.value(QStringLiteral("program")).toString();
    return std::pair{object.value(QStringLiteral("mailing")).toInt(), run};
}

} // namespace

QString keepPendingRun(qint32 mailEventName, const MailingRun &run)
{
    if (!QDir().mkpath(pendingRunsFolder()))
        raiseFileAccessError(writeFailure(pendingRunsFolder(), EACCES), pendingRunsFolder());
    // Unique among the programs of every machine sharing the folder.
    const QString file = pendingRunsFolder() + QStringLiteral("/%1-%2-%3%4")
                                                   .arg(mailEventName)
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QDateTime::currentMSecsSinceEpoch())
                                                   .arg(RunSuffix);
    SaveFile out(file);
    if (out.open())
        out.write(runText(mailEventName, run));
    if (const QString failure = out.commit(); !failure.isEmpty())
        raiseFileAccessError(failure, file);
    return file;
}

bool writePendingRun(Database &systemDb, const QString &file)
{
    // The file's lock keeps a second program from writing the run again
    // while this one writes it and deletes the file.
    ProcessFileLock writing;
    switch (writing.tryLock(file)) {
    case ProcessFileLock::Held:
        return false;
    case ProcessFileLock::Unavailable:
        return !QFileInfo::exists(file);
    case ProcessFileLock::Locked:
        break;
    }
    const auto kept = readRun(file);
    if (!kept)
        return !QFileInfo::exists(file); // written and deleted by another program
    try {
        MailingStore(systemDb).recordRun(kept->first, kept->second);
    } catch (const VbError &error) {
        if (error.number() == JetErr::Locked)
            return false;
        throw;
    }
    QFile::remove(file);
    return true;
}

void writePendingRuns(const QString &systemDatabasePath)
{
    const QStringList files = pendingRunFiles();
    if (files.isEmpty())
        return;
    try {
        Database systemDb = Database::open(systemDatabasePath);
        systemDb.failAtOnceWhenLocked(); // a later open tries again
        for (const QString &file : files) {
            if (!writePendingRun(systemDb, file))
                return;
        }
    } catch (const VbError &) {
        // Kept for the next open.
    }
}

void addPendingRuns(Mailing &mailing)
{
    for (const QString &file : pendingRunFiles(mailing.MailEventName)) {
        const auto kept = readRun(file);
        if (!kept || kept->first != mailing.MailEventName)
            continue;
        mailing.SentCount += kept->second.sent;
        if (kept->second.sent > 0)
            mailing.DateSent = kept->second.dateSent;
    }
}
