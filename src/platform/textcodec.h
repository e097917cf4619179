#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

// Text read from outside follows one rule: line by line, a line that is
// valid UTF-8 is UTF-8 and any other line is Windows-1252, the code page of
// the files this system meets from other programs. A line written by an
// older program keeps its letters and leaves the rest of the file UTF-8: a
// file that mixes the two keeps the letters of both. Only the very start of
// a whole file says more: a UTF-16 or UTF-32 byte-order mark declares that
// encoding (what spreadsheets save as "Unicode text"), and a UTF-8 mark is
// left out.

// A whole file.
QString decodeExternalText(QByteArrayView bytes);

// A piece of a whole, such as a line of a mail or a field's value: the line
// rule alone, with no byte-order mark looked for.
QString decodeUtf8OrWindows1252(QByteArrayView bytes);

// Windows-1252 alone, for sources that declare that code page.
QString decodeWindows1252(QByteArrayView bytes);

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
QString normalizeCrLf(const QString &text);
// The same for bytes, one character each.
QByteArray normalizeCrLfBytes(const QByteArray &bytes);

// How UTF-8 reads at `at`: the length of the character that begins there
// (1 to 4), 0 when the byte there begins none (an invalid, overlong or
// surrogate form), -1 when the bytes end before the character would.
int utf8CharacterLength(const uchar *at, const uchar *end);

// A file too large to hold whole is decoded a piece at a time, by the rule
// above. A line that goes on into the next piece waits for it.
class ExternalTextDecoder
{
  public:
    // Appends the text of the next piece of the file (the last one with
    // `last`). The position in `text` where each line read as Windows-1252
    // begins goes to `windows1252Lines`.
    void decode(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &windows1252Lines);

  private:
    void decodeLines(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &windows1252Lines);

    bool m_begun = false;
    QByteArray m_head;                      // the first bytes, until they tell a byte-order mark
    std::optional<QStringDecoder> m_marked; // UTF-16 and UTF-32
    QByteArray m_pending;                   // the start of a line the next piece goes on with
};
