#include "common/errorlog.h"

#include "common/programinfo.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QFile>

#include <exception>

void LogError(const QString &location, int number, const QString &description)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString record = QStringLiteral("%1.%2.%3")
                               .arg(ProgramInfo::MajorVersion)
                               .arg(ProgramInfo::MinorVersion)
                               .arg(ProgramInfo::Revision) +
                           crlf + formatGeneralDate(QDateTime::currentDateTime()) + crlf +
                           QStringLiteral("Called From: ") + location + crlf + QString::number(number) +
                           QStringLiteral(" - ") + description + crlf + crlf;
    // One write per record, so records never interleave; a failure loses the record silently.
    QFile log(appFile(QString::fromLatin1(AppNames::ErrorLog)));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(record.toUtf8());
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
