#include "engine/enginehost.h"

#include "common/errorlog.h"
#include "common/programinfo.h"
#include "platform/ui/prompt.h"

namespace {

EngineHost &currentHost()
{
    static EngineHost host = unattendedSenderHost(0, 0, 0);
    return host;
}

} // namespace

EngineHost mainProgramHost()
{
    EngineHost host;
    host.xMailerLine = QStringLiteral("X-Mailer: Quorvex ") + GetVersionString(true, true);
    host.productVersion = GetVersionString(true, false);
    host.addressRules = AddressRules::MainProgram;
    host.logError = [](const QString &location, int number, const QString &description) {
        LogError(location, number, description);
    };
    return host;
}

EngineHost unattendedSenderHost(int major, int minor, int revision)
{
    EngineHost host;
    host.xMailerLine =
        QStringLiteral("X-Mailer: Quorvex Dispatra Version %1.%2.%3").arg(major).arg(minor).arg(revision);
    host.productVersion = QStringLiteral("External Mailer v%1.%2.").arg(major).arg(minor) +
                          (revision == 0 ? QString() : QString::number(revision));
    host.addressRules = AddressRules::UnattendedSender;
    host.showNoAddresses = [] {
        MsgBox(
            QStringLiteral("There do not appear to be any addresses in this list, or they have already been sent to."));
    };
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

void logEngineError(const QString &location, int number, const QString &description)
{
    if (currentHost().logError)
        currentHost().logError(location, number, description);
}
