#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// An address field (From, To, Reply-To, a list cell) read as mail readers
// read it (RFC 5322): mailboxes apart by commas, each a name-addr ("Ann
// Lee <ann@x.test>", the display name of atoms or quoted strings, encoded
// words decoded) or an addr-spec ("ann@x.test (Ann Lee)"), and groups
// ("Team: a@x.test, b@x.test;") whose mailboxes count as the list's. A
// display name and a comment are never the address, whatever they hold
// ("\"anna@old.example\" <anna@new.example>" is anna@new.example). Text
// before angle brackets that no comma ends is the display name too, even
// where it holds an "@" a writer did not quote.

// One mailbox of a field: its address as written, without comments and
// folding blanks (quotes of a quoted local part kept), and the name shown
// for it: the display name, else the comment beside the address.
struct FieldMailbox
{
    QString name;
    QString address;
};
// Moved as its bytes when a list of them grows: a field may hold a great
// many.
Q_DECLARE_TYPEINFO(FieldMailbox, Q_RELOCATABLE_TYPE);

// The mailboxes of a field's value, in order.
QList<FieldMailbox> fieldMailboxes(QStringView value);

// The address of a text that is one mailbox and no more ("Ann Lee
// <ann@x.test>", "ann@x.test (Ann)"); nothing when it holds none or several.
std::optional<QString> soleMailboxAddress(QStringView value);

// Why a text is refused as one mailbox's address, as the one cleaning
// (mailboxAddress) reads it: "holds two addresses" where it holds more than
// one mailbox with a valid address, else "no valid address"; empty when it
// is one.
QString mailboxRefusal(const QString &text);

// Whether a text refused as one mailbox's address is refused for holding
// more than one mailbox with a valid address.
bool holdsTwoAddresses(const QString &text);

// Whether a text holds an address anywhere, in angle brackets or not
// ("Club <club@x.test>", "write to club@x.test").
bool holdsAddress(QStringView text);
