#pragma once

#include <QString>

// The address finder of the mailbox processing: finds the next e-mail
// address in a piece of free text (a mail header's value) and guesses its
// owner's first and last name from the text around it. Comparisons are
// exact. Positions are 1-based; nothing is kept between calls.

// The next valid address at or after `position`, or an empty text. On return
// `position` is where a further search starts, 0 when the search is over.
// The names are written when a valid address is found ("not_found" becomes
// an empty first name); an address on a Message-Id line is not returned.
QString FindNextEmailAddress(const QString &text, qint32 &position, QString &firstName, QString &lastName);

// The names of the address that runs from startPos to endPos in the text;
// lessThan: the character before it is "<"; userName: its part before "@".
// firstName is "not_found" when none is found.
void ParseNamesNearAddress(const QString &text, qint32 startPos, qint32 endPos, bool lessThan, const QString &userName,
                           QString &firstName, QString &lastName);
