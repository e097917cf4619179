#include "common/inifilesobject.h"

#include "common/stringfunctions.h"
#include "platform/apppath.h"
#include "platform/profile.h"
#include "platform/vberror.h"

#include <QFile>

namespace {

// The longest key list the fixed read buffer holds, and the three-character
// read of KeyNameExists.
constexpr qsizetype kValueLimit = 4094;
constexpr qsizetype kExistsLimit = 2;

const QChar kNul(0);

} // namespace

void IniFilesObject::DeleteKeyName(const QString &Section, const QString &KeyName)
{
    Profile::deleteKey(m_fileName, Section, KeyName);
}

void IniFilesObject::DeleteSection(const QString &Section)
{
    Profile::deleteSection(m_fileName, Section);
}

QString IniFilesObject::GetKeyNames(const QString &Section) const
{
    QString list;
    for (const QString &name : Profile::keyNames(m_fileName, Section))
        list += name + kNul;
    if (list.isEmpty())
        list = kNul;
    return list.left(kValueLimit);
}

QString IniFilesObject::GetValue(const QString &Section, const QString &KeyName) const
{
    return GetValueWithDefault(Section, KeyName, QString());
}

QString IniFilesObject::GetValueWithDefault(const QString &Section, const QString &KeyName,
                                            const QString &sDefault) const
{
    return Profile::readString(m_fileName, Section, KeyName, sDefault);
}

void IniFilesObject::GetValueByRef(const QString &Section, const QString &KeyName, QString &TheValue) const
{
    TheValue = GetValue(Section, KeyName);
}

int IniFilesObject::KeyNameExists(const QString &group, const QString &message) const
{
    return int(GetValue(group, message).left(kExistsLimit).size());
}

QString IniFilesObject::ParseAnyString(const QString &source, int idx, QChar sep)
{
    if (idx < 0)
        return {};
    const QStringList fields = source.split(sep);
    return idx < fields.size() ? fields.at(idx) : QString();
}

QString IniFilesObject::returnWindowsDirectory()
{
    return AppPath() + QLatin1Char('/');
}

QString IniFilesObject::SearchValues(const QString &group, const QString &Value) const
{
    QString found;
    for (const QString &name : Profile::keyNames(m_fileName, group))
        if (GetValue(group, name) == Value)
            found = name;
    return found;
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

void IniFilesObject::KillINIFile()
{
    if (!QFile::exists(m_fileName))
        raiseError(VbErr::FileNotFound, QStringLiteral("File not found"), QStringLiteral("KillINIFile"));
    if (!QFile::remove(m_fileName))
        raiseError(VbErr::PermissionDenied, QStringLiteral("Permission denied"), QStringLiteral("KillINIFile"));
}

QString IniFilesObject::INIGetSetting(const QString &Section, const QString &KeyName, const QString &DefaultValue) const
{
    const QString value = Profile::readString(m_fileName, Section, KeyName, DefaultValue);
    return value.isEmpty() ? DefaultValue : value;
}

QString IniFilesObject::INISaveSetting(const QString &Section, const QString &KeyName, const QString &KeyValue)
{
    WriteKeyName(Section, KeyName, KeyValue);
    return {};
}
