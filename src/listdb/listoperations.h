#pragma once

#include "listdb/listoutcome.h"
#include "listdb/mergeaccount.h"

#include <QString>

#include <functional>

// The operations on whole lists: merge, clean, filter, find duplicates and
// export. They show no window and ask nothing: each answers the path of the
// new list or an outcome code ("<..."), with the messages for the user, and
// the list windows (src/listwin) tell them.
namespace ListEngine {

// A merge's result, and what became of the rows it read.
struct MergeOutcome : ListOpResult
{
    MergeAccount rows;
};
// One row a mailbox, in the order of the first list and then the second: the
// first list's row when both hold the mailbox, its columns kept as they are
// and those only the second list has taken from the second's first row of it.
MergeOutcome mergeLists(const QString &append1, const QString &append2, const ListStatus &status = {});
ListOpResult cleanList(const QString &toClean, const QString &cleanSource, const ListStatus &status = {});
// Asks askCriterion for the criterion when Filter is empty; cancelled, asked
// while the criterion runs (the loop running meanwhile), stops it.
ListOpResult filterList(const QString &listPath, const QString &Filter,
                        const std::function<QString()> &askCriterion = {}, const std::function<bool()> &cancelled = {});
ListOpResult findDuplicates(const QString &db1, const QString &db2);
ListMessages exportList(const QString &srcName, const QString &trgName);

} // namespace ListEngine
