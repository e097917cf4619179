#include "engine/headertext.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// Quoted-printable as RFC 2045 writes it: line breaks kept as CR LF, "=" and
// bytes outside printable ASCII as upper-case escapes, a blank at a line's
// end escaped, and soft breaks that keep each line within 76 characters.
TEST(HeaderTextTest, QuotedPrintableCases)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray encoded;
    } cases[] = {
        {"plain text", "Hello you", "Hello you"},
        {"line breaks, CR LF or LF", "a\r\nb\nc", "a\r\nb\r\nc"},
        {"a lone CR", "a\rb", "a=0Db"},
        {"equals sign and UTF-8", "x=1 \xc3\xa9t\xc3\xa9", "x=3D1 =C3=A9t=C3=A9"},
        {"blank and tab at a line's end", "end \r\ntab\t", "end=20\r\ntab=09"},
        {"ends with a line break", "last\r\n", "last\r\n"},
        {"75 characters fit one line", QByteArray(75, 'x'), QByteArray(75, 'x')},
        {"76 break softly", QByteArray(76, 'x'), QByteArray(75, 'x') + "=\r\nx"},
        {"an escape is never split", QByteArray(74, 'x') + "\xff", QByteArray(74, 'x') + "=\r\n=FF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedPrintable(c.bytes), c.encoded) << c.name;
}

} // namespace
