#include "listdb/partiallists.h"

#include "platform/terminationsignal.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace PartialLists {

namespace {

QHash<QString, QString> &marked()
{
    // Never destroyed: a display lost ends the process with an exit, and
    // the lists are kept on the way out, after the statics made since.
    static auto *lists = new QHash<QString, QString>;
    return *lists;
}

QString key(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

void mark(const QString &path, const QString &howFar)
{
    if (!path.isEmpty())
        marked().insert(key(path), howFar);
}

void markStopped(const QStringList &paths, const QString &cause, const QString &stoppedAt)
{
    if (stoppedAt.isEmpty())
        return;
    for (const QString &path : paths)
        mark(path, cause + QStringLiteral(", after ") + stoppedAt);
}

QString howFar(const QString &path)
{
    return path.isEmpty() ? QString() : marked().value(key(path));
}

QString stopCause()
{
    if (!terminationRequested())
        return QStringLiteral("when the user pressed Interrupt");
    // "The program was asked to end (SIGTERM)." as part of a sentence.
    QString reason = terminationReason();
    reason[0] = reason[0].toLower();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return QStringLiteral("when ") + reason;
}

} // namespace PartialLists
