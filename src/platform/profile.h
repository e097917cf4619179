#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// INI-style files with the rules of Windows' private-profile functions:
// section and key names match without regard to case, the first of duplicate
// keys wins, ';' starts a comment line, blanks around a value are trimmed and
// one pair of enclosing double quotes is removed on reading. Writing edits the
// key's line in place (or adds it at the end of its section, or adds the
// section at the end of the file) and keeps every other line as it was.
namespace Profile {

// The key's value, or nothing when the file, section or key is missing.
std::optional<QString> readString(const QString &file, const QString &section, const QString &key);

// The key's value, or defaultValue when it is missing.
QString readString(const QString &file, const QString &section, const QString &key,
                   const QString &defaultValue);

// The names of the section's keys in file order (first spelling of duplicates).
QStringList keyNames(const QString &file, const QString &section);

// The names of the file's sections in file order.
QStringList sectionNames(const QString &file);

// Writes are atomic (temporary file, then rename). They return false when the
// file cannot be written; the profile functions' callers mostly ignore that.
bool writeString(const QString &file, const QString &section, const QString &key, const QString &value);
bool deleteKey(const QString &file, const QString &section, const QString &key);

} // namespace Profile
