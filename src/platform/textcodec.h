#pragma once

#include <QByteArray>
#include <QString>

// Text read from outside: UTF-16 or UTF-32 when the bytes begin with that
// byte-order mark, UTF-8 when they are valid UTF-8 (a byte-order mark is
// dropped), else Windows-1252, the code page of the files this system meets
// from other programs.
QString decodeExternalText(const QByteArray &bytes);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252, with no
// byte-order mark looked for: for a piece of a whole, such as a line of a
// mail, where a mark means nothing.
QString decodeUtf8OrWindows1252(const QByteArray &bytes);

// Windows-1252 alone, for sources that declare that code page.
QString decodeWindows1252(const QByteArray &bytes);

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
QString normalizeCrLf(const QString &text);
// The same for bytes, one character each.
QByteArray normalizeCrLfBytes(const QByteArray &bytes);
