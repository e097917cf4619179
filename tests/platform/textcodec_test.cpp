#include "platform/textcodec.h"

#include <gtest/gtest.h>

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
