#pragma once

#include <QString>

#include <optional>

// The stored form of a POP3 account's password. The program must send the
// password to the server, so the form is reversible: it only keeps the
// password from being read at a glance in the system database, it does not
// protect it from someone who has this program. It holds no double quote.

// The stored form, or nothing when it would not fit the column (50 characters).
std::optional<QString> EncodePOPPassword(const QString &password);
// The password of a stored form; a form that is not ours gives the empty text.
QString DecodePOPPassword(const QString &stored);

// The longest password that can be remembered, in UTF-8 bytes.
constexpr int MaxRememberedPasswordBytes = 36;
