#include "common/launchkey.h"

#include "common/inifilesobject.h"
#include "platform/apppath.h"

QString LaunchKey()
{
    IniFilesObject settings;
    settings.InitializationFileName(appFile(QString::fromLatin1(AppNames::SettingsFile)));
    return settings.INIGetSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("LaunchKey"),
                                  QStringLiteral("PVX"));
}
