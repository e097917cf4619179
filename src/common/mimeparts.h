#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <optional>

// The parts of a message and their text, as a mail reader reads them: the
// body split at its boundary lines, each part's transfer encoding undone and
// its text read in the character set it declares.

// Deeper nesting than any report has is not followed.
constexpr int MaxPartDepth = 8;

// An entity of a message as it travelled: its header read as text, its
// body still its bytes, one character each, until its transfer encoding and
// character set are known; a text part's text once it is read. `depth`: 0
// the message, 1 its parts or the message it attaches, and so on.
struct MimePart
{
    QString type; // lower case; undeclared, "text/plain" ("message/rfc822" in a digest)
    QString header;
    QString body;
    QString text;
    int depth = 0;
};

// Bytes (one character each) read by the line rule of all mail: each line
// as UTF-8 where it is valid UTF-8, else as Windows-1252.
QString lineText(const QString &bytes);

QString contentType(const QString &header);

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
// then each part of a multipart body and each attached message
// (message/rfc822, message/global) with its own parts, down to
// MaxPartDepth. A multipart or an attached message comes with its whole
// body; the entities after it that lie deeper are its own. A header ends
// as headerEnd says. A multipart body is cut at its boundary lines: the
// boundary after "--", then "--" on the last, then blanks alone; the line
// end before a boundary line is the boundary's; the text before the first
// is none of its parts, as is the text after the last; boundary lines that
// follow one another open one part; a part the body ends before its last
// boundary line is a part all the same. A part of a multipart/digest is an
// attached message unless it declares another type. The bodies are views
// into `message`: valid as long as it lives and is not changed, so it may
// be no temporary.
QList<MimePart> walkedParts(const QString &message);
QList<MimePart> walkedParts(QString &&message) = delete;

// Where the entities of the entity at `at` end: the index after the last
// of them.
qsizetype partEnd(const QList<MimePart> &parts, qsizetype at);
