#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct sqlite3;

// Whether two addresses name one mailbox is decided in one place, the
// address rules above this layer; SQL asks it through the function
// mailboxkey(address): mailboxkey([EAddress]) = mailboxkey(?). Null stays
// Null.
inline constexpr char MailboxKeyFunction[] = "mailboxkey";

// The key of the mailbox an address names: the address rules' own function,
// given the stored text's UTF-8 as SQLite holds it, writing the key's UTF-8
// over `key`, so SQL and the rules read every address alike without a
// conversion per row.
using MailboxKeyMaker = void (*)(QByteArrayView address, QByteArray &key);

// Sets the key the function gives on every connection; the address rules set
// it as the core library loads.
void setMailboxKeyMaker(MailboxKeyMaker maker);

// Registers mailboxkey() on a connection.
void registerMailboxKeyFunction(sqlite3 *db);
