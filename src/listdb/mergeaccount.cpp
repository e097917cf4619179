#include "listdb/mergeaccount.h"

#include <QStringList>

namespace {

// "1 row" or "3 rows", with the words that go with the number.
QString rows(qint64 count, const QString &one, const QString &more)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : more);
}

// The lines of a list's rows left out of the new list.
QStringList leftOut(const MergeAccount::Source &source, const QString &list)
{
    QStringList lines;
    if (source.withoutAddress > 0)
        lines << rows(source.withoutAddress, QStringLiteral("row of %1 has no address and was left out."),
                      QStringLiteral("rows of %1 have no address and were left out."))
                     .arg(list);
    if (source.repeated > 0)
        lines << rows(source.repeated, QStringLiteral("row of %1 repeats an address earlier in it and was left out."),
                      QStringLiteral("rows of %1 repeat an address earlier in it and were left out."))
                     .arg(list);
    return lines;
}

} // namespace

QString MergeAccount::text(const QString &firstList, const QString &secondList) const
{
    if (first.rows == 0 && second.rows == 0)
        return {};
    QStringList lines{
        QStringLiteral("In the new list: %1 and %2.")
            .arg(rows(first.taken, QStringLiteral("row of %1"), QStringLiteral("rows of %1")).arg(firstList),
                 rows(second.taken, QStringLiteral("row of %1"), QStringLiteral("rows of %1")).arg(secondList))};
    if (onFirst > 0) {
        QString line = rows(onFirst, QStringLiteral("row of %1 holds an address of %2 and was not added:"),
                            QStringLiteral("rows of %1 hold an address of %2 and were not added:"))
                           .arg(secondList, firstList) +
                       QStringLiteral(" the row of %1 is kept").arg(firstList);
        if (filled > 0)
            line += QStringLiteral(", with the columns only %1 has filled from it").arg(secondList);
        lines << line + QLatin1Char('.');
    }
    lines << leftOut(first, firstList) << leftOut(second, secondList);
    return lines.join(QLatin1Char('\n'));
}
