#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

// The parts of a message and their text, as a mail reader reads them: the
// body split at its boundary lines, each part's transfer encoding undone and
// its text read in the character set it declares.

// Deeper nesting than any report has is not followed.
constexpr int MaxPartDepth = 8;

// A part of a message as it travelled: its header read as text, its body
// still its bytes, one character each, until its transfer encoding and
// character set are known; a text part's text once it is read.
struct MimePart
{
    QString type; // lower case, "text/plain" when not declared
    QString header;
    QString body;
    QString text;
};

// The body of a message as a view into it, not a copy (a notice may be
// megabytes long): valid as long as `message` lives and is not changed.
QString bodyView(const QString &message);

// Bytes (one character each) read by the line rule of all mail: each line
// as UTF-8 where it is valid UTF-8, else as Windows-1252.
QString lineText(const QString &bytes);

QString contentType(const QString &header);

// The parts between the boundary lines of a multipart body.
QStringList multipartBodies(const QString &body, const QString &boundary);

bool isMessagePart(const MimePart &part);

QString transferEncoding(const MimePart &part);

// The bytes of a part with its transfer encoding undone.
QByteArray transferDecoded(const MimePart &part);

// The decoder of a part's declared character set, for a set the line rule
// does not already read; a label is taken for the set mail readers read it
// as (GB2312 as GBK, EUC-KR as its Windows form, both supersets).
std::optional<QStringDecoder> declaredDecoder(const MimePart &part);

// A part's text: its transfer encoding undone, then read in the character
// set it declares (ISO-2022-JP, Shift_JIS, EUC-KR, GBK, Big5, KOI8-R,
// ISO-8859-x, Windows-125x, ...) however it travelled, or by the line rule
// of all mail when it declares UTF-8, ASCII, Latin-1 or a set not known.
QString decodedBody(const MimePart &part);

// The entities of a message (its bytes, one character each, without an
// mbox's From line) in the order a mail reader walks them: the message,
// then each part of a multipart body and each attached message with its own
// parts, down to MaxPartDepth. A multipart or an attached message comes
// with its header alone, its body being the entries after it. A header
// ends at the first empty line, or at a line that is neither a field nor
// folded under one, where the body then begins.
QList<MimePart> walkedParts(const QString &message);
