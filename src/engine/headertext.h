#pragma once

#include <QByteArray>
#include <QString>

// Text that goes into mail headers and parts. Values from list data or typed
// text never break a header line; a message whose text is not pure ASCII is
// made readable by any mail reader (utf-8 parts, quoted-printable, encoded
// words) while a pure ASCII message stays byte for byte as built.

// A header value: every line break becomes a blank, and other control
// characters than the tab are dropped.
QString headerSafe(const QString &value);
// A display name between double quotes: line breaks become blanks, and
// backslashes and double quotes are escaped.
QString quotedHeaderSafe(const QString &value);
// True when the end of this header line lies inside the quoted display name
// of a From or To line.
bool isInQuotedDisplayName(const QString &line);

bool isAscii(QStringView text);

// RFC 2047 encoded words (utf-8, base64), folded onto continuation lines.
QString encodedWords(const QString &text);
// Quoted-printable form of bytes whose line breaks are CR LF.
QByteArray quotedPrintable(const QByteArray &bytes);

// A finished message made pure ASCII: header lines holding other characters
// get encoded words (only the display name of a From or To line), and a
// text part holding them, or holding a line over 998 characters, declares
// utf-8 and is sent quoted-printable. A
// header line longer than 78 characters is folded at its blanks, or put in
// encoded words when a word too long for any line remains.
QString encodeForTransport(const QString &message);
