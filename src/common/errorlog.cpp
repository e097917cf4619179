#include "common/errorlog.h"

#include "common/programinfo.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/ownfile.h"
#include "platform/terminationsignal.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

QString errorLogPath()
{
    return appFile(QString::fromLatin1(AppNames::ErrorLog));
}

QByteArray endWordLine(const QString &reason)
{
    return (QString::fromLatin1(ProgramInfo::Title) + QStringLiteral(": ") + reason + QLatin1Char('\n')).toUtf8();
}

} // namespace

ErrorRecord errorRecord(const QString &location, int number, const QString &description)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(ProgramInfo::MajorVersion)
                                .arg(ProgramInfo::MinorVersion)
                                .arg(ProgramInfo::Revision);
    return {(version + crlf).toUtf8(), (crlf + QStringLiteral("Called From: ") + location + crlf +
                                        QString::number(number) + QStringLiteral(" - ") + description + crlf + crlf)
                                           .toUtf8()};
}

void LogError(const QString &location, int number, const QString &description)
{
    const ErrorRecord record = errorRecord(location, number, description);
    // One write per record, so records never interleave; a failure loses the
    // record silently. A link or a pipe in the log's place is not written
    // through or waited on.
    const int log = openOwnFileToAppend(QFile::encodeName(errorLogPath()).constData());
    if (log < 0)
        return;
    const QByteArray text =
        record.beforeDate + formatGeneralDate(QDateTime::currentDateTime()).toUtf8() + record.afterDate;
    [[maybe_unused]] const ssize_t written = ::write(log, text.constData(), std::size_t(text.size()));
    ::close(log);
}

void logProgramEnd(const QString &location, const QString &reason)
{
    const QByteArray line = endWordLine(reason);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
    LogError(location, 0, reason);
}

void logFatalSignals(const QString &location)
{
    leaveWordOnFatalSignals(errorLogPath(), [&location](const QString &reason) {
        const ErrorRecord record = errorRecord(location, 0, reason);
        return FatalSignalWord{endWordLine(reason), record.beforeDate, record.afterDate};
    });
}

void LogError(const QString &location, const VbError &error)
{
    LogError(location, error.number(), error.description());
}

void LogError(const QString &location)
{
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        LogError(location, 0, QString());
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const VbError &e) {
        LogError(location, e);
    } catch (const std::exception &e) {
        LogError(location, 0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(location, 0, QString());
    }
}
