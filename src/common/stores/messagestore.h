#pragma once

#include "common/stores/systemstore.h"

#include <QString>

#include <optional>

// The stored messages: the rows of table Message.
class MessageStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The message's row, every column; nothing when there is none.
    std::optional<DbRow> find(const QString &messageName);
    // Adds a message from the named columns; the others keep their defaults
    // (3022 when the name is taken).
    void add(const DbRow &row);
};
