#pragma once

#include <QString>

// Which program's address check: the unattended sender accepts an address
// between "<" and ">", the main program does not.
enum class AddressRules { MainProgram, UnattendedSender };

// Whether a text may be used as an e-mail address. Blanks around it are
// allowed; control characters (CR, LF, NUL, tab, ...) never are, since the
// address goes into SMTP command lines and headers. The part before the
// last "@" holds letters, digits and the specials of an unquoted local part
// only, the part after it host labels of letters, digits and hyphens.
bool IsValidEmailAddress(const QString &address, AddressRules rules = AddressRules::MainProgram);
