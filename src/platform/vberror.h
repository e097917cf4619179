#pragma once

#include <QString>

#include <exception>
#include <string>

// A run-time error as the original run time raised it: the VB/Jet error
// number callers branch on, its description and the source that raised it.
class VbError : public std::exception
{
public:
    VbError(int number, QString description, QString source = {});

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

[[noreturn]] void raiseError(int number, const QString &description, const QString &source = {});

// Error numbers of the run time that the code raises or branches on.
namespace VbErr {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int CannotCreateObject = 429;
inline constexpr int ObjectDoesntSupport = 438;
inline constexpr int AutomationError = 440;
inline constexpr int ElementNotFound = 35601;
} // namespace VbErr
