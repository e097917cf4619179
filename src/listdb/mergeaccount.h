#pragma once

#include <QString>

// What became of the rows of the two lists a merge read. A mailbox is one
// row of the new list: the first list's row when both lists hold it, with
// the columns only the second list has taken from the second's row.
struct MergeAccount
{
    struct Source
    {
        qint64 rows = 0;           // rows of the list
        qint64 taken = 0;          // rows in the new list
        qint64 withoutAddress = 0; // rows left out for want of an address
        qint64 repeated = 0;       // rows left out for repeating a mailbox of an earlier row of their own list
    };
    Source first;
    Source second;
    // Rows of the second list whose mailbox the first list holds, not added:
    // the first list's row stands for them.
    qint64 onFirst = 0;
    // Rows of the first list that took the columns only the second has from
    // the second list's row of their mailbox.
    qint64 filled = 0;

    // What the summary tells of them, line by line, naming the lists by
    // their captions; empty when nothing was read.
    QString text(const QString &firstList, const QString &secondList) const;
};
