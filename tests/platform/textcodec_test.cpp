#include "platform/textcodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, DecodesUtf8OrWindows1252)
{
    EXPECT_EQ(decodeExternalText("Zo\xc3\xab"), QStringLiteral("Zoë"));
    EXPECT_EQ(decodeExternalText("\xef\xbb\xbf" "abc"), QStringLiteral("abc"));
    EXPECT_EQ(decodeExternalText("\x80 caf\xe9 \x93q\x94"), QStringLiteral("€ café “q”"));
}

TEST(TextCodec, NormalisesLineEnds)
{
    EXPECT_EQ(normalizeCrLf("a\nb\r\nc\rd\n\n"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
    EXPECT_EQ(normalizeCrLf(""), QString());
    // Text that already ends every line with CR LF, and a stray end after such lines.
    EXPECT_EQ(normalizeCrLf("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(normalizeCrLf("a\r\nb\nc\r"), QStringLiteral("a\r\nb\r\nc\r\n"));
}
