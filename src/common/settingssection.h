#pragma once

#include "common/inifilesobject.h"
#include "platform/vberror.h"

#include <QString>

// The first-run values of the settings file that the user must replace.
inline constexpr auto PlaceholderMailServer = "mail.yourdomain.com";
inline constexpr auto PlaceholderSenderAddress = "you@yourdomain.com";

// Whether an address is a placeholder a first start wrote for the user to
// replace: the settings file's sender address, which a first start also
// gives the default delivery options, or the default delivery options'
// addresses that earlier versions wrote. Nothing is sent from or to it.
bool isPlaceholderAddress(const QString &address);

// A setting's text converted by convert; fallback when the text is not of
// the type (an empty text is of no type).
template <typename T, typename Convert> T convertedSetting(const QString &text, T fallback, Convert convert)
{
    try {
        return convert(text);
    } catch (const VbError &) {
        return fallback;
    }
}

// One section of a settings file, read by the rule every program keeps: a
// missing key gives the default, and so does an empty value or a value not
// of the type where a number, a port or a Boolean is read.
class SettingsSection
{
  public:
    SettingsSection(const QString &file, const QString &section);

    // The value; defaultValue only when the key is missing.
    QString text(const char *key, const QString &defaultValue = {}) const;
    qint32 number(const char *key, qint32 defaultValue) const;
    // A TCP port, 0 to 65535, also those above 32767.
    quint16 port(const char *key, quint16 defaultValue) const;
    bool flag(const char *key, bool defaultValue) const;

  private:
    IniFilesObject m_file;
    QString m_section;
};
