/*
 * Wraps one IniFilesObject named by the path given at construction and forwards reads and writes
 * to it. SaveSetting adds a rule through m_failureTold: the user is told once per run of failed
 * writes.
 */
#include "shell/settingsfile.h"

#include "platform/ui/prompt.h"

#include <QFileInfo>

SettingsFile::SettingsFile(const QString &path)
{
    m_ini.InitializationFileName(path);
}

bool SettingsFile::exists() const
{
    return QFileInfo(path()).isFile();
}

QString SettingsFile::GetSetting(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_ini.INIGetSetting(section, key, defaultValue);
}

QString SettingsFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_ini.GetValueWithDefault(section, key, defaultValue);
}

bool SettingsFile::WriteKeyName(const QString &section, const QString &key, const QString &value)
{
    return m_ini.WriteKeyName(section, key, value);
}

bool SettingsFile::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    // A success re-arms the message, so the next failure after it is told again. For example, the
    // sequence fail, fail, succeed, fail tells the user twice.
    if (m_ini.WriteKeyName(section, key, value)) {
        m_failureTold = false;
        return true;
    }
    if (!m_failureTold) {
        m_failureTold = true;
        MsgBox(QStringLiteral("The settings could not be saved to %1.\r\nCheck that the file and its folder may be "
                              "written; until then your changes to the settings are not kept.")
                   .arg(path()),
               vbOKOnly + vbExclamation);
    }
    return false;
}
