#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <array>
#include <memory>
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

// Text in a code page that a source declares, named by its Windows number:
// the DOS pages (437, 737, 850, 852, 857, 860, 861, 863, 865, 866), the
// Windows pages (874, 1250 to 1257), the East Asian ones (932 Shift-JIS,
// 936 GBK, 949 Korean, 950 Big5) and the Macintosh ones (10000 Roman, 10006
// Greek, 10007 Cyrillic, 10029 Central European), each read as Windows and
// Python's codecs read it.
class CodePageDecoder
{
  public:
    // Nothing for a code page this system cannot decode.
    static std::optional<CodePageDecoder> forCodePage(int codePage);

    QString operator()(QByteArrayView bytes) const;

  private:
    CodePageDecoder() = default;

    // A single-byte page: the characters of bytes 0x80 to 0xFF (below them,
    // ASCII). A multi-byte page: its converter.
    std::shared_ptr<const std::array<char16_t, 128>> m_high;
    std::shared_ptr<QStringDecoder> m_multiByte;
};

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
QString normalizeCrLf(const QString &text);
// The same for bytes, one character each.
QByteArray normalizeCrLfBytes(const QByteArray &bytes);

// How UTF-8 reads at `at`: the length of the character that begins there
// (1 to 4), 0 when the byte there begins none (an invalid, overlong or
// surrogate form), -1 when the bytes end before the character would.
int utf8CharacterLength(const uchar *at, const uchar *end);

// A file too large to hold whole is decoded a piece at a time, by the rule
// above. A line that goes on into the next piece waits for it, up to
// `heldLine` bytes: a longer line is not held but looked through to its end
// for its encoding, then read again from where it began and decoded a piece
// at a time, so no line is ever held whole, however long.
class ExternalTextDecoder
{
  public:
    static constexpr qsizetype HeldLineBytes = qsizetype(1) << 22;

    explicit ExternalTextDecoder(qsizetype heldLine = HeldLineBytes)
        : m_heldLine(heldLine)
    {}

    // Appends the text of the next piece of the file (the last one with
    // `last`). The position in `text` where each line read as Windows-1252
    // begins goes to `windows1252Lines`. Gives the offset in the file (its
    // bytes counted from the first piece) where the next piece is to begin:
    // the end of this one, or the start of a long line that ended in it, to
    // be read again; the file has ended only when that is the end of the last.
    qint64 decode(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &windows1252Lines);

  private:
    void decodeLines(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &windows1252Lines);
    void beginLongLine(qint64 start);
    void checkLongLine(QByteArrayView bytes);
    // The bytes of `piece` (which begins at `start`) that belong to the long
    // line read again, decoded; how many they are.
    qsizetype decodeLongLine(QByteArrayView piece, qint64 start, QString &text, QList<qsizetype> &windows1252Lines);

    qsizetype m_heldLine;
    qint64 m_end = 0; // where the last piece ended in the file
    bool m_begun = false;
    QByteArray m_head;                      // the first bytes, until they tell a byte-order mark
    std::optional<QStringDecoder> m_marked; // UTF-16 and UTF-32
    QByteArray m_pending;                   // the start of a line the next piece goes on with

    // A line longer than m_heldLine: looked through, then read again.
    enum class LongLine { None, LookedThrough, ReadAgain };
    LongLine m_long = LongLine::None;
    qint64 m_longStart = 0;
    qint64 m_longEnd = 0;     // its line break, or the end of the file
    bool m_longUtf8 = true;   // so far as it has been looked through
    QByteArray m_cut;         // the start of a character that goes on in the next piece
    bool m_longBegun = false; // its reading again has begun
    std::optional<QStringDecoder> m_longDecoder;
};
