#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <optional>

TEST(TextCodec, DecodesUtf8OrWindows1252)
{
    EXPECT_EQ(decodeExternalText("Zo\xc3\xab"), QStringLiteral("Zoë"));
    EXPECT_EQ(decodeExternalText("\xef\xbb\xbf" "abc"), QStringLiteral("abc"));
    EXPECT_EQ(decodeExternalText("\x80 caf\xe9 \x93q\x94"), QStringLiteral("€ café “q”"));
}

// What spreadsheets save as "Unicode text": UTF-16 behind its mark, in
// either byte order.
TEST(TextCodec, DecodesUtf16ByItsByteOrderMark)
{
    EXPECT_EQ(decodeExternalText(QByteArray("\xff\xfeZ\0o\0\xeb\0\r\0\n\0", 12)), QStringLiteral("Zoë\r\n"));
    EXPECT_EQ(decodeExternalText(QByteArray("\xfe\xff\0Z\0o\0\xeb\x4e\x2d", 10)), QStringLiteral("Zoë中"));
}

// A line of a mail is no file: bytes that would be a byte-order mark at its
// start are Windows-1252 text like any other, and UTF-8 stays UTF-8.
TEST(TextCodec, PiecesOfAWholeHaveNoByteOrderMark)
{
    EXPECT_EQ(decodeUtf8OrWindows1252("\xfe\xff<ann@example.com>: 550"), QStringLiteral("þÿ<ann@example.com>: 550"));
    EXPECT_EQ(decodeUtf8OrWindows1252("\xff\xfe" "Ann"), QStringLiteral("ÿþAnn"));
    EXPECT_EQ(decodeUtf8OrWindows1252("Zo\xc3\xab"), QStringLiteral("Zoë"));
    EXPECT_EQ(decodeUtf8OrWindows1252("caf\xe9 \x80"), QStringLiteral("café €"));
}

// Text and bytes alike: lone ends, an end at either edge, text that already
// ends every line with CR LF, and a stray end after such lines.
TEST(TextCodec, NormalisesLineEnds)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a\nb\r\nc\rd\n\n", "a\r\nb\r\nc\r\nd\r\n\r\n"},
        {"", ""},
        {"\na\r", "\r\na\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\nb\nc\r", "a\r\nb\r\nc\r\n"},
    };
    for (const auto &[text, normalized] : cases) {
        EXPECT_EQ(normalizeCrLf(QString::fromLatin1(text)), QString::fromLatin1(normalized)) << text;
        EXPECT_EQ(normalizeCrLfBytes(text), QByteArray(normalized)) << text;
    }
}

TEST(TextCodec, TellsTheLengthOfEachUtf8Character)
{
    const std::pair<QByteArray, int> cases[] = {
        {"A", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC3", -1},
        {"\xF0\x9F\x98", -1},
        {"\xC3" "A", 0},
        {"\x80", 0},
        {"\xFF", 0},
        {"\xC0\x80", 0},         // overlong
        {"\xE0\x80\x80", 0},     // overlong
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
    };
    for (const auto &[bytes, length] : cases) {
        const auto *at = reinterpret_cast<const uchar *>(bytes.constData());
        EXPECT_EQ(utf8CharacterLength(at, at + bytes.size()), length) << bytes.toHex().toStdString();
    }
}

// The encoding of a text read in pieces: the same whether it comes whole or
// a byte at a time.
TEST(TextCodec, ChoosesTheEncodingOfATextReadInPieces)
{
    using Encoding = std::optional<QStringConverter::Encoding>;
    const std::pair<QByteArray, Encoding> cases[] = {
        {"plain ASCII\r\n", QStringConverter::Utf8},
        {"J\xC3\xBCrgen\r\nBad\xFF\xFEName\r\nZo\xC3\xAB\r\n", QStringConverter::Utf8},
        {"Zo\xC3\xAB \xFF", QStringConverter::Utf8},
        {"J\xFCrgen\r\nZo\xEB\r\n", std::nullopt},
        {"J\xFCrgen Zo\xEB \xC3\xA9", std::nullopt},
        {"caf\xC3", std::nullopt},
        {"\xEF\xBB\xBF" "Bad\xFF", QStringConverter::Utf8},
        {QByteArray("\xFF\xFEZ\0o\0", 6), QStringConverter::Utf16LE},
        {QByteArray("\xFE\xFF\0Z\0o", 6), QStringConverter::Utf16BE},
    };
    for (const auto &[bytes, encoding] : cases) {
        ExternalTextEncoding whole;
        whole.look(bytes);
        EXPECT_EQ(whole.encoding(), encoding) << bytes.toHex().toStdString();
        EXPECT_FALSE(whole.holdsNul());
        ExternalTextEncoding byBytes;
        for (const char c : bytes)
            byBytes.look(QByteArrayView(&c, 1));
        EXPECT_EQ(byBytes.encoding(), encoding) << bytes.toHex().toStdString();
    }
    ExternalTextEncoding binary;
    binary.look(QByteArray("a\0b", 3));
    EXPECT_TRUE(binary.holdsNul());
}

// Decoding in two pieces, cut at every byte, gives the text decoding whole
// gives: characters split between pieces are joined, a byte-order mark is
// left out, and each byte that is not UTF-8 is one U+FFFD, told by position.
TEST(TextCodec, DecodesATextCutAnywhereIntoPieces)
{
    struct Case
    {
        std::optional<QStringConverter::Encoding> encoding;
        QByteArray bytes;
        QString text;
        QList<qsizetype> replaced;
    };
    const Case cases[] = {
        {QStringConverter::Utf8, "\xEF\xBB\xBF" "Zo\xC3\xAB \xE4\xB8\xAD \xF0\x9F\x98\x80 x\xFF\xFEy\xC3",
         QString::fromUtf8("Zoë 中 😀 x\uFFFD\uFFFDy\uFFFD"), {10, 11, 13}},
        {QStringConverter::Utf8, "a\xE2\x82" "b", QString::fromUtf8("a\uFFFD\uFFFDb"), {1, 2}},
        {std::nullopt, "caf\xE9 \x80", QString::fromUtf8("café €"), {}},
        {QStringConverter::Utf16LE, QByteArray("\xFF\xFEZ\0o\0\xEB\0\x2D\x4E", 10), QString::fromUtf8("Zoë中"), {}},
    };
    for (const Case &c : cases) {
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            ExternalTextDecoder decoder(c.encoding);
            QString text;
            QList<qsizetype> replaced;
            decoder.decode(QByteArrayView(c.bytes).first(cut), false, text, replaced);
            decoder.decode(QByteArrayView(c.bytes).sliced(cut), true, text, replaced);
            EXPECT_EQ(text, c.text) << c.bytes.toHex().toStdString() << " cut at " << cut;
            EXPECT_EQ(replaced, c.replaced) << c.bytes.toHex().toStdString() << " cut at " << cut;
        }
    }
}
