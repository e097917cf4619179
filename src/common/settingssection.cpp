#include "common/settingssection.h"

#include "common/generalprocedures.h"
#include "platform/conversions.h"

bool isPlaceholderAddress(const QString &address)
{
    static const QStringList placeholders = {QString::fromLatin1(PlaceholderSenderAddress),
                                             QStringLiteral("sender@example.com"), QStringLiteral("reply@example.com")};
    const QString key = mailboxKey(address);
    return !key.isEmpty() && placeholders.contains(key);
}

SettingsSection::SettingsSection(const QString &file, const QString &section)
    : m_section(section)
{
    m_file.InitializationFileName(file);
}

QString SettingsSection::text(const char *key, const QString &defaultValue) const
{
    return m_file.GetValueWithDefault(m_section, QLatin1String(key), defaultValue);
}

qint32 SettingsSection::number(const char *key, qint32 defaultValue) const
{
    return convertedSetting<qint32>(text(key), defaultValue, [](const QString &t) { return CLng(t); });
}

quint16 SettingsSection::port(const char *key, quint16 defaultValue) const
{
    const qint32 port = number(key, defaultValue);
    return port < 0 || port > 65535 ? defaultValue : quint16(port);
}

bool SettingsSection::flag(const char *key, bool defaultValue) const
{
    return convertedSetting<bool>(text(key), defaultValue, [](const QString &t) { return CBool(t); });
}
