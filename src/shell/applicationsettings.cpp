#include "shell/applicationsettings.h"

#include "shell/settingsfile.h"

#include "platform/conversions.h"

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
    settings.MailEventProfile = QStringLiteral("Default Mail Event");
    settings.ServerWantsBracket = false;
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
    const auto read = [&](const char *key, const QString &defaultValue = {}) {
        return file.value(kSection, QLatin1String(key), defaultValue);
    };
    const auto readLong = [&](const char *key, const char *defaultValue) {
        return convertedSetting<qint32>(read(key, QLatin1String(defaultValue)), CLng(QLatin1String(defaultValue)),
                                        [](const QString &t) { return CLng(t); });
    };
    const auto readBool = [&](const char *key, const char *defaultValue) {
        return convertedSetting<bool>(read(key, QLatin1String(defaultValue)), CBool(QLatin1String(defaultValue)),
                                      [](const QString &t) { return CBool(t); });
    };
    settings.MailServer = read("MailServer");
    settings.ConfiguredMailServer = settings.MailServer;
    settings.SendersEmailAddress = read("SendersEmailAddress");
    settings.ConfiguredSenderAddress = settings.SendersEmailAddress;
    settings.SMTPPort = readLong("SMTPPort", "25");
    settings.WordWrapSize = readLong("WordWrapSize", "76");
    settings.CheckIfDomainWantsTextOnly = readBool("CheckIfDomainWantsTextOnly", "0");
    settings.DomainsToCheck = read("DomainsToCheck");
    settings.KeyCategoryVal1 = read("KeyCategoryVal1");
    settings.KeyCategoryVal2 = read("KeyCategoryVal2");
    settings.MailEventProfile = read("MailEventProfile");
    settings.ServerWantsBracket = readBool("ServerWantsBracket", "False");
    settings.BracketOnFrom = readBool("BracketOnFrom", "True");
    settings.JogServer = readBool("JogServer", "False");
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
