#include "engine/headertext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
        {"nothing but escapes", QByteArray(50, '\x80'),
         QByteArray("=80").repeated(25) + "=\r\n" + QByteArray("=80").repeated(25)},
        {"nothing but line feeds", "\n\n\n", "\r\n\r\n\r\n"},
        {"empty", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedPrintable(c.bytes), c.encoded) << c.name;
}

// A finished message goes out as built while it is ASCII in lines a relay
// passes on; otherwise only what needs it changes: a long header line is
// folded, a text part with a line over 998 characters (between CR LFs; a
// lone LF ends none) goes quoted-printable.
TEST(HeaderTextTest, MessagesAreChangedForTransportOnlyWhereTheyMustBe)
{
    const QString head = "Subject: Hello\r\nContent-Type: text/plain\r\n\r\n";
    const QString longSubject = "Subject: " + QStringList(20, "word").join(' ');
    const struct
    {
        const char *name;
        QString message;
        QString sent;
    } cases[] = {
        {"plain and short", head + "Hi\r\n", head + "Hi\r\n"},
        {"a line of 998", head + QString(998, 'x'), head + QString(998, 'x')},
        {"998 on each side of a lone LF", head + QString(998, 'x') + "\n" + QString(998, 'x'), QString()},
        {"998 on each side of CR LF", head + QString(998, 'x') + "\r\n" + QString(998, 'x'),
         head + QString(998, 'x') + "\r\n" + QString(998, 'x')},
        {"a header line of 78", "Subject: " + QString(69, 's') + "\r\n\r\nHi",
         "Subject: " + QString(69, 's') + "\r\n\r\nHi"},
        {"a longer header line folds at a blank", longSubject + "\r\n\r\nHi",
         "Subject: " + QStringList(14, "word").join(' ') + "\r\n " + QStringList(6, "word").join(' ') + "\r\n\r\nHi"},
    };
    for (const auto &c : cases) {
        const QString sent = encodeForTransport(c.message);
        if (c.sent.isNull()) {
            EXPECT_TRUE(sent.contains("Content-Transfer-Encoding: quoted-printable")) << c.name;
            EXPECT_TRUE(sent.startsWith("Subject: Hello\r\nContent-Type: text/plain; charset=\"utf-8\"")) << c.name;
        } else {
            EXPECT_EQ(sent, c.sent) << c.name;
        }
    }
}

} // namespace
