#pragma once

#include <QString>

// One INI-style file, read and written through the profile engine. Values
// are read whole: the main program and the unattended sender must see the
// same long settings (DomainsToCheck).
class IniFilesObject
{
  public:
    // The key's value; sDefault when the key is missing (not when it is empty).
    QString GetValueWithDefault(const QString &Section, const QString &KeyName, const QString &sDefault) const;
    // False when the file could not be written.
    bool WriteKeyName(const QString &Section, const QString &KeyName, const QString &Value);
    QString InitializationFileName() const { return m_fileName; }
    // A blank name leaves the name as it was; blanks around a name are dropped.
    void InitializationFileName(const QString &sNewValue);
    // The value, or DefaultValue when the key is missing or empty.
    QString INIGetSetting(const QString &Section, const QString &KeyName, const QString &DefaultValue) const;

  private:
    QString m_fileName;
};
