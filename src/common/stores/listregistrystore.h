#pragma once

#include "common/stores/systemstore.h"

#include <QString>
#include <QStringList>

#include <optional>

// The registry of mailing lists: the rows of table List, each a list's name,
// the name of its file in the list folder and its description.
class ListRegistryStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The file name stored for the list; nothing when no such list.
    std::optional<QString> listPath(const QString &listName);
    bool contains(const QString &listName);
    // The names of the lists, in stored order (rows without a name left out).
    QStringList listNames();
    // The stored file names, in stored order.
    QStringList listPaths();

    // Registers a list (3022 when the name is taken).
    void add(const QString &listName, const QString &listPath, const QString &description);
    // Registers a list or, when the name is taken, replaces its file name and
    // description.
    void save(const QString &listName, const QString &listPath, const QString &description);
    void remove(const QString &listName);
    // Removes one entry naming exactly that file (the first of several).
    void removeOneByPath(const QString &listPath);
};
