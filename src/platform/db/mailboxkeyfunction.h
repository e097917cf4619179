#pragma once

#include <QString>

struct sqlite3;

// Whether two addresses name one mailbox is decided in one place, the
// address rules above this layer; SQL asks it through the function
// mailboxkey(address): mailboxkey([EAddress]) = mailboxkey(?). Null stays
// Null.
inline constexpr char MailboxKeyFunction[] = "mailboxkey";

// The key of the mailbox an address names: the address rules' own function,
// given the text as SQLite hands it over, so SQL and the rules read every
// address alike.
using MailboxKeyMaker = QString (*)(const QString &address);

// Sets the key the function gives on every connection; the address rules set
// it as the core library loads.
void setMailboxKeyMaker(MailboxKeyMaker maker);

// Registers mailboxkey() on a connection.
void registerMailboxKeyFunction(sqlite3 *db);
