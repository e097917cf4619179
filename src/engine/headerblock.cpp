#include "engine/headerblock.h"

#include "engine/headertext.h"

#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString optionalLine(const QString &name, const QString &value)
{
    return value.trimmed().isEmpty() ? QString() : name + QStringLiteral(": ") + value + kCrLf;
}

// The zone of the Date header: sign, hours and minutes ("+0530", "-0500").
QString ZoneText(int offsetFromUtcSeconds)
{
    const QChar sign = offsetFromUtcSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = qAbs(offsetFromUtcSeconds) / 60;
    return sign +
           QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DateStampText(const QDateTime &localTime)
{
    return QLocale::c().toString(localTime, QStringLiteral("ddd, dd MMM yyyy  HH:mm:ss")) + QLatin1Char(' ') +
           ZoneText(localTime.offsetFromUtc());
}

QString StartDateText(const QDateTime &localTime)
{
    return QLocale::c().toString(localTime, QStringLiteral("MMM dd yyyy  hh:mm AP"));
}

QString BuildHeaderBlock(const QString &xMailerLine, const QString &fromAddress, const QString &displayName,
                         const QString &dateValue)
{
    const QString address = headerSafe(fromAddress);
    const QString fromLine = displayName.trimmed().isEmpty()
                                 ? QString(QStringLiteral("From: <") + address + QStringLiteral(">"))
                                 : QString(QStringLiteral("From: \"") + quotedHeaderSafe(displayName) +
                                           QStringLiteral("\" <") + address + QStringLiteral(">"));
    return xMailerLine + kCrLf + QStringLiteral("X-Sender: ") + address + kCrLf + QStringLiteral("Date: ") + dateValue +
           kCrLf + fromLine + kCrLf;
}

QString PersonalToLine(const QString &toName, const QString &address)
{
    return QStringLiteral("To: \"") + quotedHeaderSafe(toName) + QStringLiteral("\" <") + headerSafe(address) +
           QStringLiteral(">") + kCrLf;
}

QString GroupToLine(const QString &toName)
{
    return QStringLiteral("To: \"") + quotedHeaderSafe(toName) + QStringLiteral(" \"") + kCrLf;
}

QString XUrlValue(const QString &url)
{
    const QString trimmed = headerSafe(url).trimmed();
    return trimmed.left(7).toLower() == QStringLiteral("http://") ? trimmed : QStringLiteral("http://") + trimmed;
}

QString BuildSubjectBlock(const QString &subject, const QString &replyTo, const QString &errorsTo, const QString &xUrl)
{
    return QStringLiteral("Subject: ") + headerSafe(subject).trimmed() + kCrLf +
           optionalLine(QStringLiteral("Reply-To"), headerSafe(replyTo).trimmed()) +
           optionalLine(QStringLiteral("Errors-To"), headerSafe(errorsTo).trimmed()) +
           (xUrl.trimmed().isEmpty() ? QString() : QStringLiteral("X-URL: ") + XUrlValue(xUrl) + kCrLf);
}
