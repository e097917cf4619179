#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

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
QString decodeWindows1252(QByteArrayView bytes);

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
QString normalizeCrLf(const QString &text);
// The same for bytes, one character each.
QByteArray normalizeCrLfBytes(const QByteArray &bytes);

// How UTF-8 reads at `at`: the length of the character that begins there
// (1 to 4), 0 when the byte there begins none (an invalid, overlong or
// surrogate form), -1 when the bytes end before the character would.
int utf8CharacterLength(const uchar *at, const uchar *end);

// A text from outside too large to hold whole is read in pieces: every piece
// is shown first to an ExternalTextEncoding, which then names the encoding,
// and an ExternalTextDecoder of that encoding decodes the pieces again.
class ExternalTextEncoding
{
  public:
    // The next piece of the text (from the first on, in order).
    void look(QByteArrayView piece);
    // Once every piece has been looked at:
    // UTF-16 or UTF-32 when the text begins with that byte-order mark; UTF-8
    // when it begins with the UTF-8 mark or is UTF-8 but for a few bytes (no
    // more runs of bytes that are not UTF-8 than characters of more than one
    // byte); else Windows-1252 (nothing).
    std::optional<QStringConverter::Encoding> encoding();
    // Whether the text holds a character 0 (it is no text).
    bool holdsNul();

  private:
    void begin();
    void lookAtPiece(QByteArrayView piece);
    void lookAtUtf8(QByteArrayView bytes);

    bool m_begun = false;
    QByteArray m_head; // the first bytes, until there are four
    std::optional<QStringConverter::Encoding> m_marked;
    std::optional<QStringDecoder> m_markedDecoder; // for the character 0 of a marked text
    QByteArray m_pending; // the start of a character the next piece ends
    qint64 m_multiByte = 0;
    qint64 m_invalidRuns = 0;
    bool m_inInvalidRun = false;
    bool m_nul = false;
};

class ExternalTextDecoder
{
  public:
    explicit ExternalTextDecoder(std::optional<QStringConverter::Encoding> encoding);

    // Appends the text of the next piece (the last one with `last`); a byte
    // order mark at the start is left out. In UTF-8 each byte that is not
    // UTF-8 becomes U+FFFD, and its position in `text` goes to `replaced`.
    void decode(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &replaced);

  private:
    void decodeUtf8(QByteArrayView bytes, QString &text, QList<qsizetype> &replaced);

    std::optional<QStringConverter::Encoding> m_encoding;
    std::optional<QStringDecoder> m_decoder; // UTF-16 and UTF-32
    bool m_begun = false;
    QByteArray m_pending; // UTF-8: the start of a character the next piece ends
};
