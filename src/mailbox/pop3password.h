#pragma once

#include <QString>

#include <optional>

// The stored form of a POP3 account's password. The program must send the
// password to the server, so the form is reversible: the password is
// scrambled with the key of setting POPPasswordKey (ApplicationDefaults,
// Plenvox.ini; "Plenvox POP3 account" when missing), so the system database
// alone does not give it away. Whoever has the settings file as well can
// recover it. The form holds no double quote.

// The stored form, or nothing when it would not fit the column (50 characters).
std::optional<QString> EncodePOPPassword(const QString &password);
// The password of a stored form; a form that is not ours gives the empty text.
QString DecodePOPPassword(const QString &stored);

// The longest password that can be remembered, in UTF-8 bytes.
constexpr int MaxRememberedPasswordBytes = 36;
