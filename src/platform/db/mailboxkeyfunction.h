#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct sqlite3;

// Whether two addresses name one mailbox is decided in one place, the
// address rules above this layer; SQL asks it through the function
// mailboxkey(address): mailboxkey([EAddress]) = mailboxkey(?). Null stays
// Null.
inline constexpr char MailboxKeyFunction[] = "mailboxkey";

// Writes the key of the mailbox an address (UTF-8) names, as UTF-8, over
// key (a buffer kept between rows).
using MailboxKeyMaker = void (*)(QByteArrayView address, QByteArray &key);

// Sets the key the function gives on every connection; the address rules set
// it as the core library loads.
void setMailboxKeyMaker(MailboxKeyMaker maker);

// Registers mailboxkey() on a connection.
void registerMailboxKeyFunction(sqlite3 *db);
