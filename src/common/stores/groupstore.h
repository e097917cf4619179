#pragma once

#include "common/stores/systemstore.h"

#include <QString>
#include <QStringList>

// The mailing groups: the rows of table Plenvox, each a name and a description.
class GroupStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The names, in stored order.
    QStringList names();
    bool contains(const QString &groupName);
    // The group's description; the empty text for Null or no such group.
    QString description(const QString &groupName);
    // Adds a group (3022 when the name is taken).
    void add(const QString &groupName, const QString &description);
    // Replaces the description; false when no such group.
    bool setDescription(const QString &groupName, const QString &description);
    // Deletes the group and its mailings in one transaction.
    void remove(const QString &groupName);
};
