#include "shell/applicationsettings.h"

#include "shell/settingsfile.h"

#include "common/settingssection.h"
#include "common/stores/deliveryoptionsstore.h"

namespace {

const QString kSection = QStringLiteral("ApplicationDefaults");
} // namespace

QString settingsBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void WriteDefaultSettings(SettingsFile &file, ApplicationSettings &settings)
{
    settings.MailServer = QString::fromLatin1(PlaceholderMailServer);
    settings.SMTPPort = 25;
    settings.SendersEmailAddress = QString::fromLatin1(PlaceholderSenderAddress);
    settings.MailEventProfile = QString::fromLatin1(DefaultMailEventName);
    settings.ServerWantsBracket = SendSettings().ServerWantsBracket;
    const auto write = [&](const char *key, const QString &value) {
        file.SaveSetting(kSection, QLatin1String(key), value);
    };
    write("MailServer", settings.MailServer);
    write("SMTPPort", QString::number(settings.SMTPPort));
    write("WordWrapSize", QString::number(settings.WordWrapSize));
    write("CheckIfDomainWantsTextOnly", settingsBool(settings.CheckIfDomainWantsTextOnly));
    write("DomainsToCheck", settings.DomainsToCheck);
    write("SendersEmailAddress", settings.SendersEmailAddress);
    write("KeyCategoryVal1", settings.KeyCategoryVal1);
    write("KeyCategoryVal2", settings.KeyCategoryVal2);
    write("MailEventProfile", settings.MailEventProfile);
    write("ServerWantsBracket", settingsBool(settings.ServerWantsBracket));
    write("JogServer", settingsBool(settings.JogServer));
    write("CurPlenvox", QStringLiteral("DefaultPlenvox"));
    write("CurList", QStringLiteral("DefaultList"));
    write("CurMessage", QStringLiteral("DefaultMessage"));
}

void ReadApplicationSettings(const SettingsFile &file, ApplicationSettings &settings)
{
    const SettingsSection section(file.path(), kSection);
    settings.MailServer = section.text("MailServer");
    settings.ConfiguredMailServer = settings.MailServer;
    settings.SendersEmailAddress = section.text("SendersEmailAddress");
    settings.SMTPPort = section.port("SMTPPort", 25);
    settings.WordWrapSize = section.number("WordWrapSize", 76);
    settings.CheckIfDomainWantsTextOnly = section.flag("CheckIfDomainWantsTextOnly", false);
    settings.DomainsToCheck = section.text("DomainsToCheck");
    settings.KeyCategoryVal1 = section.text("KeyCategoryVal1");
    settings.KeyCategoryVal2 = section.text("KeyCategoryVal2");
    settings.MailEventProfile = section.text("MailEventProfile");
    settings.ServerWantsBracket = section.flag("ServerWantsBracket", SendSettings().ServerWantsBracket);
    settings.BracketOnFrom = section.flag("BracketOnFrom", true);
    settings.JogServer = section.flag("JogServer", false);
}

SendSettings sendSettingsOf(const ApplicationSettings &settings)
{
    SendSettings s;
    s.WordWrapSize = settings.WordWrapSize;
    s.SMTPPort = quint16(qBound(0, settings.SMTPPort, 65535));
    s.GroupMailBlockSize = settings.GroupMailBlockSize;
    s.ServerWantsBracket = settings.ServerWantsBracket;
    s.BracketOnFrom = settings.BracketOnFrom;
    s.CheckIfDomainWantsTextOnly = settings.CheckIfDomainWantsTextOnly;
    s.DomainsToCheck = settings.DomainsToCheck;
    return s;
}
