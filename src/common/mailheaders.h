#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Mail read as a mail reader reads it: a field is found by its name in any
// letter case, with or without a blank after the colon, and its folded
// continuation lines (those that begin with a blank or a TAB) are joined to
// it. Lines may end with CR LF or LF alone.

// Where the header of a message or part ends and its body begins, as mail
// readers end it: at the first empty line, the body following it; or at
// the first line that is neither a field ("Name:", the name in printable
// ASCII), nor folded under one, nor an mbox's From line, the body starting
// with that line.
struct HeaderEnd
{
    qsizetype header = 0;
    qsizetype body = 0;
};
HeaderEnd headerEnd(QStringView message);

// The header of a message or part (see headerEnd).
QString headerBlock(const QString &message);
// Its body; empty when there is none.
QString bodyOf(const QString &message);

// The value of the first field of that name (given without the colon) at a
// line start anywhere in the text, its continuation lines joined and blanks
// around it trimmed. Nothing when no line holds the field.
std::optional<QString> headerField(const QString &text, const QString &name);

// The header's fields, one an item, each with its folded lines joined to
// it by one blank.
QStringList headerLines(const QString &header);

// The text with its encoded words ("=?charset?B?...?=" or "?Q?") decoded,
// in any character set Qt knows; blanks between two encoded words go, as
// they are only there to fold the line. A word whose character set is
// unknown, or whose encoding is damaged (a Q escape that is not two hex
// digits), stays as it stands. Every caller reads a one-line value, so a
// line break a word decodes to becomes a blank.
QString decodeEncodedWords(const QString &text);

// Whether the text holds an encoded word (one left undecoded, say).
bool holdsEncodedWord(const QString &text);

// The bytes of a quoted-printable body: "=XX" gives its byte, a "=" at a
// line's end joins the next line; a "=" that is neither stays as it is.
QByteArray quotedPrintableDecoded(const QByteArray &body);

// A parameter of a structured field's value ("boundary" of a Content-Type),
// its name in any case, quotes removed; empty when it is not there.
QString headerParameter(const QString &value, const QString &name);
// The value's first item in lower case: "multipart/report" of a
// Content-Type, "auto-replied" of an Auto-Submitted.
QString headerToken(const QString &value);
