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

// The mailbox a list cell holds, as every road into a list reads a text
// (mailboxAddress gives its address): the one mailbox of the text when it
// holds one and no more, with a valid address, blanks around it taken off.
// Angle brackets, a "mailto:" in them, a name, a comment, a trailing comma
// or semicolon and a group's name ("SMTP:ann@x.test") are read as mail
// readers read them ("<ann@x.test>", "Ann <mailto:ann@x.test>",
// "ann@x.test;", "\"ann@x.test\"" are ann@x.test). Nothing when the text
// holds no mailbox or several, a bracket or colon of no mailbox
// ("aa>@x.test"), or a control character other than a blank or line end.
std::optional<FieldMailbox> cellMailbox(QStringView text);

// Why a text is refused as one mailbox's address, as the one cleaning
// (cellMailbox) reads it: "holds two addresses" where it holds more than
// one mailbox, one at least with a valid address, else "no valid address";
// empty when it is one.
QString mailboxRefusal(const QString &text);

// Whether a text refused as one mailbox's address is refused for holding
// more than one mailbox, one at least with a valid address.
bool holdsTwoAddresses(const QString &text);

// Whether a text holds an address anywhere, in angle brackets or not
// ("Club <club@x.test>", "write to club@x.test").
bool holdsAddress(QStringView text);
