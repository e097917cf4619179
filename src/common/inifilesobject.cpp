#include "common/inifilesobject.h"

#include "common/stringfunctions.h"
#include "platform/profile.h"

QString IniFilesObject::GetValueWithDefault(const QString &Section, const QString &KeyName,
                                            const QString &sDefault) const
{
    return Profile::readString(m_fileName, Section, KeyName, sDefault);
}

bool IniFilesObject::WriteKeyName(const QString &Section, const QString &KeyName, const QString &Value)
{
    return Profile::writeString(m_fileName, Section, KeyName, Value);
}

void IniFilesObject::InitializationFileName(const QString &sNewValue)
{
    const QString name = trimBlanks(sNewValue);
    if (!name.isEmpty())
        m_fileName = name;
}

QString IniFilesObject::INIGetSetting(const QString &Section, const QString &KeyName, const QString &DefaultValue) const
{
    const QString value = Profile::readString(m_fileName, Section, KeyName, DefaultValue);
    return value.isEmpty() ? DefaultValue : value;
}
