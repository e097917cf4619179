#pragma once

#include <QStringList>

// The standard columns of a list file's table AddressList, in the order a new
// list gets them; the first, EAddress, is the key.
inline const QStringList &StandardListColumns()
{
    static const QStringList columns = {QStringLiteral("EAddress"), QStringLiteral("FirstName"),
                                        QStringLiteral("LastName"), QStringLiteral("Title"),
                                        QStringLiteral("Sent"),     QStringLiteral("Date"),
                                        QStringLiteral("Keyword1"), QStringLiteral("Keyword2")};
    return columns;
}
