#pragma once

#include <QString>
#include <QStringList>

class SettingsFile;

// What the order kept in section Listbar needs of the list bar: its groups
// and items by key. The list bar implements it.
class ListbarLayout
{
  public:
    virtual ~ListbarLayout() = default;
    // The groups' keys in the list bar's order.
    virtual QStringList groupKeys() const = 0;
    virtual QString openGroupKey() const = 0;
    // The keys of a group's items in their present order.
    virtual QStringList itemKeys(const QString &groupKey) const = 0;
    // Moves an item to a position (1 = first). An unknown group or item key
    // raises VbError.
    virtual void setItemPosition(const QString &groupKey, const QString &itemKey, int position) = 0;
    // Opens a group; an unknown key raises VbError.
    virtual void openGroup(const QString &groupKey) = 0;
};

// Order0 holds the open group's key and its items' keys joined by "\";
// Order1 and Order2 the other groups in the list bar's order.
QStringList listbarOrderValues(const ListbarLayout &listbar);
void WriteListbarPositions(const ListbarLayout &listbar, SettingsFile &settings);

// Restores the saved order: stops at the first missing value (without
// changing the open group); after all three opens the group of Order0. A key
// the list bar does not have is reported and ends the restore.
void ReadListbarPositions(ListbarLayout &listbar, const SettingsFile &settings);
