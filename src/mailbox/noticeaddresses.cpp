/*
 * Extracts the bare address from a mailbox header value.
 */
#include "mailbox/noticeaddresses.h"

#include <QRegularExpression>

QString mailboxValueAddress(const QString &value)
{
    // Uses the last '<' and the first '>' after it: "<a> <b>" gives "b".
    const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = value.indexOf(QLatin1Char('>'), open + 1);
    if (open >= 0 && close > open)
        return value.mid(open + 1, close - open - 1).trimmed();
    static const QRegularExpression Comment(QStringLiteral("\\([^()]*\\)"));
    return QString(value).remove(Comment).trimmed();
}
