#include "engine/addresscheck.h"

#include <QStringList>

bool isValidMailingAddress(const QString &address, bool rejectAngleBrackets)
{
    if (address.isEmpty())
        return false;
    const qsizetype firstAt = address.indexOf(QLatin1Char('@'));
    if (firstAt < 1)
        return false;
    if (rejectAngleBrackets && (address.contains(QLatin1Char('<')) || address.contains(QLatin1Char('>'))))
        return false;
    if (firstAt + 1 < address.size() && address.at(firstAt + 1) == QLatin1Char('@'))
        return false;
    const qsizetype lastAt = address.lastIndexOf(QLatin1Char('@'));
    const qsizetype dot = address.indexOf(QLatin1Char('.'), lastAt);
    if (dot < 0 || address.at(dot - 1) == QLatin1Char('.'))
        return false;
    static const QStringList forbidden{"@.", ".@", "?", ":", ",", "||", "!", "//", ".."};
    for (const QString &f : forbidden) {
        if (address.contains(f))
            return false;
    }
    if (address.trimmed().contains(QLatin1Char(' ')))
        return false;
    return !address.endsWith(QLatin1Char('.'));
}
