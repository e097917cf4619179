#include "common/generalprocedures.h"

#include "common/stringfunctions.h"

#include <QStringList>

namespace {

bool holdsControlCharacter(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool holdsForbiddenSequence(const QString &address)
{
    static const QStringList forbidden = {"@.", ".@", "?", ":", ",", "||", "!", "//", ".."};
    for (const QString &s : forbidden)
        if (address.contains(s))
            return true;
    return trimBlanks(address).contains(QLatin1Char(' '));
}

} // namespace

bool IsValidEmailAddress(const QString &address, AddressRules rules)
{
    if (address.isEmpty() || holdsControlCharacter(address))
        return false;
    const qsizetype firstAt = address.indexOf(QLatin1Char('@'));
    if (firstAt < 1)
        return false;
    if (rules == AddressRules::MainProgram &&
        (address.contains(QLatin1Char('<')) || address.contains(QLatin1Char('>'))))
        return false;
    if (address.mid(firstAt + 1, 1) == QLatin1String("@"))
        return false;
    const qsizetype lastAt = address.lastIndexOf(QLatin1Char('@'));
    if (address.indexOf(QLatin1Char('.'), lastAt) < 0 || address.at(lastAt - 1) == QLatin1Char('.'))
        return false;
    if (holdsForbiddenSequence(address))
        return false;
    return !address.endsWith(QLatin1Char('.'));
}
