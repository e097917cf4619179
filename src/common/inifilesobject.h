#pragma once

#include <QString>

// One INI-style file, read and written through the profile engine. Values
// are read whole: the main program and the unattended sender must see the
// same long settings (DomainsToCheck).
class IniFilesObject
{
  public:
    void DeleteKeyName(const QString &Section, const QString &KeyName);
    void DeleteSection(const QString &Section);
    // The section's key names, each followed by one NUL; a missing or empty
    // section gives a single NUL.
    QString GetKeyNames(const QString &Section) const;
    // The key's value; an empty text when the key is missing.
    QString GetValue(const QString &Section, const QString &KeyName) const;
    // The key's value; sDefault when the key is missing (not when it is empty).
    QString GetValueWithDefault(const QString &Section, const QString &KeyName, const QString &sDefault) const;
    void GetValueByRef(const QString &Section, const QString &KeyName, QString &TheValue) const;
    // How many characters of the value fit a three-character read: 0, 1 or 2.
    int KeyNameExists(const QString &group, const QString &message) const;
    // Field idx (from 0) of source cut at the one character sep.
    static QString ParseAnyString(const QString &source, int idx, QChar sep);
    // No Windows folder here: the program folder, ending with "/".
    static QString returnWindowsDirectory();
    // The last key of the section whose value equals Value (case-sensitive).
    QString SearchValues(const QString &group, const QString &Value) const;
    // False when the file could not be written.
    bool WriteKeyName(const QString &Section, const QString &KeyName, const QString &Value);
    QString InitializationFileName() const { return m_fileName; }
    // A blank name leaves the name as it was; blanks around a name are dropped.
    void InitializationFileName(const QString &sNewValue);
    // Deletes the file (raises "File not found" when it is missing); the name stays.
    void KillINIFile();
    // The value, or DefaultValue when the key is missing or empty.
    QString INIGetSetting(const QString &Section, const QString &KeyName, const QString &DefaultValue) const;
    // Writes like WriteKeyName; always returns an empty text.
    QString INISaveSetting(const QString &Section, const QString &KeyName, const QString &KeyValue);

  private:
    QString m_fileName;
};
