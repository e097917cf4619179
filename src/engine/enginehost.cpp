/*
 * Holds one EngineHost profile per process in a function-local static, first built as the
 * unattended sender's profile for version 0.0.0. setEngineHost replaces it and engineHost reads
 * it, so a program sets its own profile before engine code reads it.
 */
#include "engine/enginehost.h"

#include "common/programinfo.h"

namespace {

EngineHost &currentHost()
{
    static EngineHost host = unattendedSenderEngineHost(0, 0, 0);
    return host;
}

} // namespace

EngineHost mainProgramEngineHost()
{
    EngineHost host;
    host.xMailerLine = QStringLiteral("X-Mailer: Quorvex ") + GetVersionString(true, true);
    host.productVersion = GetVersionString(true, false);
    return host;
}

EngineHost unattendedSenderEngineHost(int major, int minor, int revision)
{
    EngineHost host;
    host.xMailerLine =
        QStringLiteral("X-Mailer: Quorvex Dispatra Version %1.%2.%3").arg(major).arg(minor).arg(revision);
    // Version 2.1.0 gives "External Mailer v2.1." and version 2.1.3 gives "External Mailer
    // v2.1.3".
    host.productVersion = QStringLiteral("External Mailer v%1.%2.").arg(major).arg(minor) +
                          (revision == 0 ? QString() : QString::number(revision));
    host.waitsForBusyList = true;
    return host;
}

const EngineHost &engineHost()
{
    return currentHost();
}

void setEngineHost(const EngineHost &host)
{
    currentHost() = host;
}
