#pragma once

#include "listdb/listoutcome.h"

#include <QString>

#include <functional>

// The operations on whole lists: merge, clean, filter, find duplicates and
// export. They show no window and ask nothing: each answers the path of the
// new list or an outcome code ("<..."), with the messages for the user, and
// the list windows (src/listwin) tell them.
namespace ListEngine {

ListOpResult mergeLists(const QString &append1, const QString &append2, const ListStatus &status = {});
ListOpResult cleanList(const QString &toClean, const QString &cleanSource, const ListStatus &status = {});
// Asks askCriterion for the criterion when Filter is empty; cancelled, asked
// while the criterion runs (the loop running meanwhile), stops it.
ListOpResult filterList(const QString &listPath, const QString &Filter,
                        const std::function<QString()> &askCriterion = {}, const std::function<bool()> &cancelled = {});
ListOpResult findDuplicates(const QString &db1, const QString &db2);
ListMessages exportList(const QString &srcName, const QString &trgName);

} // namespace ListEngine
