#include "engine/sendlog.h"

#include "platform/apppath.h"
#include "platform/conversions.h"

#include <algorithm>

namespace {

const QString Ruler = QStringLiteral("***********************************************************");

// Log labels are 23 characters wide, the window's statistics labels 19.
QString logLabel(const QString &label)
{
    return QString(QStringLiteral("*** ") + label).leftJustified(23, QLatin1Char(' '));
}

QString windowLabel(const QString &label)
{
    return label.leftJustified(19, QLatin1Char(' '));
}

QStringList rulers(int count)
{
    return QStringList(count, Ruler);
}

} // namespace

void SendStatistics::countMessage(qint64 bytes)
{
    ++messagesOnWire;
    bytesOnWire += bytes;
}

qint64 SendStatistics::messageSize() const
{
    return messagesOnWire > 0 ? (bytesOnWire + messagesOnWire / 2) / messagesOnWire : 0;
}

qint32 SendStatistics::elapsedSeconds() const
{
    if (!start.isValid() || !end.isValid())
        return 0;
    return qint32(start.secsTo(end));
}

float SendStatistics::messagesPerSecond() const
{
    return float(double(totalSent) / double(std::max(elapsedSeconds(), 1)));
}

float SendStatistics::bytesPerSecond() const
{
    return float(double(bytesOnWire) / double(std::max(elapsedSeconds(), 1)));
}

QString szTrimCRLF(const QString &szString)
{
    if (szString.endsWith(QStringLiteral("\r\n")))
        return szString.chopped(2);
    if (szString.endsWith(QLatin1Char('\r')) || szString.endsWith(QLatin1Char('\n')))
        return szString.chopped(1);
    return szString;
}

QString logValue(const QString &value)
{
    const auto hex = [](char16_t u, int digits) {
        return QString::number(uint(u), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == '\r')
            escaped += QLatin1String("\\r");
        else if (u == '\n')
            escaped += QLatin1String("\\n");
        else if (u == '\t')
            escaped += QLatin1String("\\t");
        else if (u == 0)
            escaped += QLatin1String("\\0");
        else if (u < 0x20 || u == 0x7F)
            escaped += QLatin1String("\\x") + hex(u, 2);
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            escaped += QLatin1String("\\u") + hex(u, 4);
        else
            escaped += c;
    }
    return escaped;
}

QStringList sendLogStartBlock(const SendLogMailing &mailing, const QDateTime &start)
{
    QStringList lines{QString(), QString()};
    lines << rulers(3) << QStringLiteral("*** MAILING STARTS HERE ") << rulers(2);
    lines << logLabel(QStringLiteral("Date:")) + formatShortDate(start.date())
          << logLabel(QStringLiteral("Time:")) + formatLongTime(start.time());
    lines << rulers(2);
    lines << logLabel(QStringLiteral("Group:")) + logValue(mailing.group)
          << logLabel(QStringLiteral("Message:")) + logValue(mailing.message)
          << logLabel(QStringLiteral("Mailing List:")) + logValue(mailing.list)
          << logLabel(QStringLiteral("Delivery Options:")) + logValue(mailing.deliveryOptions);
    lines << rulers(2);
    lines << logLabel(QStringLiteral("SMTP Server:")) + logValue(mailing.server)
          << logLabel(QStringLiteral("SMTP Port:")) + QString::number(mailing.port)
          << logLabel(QStringLiteral("From Address:")) + logValue(mailing.from);
    lines << rulers(2) << logLabel(QStringLiteral("Product Version:")) + mailing.productVersion << rulers(3)
          << QString();
    return lines;
}

QStringList sendLogEndBlock(const SendStatistics &stats)
{
    QStringList lines = rulers(3);
    lines << QStringLiteral("*** MAILING ENDS HERE ") << rulers(2);
    lines << logLabel(QStringLiteral("Date:")) + formatShortDate(stats.end.date())
          << logLabel(QStringLiteral("Time:")) + formatLongTime(stats.end.time());
    lines << rulers(2);
    lines << logLabel(QStringLiteral("Total Sent:")) + QString::number(stats.totalSent)
          << logLabel(QStringLiteral("Total Passed:")) + QString::number(stats.totalPassed)
          << logLabel(QStringLiteral("Total Failed:")) + QString::number(stats.totalFailed);
    if (stats.totalNotMarked > 0)
        lines << logLabel(QStringLiteral("Not Marked Sent:")) + QString::number(stats.totalNotMarked);
    lines << rulers(2);
    lines << logLabel(QStringLiteral("Message Size:")) + QString::number(stats.messageSize()) + QStringLiteral(" bytes")
          << logLabel(QStringLiteral("Messages / Sec:")) + formatSingle(stats.messagesPerSecond()) +
                 QStringLiteral(" (Approx)")
          << logLabel(QStringLiteral("bytes / Sec:")) + formatSingle(stats.bytesPerSecond()) +
                 QStringLiteral(" (Approx)");
    lines << rulers(3);
    return lines;
}

QStringList sendStatisticsLines(const SendStatistics &stats)
{
    QStringList lines{
        QStringLiteral("Mailing Statistics"),
        windowLabel(QStringLiteral("Total Time:")) + QString::number(stats.elapsedSeconds()) +
            QStringLiteral(" Seconds"),
        windowLabel(QStringLiteral("Total Sent:")) + QString::number(stats.totalSent),
        windowLabel(QStringLiteral("Total Passed:")) + QString::number(stats.totalPassed),
        windowLabel(QStringLiteral("Total Failed:")) + QString::number(stats.totalFailed),
    };
    if (stats.totalNotMarked > 0)
        lines << windowLabel(QStringLiteral("Not Marked Sent:")) + QString::number(stats.totalNotMarked);
    lines << QStringList{
        windowLabel(QStringLiteral("Message Size:")) + QString::number(stats.messageSize()) + QStringLiteral(" bytes"),
        windowLabel(QStringLiteral("Messages / Sec:")) + formatSingle(stats.messagesPerSecond()) +
            QStringLiteral(" (Approx)"),
        windowLabel(QStringLiteral("bytes / Sec:")) + formatSingle(stats.bytesPerSecond()) +
            QStringLiteral(" (Approx)"),
    };
    return lines;
}

SendLog::SendLog(const QString &path)
    : m_file(path.isEmpty() ? appFile(QString::fromLatin1(AppNames::SendLog)) : path, MaxSize)
{}

bool SendLog::writeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return m_file.append(bytes);
}
