#include "sender/senderstartup.h"

#include "platform/vberror.h"

QString senderCommandLineText(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

SenderCommandLine checkSenderCommandLine(const QString &text, const QString &launchKey)
{
    QString line = text.trimmed();
    if (line.startsWith(QLatin1Char(';')))
        line.remove(0, 1);
    SenderCommandLine result;
    result.fields = line.split(QLatin1Char(';'));
    if (result.fields.size() != 4)
        result.refusal = QStringLiteral("Invalid Parameter count.");
    else if (result.fields[3].toUpper() != launchKey.toUpper())
        result.refusal = QStringLiteral("Invalid Key value.") + result.fields[3];
    return result;
}

QString startupErrorMessage(const VbError &error)
{
    return QStringLiteral("An Error occured: ") + QString::number(error.number()) + QStringLiteral("\r\n") +
           error.description();
}
