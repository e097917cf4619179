#pragma once

#include <QString>

// The main program's title and version numbers.
namespace ProgramInfo {
inline constexpr auto Title = "Plenvox HTML";
inline constexpr int MajorVersion = 4;
inline constexpr int MinorVersion = 1;
inline constexpr int Revision = 0;
} // namespace ProgramInfo

// "<title> " when withTitle, "Version " when withVersionWord, then
// major.minor, and ".revision" only when the revision is not 0.
QString GetVersionString(bool withTitle, bool withVersionWord);
