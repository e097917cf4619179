#pragma once

#include "common/inifilesobject.h"
#include "common/settingssection.h"

#include <QString>

// The main program's settings file, Plenvox.ini in the program folder: every
// setting the program reads or writes goes through the one instance that
// start-up makes. Values are read whole. A write that fails is told to the
// user once; later failures stay quiet until a write succeeds again, so a
// read-only file does not bring up one message per key at exit.
class SettingsFile
{
  public:
    explicit SettingsFile(const QString &path);

    QString path() const { return m_ini.InitializationFileName(); }
    bool exists() const;

    // The value, or defaultValue when the key is missing or its value empty.
    QString GetSetting(const QString &section, const QString &key, const QString &defaultValue) const;
    // The value, or defaultValue only when the key is missing.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Writes one value; false (after telling the user) when it could not.
    bool SaveSetting(const QString &section, const QString &key, const QString &value);
    // Writes one value without telling anyone; false when it could not.
    bool WriteKeyName(const QString &section, const QString &key, const QString &value);

  private:
    IniFilesObject m_ini;
    bool m_failureTold = false;
};
