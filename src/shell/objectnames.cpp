/*
 * Scans the name once, refusing a leading apostrophe or any character from the refused set.
 */
#include "shell/objectnames.h"

bool IsValidObjectName(const QString &name)
{
    static const QString refused = QStringLiteral("\"/\\?:;|*");
    if (name.startsWith(QLatin1Char('\'')))
        return false;
    for (const QChar c : name)
        if (refused.contains(c))
            return false;
    return true;
}
