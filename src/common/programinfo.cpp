#include "common/programinfo.h"

QString GetVersionString(bool withTitle, bool withVersionWord)
{
    QString text;
    if (withTitle)
        text += QLatin1String(ProgramInfo::Title) + QLatin1Char(' ');
    if (withVersionWord)
        text += QStringLiteral("Version ");
    text += QStringLiteral("%1.%2").arg(ProgramInfo::MajorVersion).arg(ProgramInfo::MinorVersion);
    if (ProgramInfo::Revision != 0)
        text += QStringLiteral(".%1").arg(ProgramInfo::Revision);
    return text;
}
