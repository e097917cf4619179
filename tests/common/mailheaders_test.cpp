/*
 * Tests the header helpers through tables of cases, each under SCOPED_TRACE so that a failure
 * names its input. headerField finds a named field whatever its case and joins folded lines.
 * headerBlock and bodyOf split the message at the first empty line. decodeEncodedWords decodes
 * encoded words in a known character set. headerToken and headerParameter read a content-type
 * style value.
 */
#include "common/mailheaders.h"

#include <gtest/gtest.h>

namespace {

TEST(MailHeaders, FieldsAreFoundAsAMailReaderFindsThem)
{
    struct Case
    {
        QString text, name;
        // std::nullopt means the field is absent, which differs from "Subject:" with nothing after
        // it, which yields an empty string.
        std::optional<QString> value;
    };
    const QList<Case> cases = {
        {"Subject: hello\r\nTo: t@x.test\r\n", "Subject", "hello"},
        {"Reply-To: r@x.test\r\nIn-Reply-To: <1@x.test>\r\nTo: t@x.test\r\n", "To", "t@x.test"},
        {"Reply-To: r@x.test\r\n", "To", std::nullopt},
        {"TO:t@x.test\r\n", "To", "t@x.test"},
        {"to :  t@x.test  \r\n", "To", "t@x.test"},
        {"Tom: not a field\r\nTo: t@x.test\r\n", "To", "t@x.test"},
        {"To:\r\n  \"Tom Baker\"\r\n\t<tom@x.test>\r\nSubject: s\r\n", "To", "\"Tom Baker\"\t<tom@x.test>"},
        {"To: a@x.test,\n b@x.test\nSubject: s\n", "To", "a@x.test, b@x.test"},
        {"Subject: no line end", "Subject", "no line end"},
        {"To: first@x.test\r\nTo: second@x.test\r\n", "To", "first@x.test"},
        {"Subject:\r\n", "Subject", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(headerField(c.text, c.name), c.value);
    }
}

TEST(MailHeaders, HeaderAndBodyPartAtTheFirstEmptyLine)
{
    // The To field after the first empty line is body text, not a second header field.
    const QString message = "From: a@x.test\r\nTo: b@x.test\r\n\r\nTo: quoted@x.test\r\n\r\nmore\r\n";
    EXPECT_EQ(headerBlock(message), "From: a@x.test\r\nTo: b@x.test\r\n");
    EXPECT_EQ(bodyOf(message), "To: quoted@x.test\r\n\r\nmore\r\n");
    EXPECT_EQ(headerBlock("\r\nbody only"), "");
    EXPECT_EQ(bodyOf("\r\nbody only"), "body only");
    EXPECT_EQ(headerBlock("From: a@x.test\n\nbody"), "From: a@x.test\n");
    EXPECT_EQ(bodyOf("From: a@x.test\r\n"), "");
}

TEST(MailHeaders, EncodedWordsAreDecodedInAnyKnownCharacterSet)
{
    struct Case
    {
        QString text, decoded;
    };
    // Adjacent encoded words joined by folding whitespace lose the gap, and a language suffix
    // after * is ignored. An unknown set, bad base64 or a bad hex escape such as =G, =+F or =_F
    // leaves the word as it is. CR, LF or CRLF inside decoded text each become one space.
    const QList<Case> cases = {
        {"=?UTF-8?Q?Yolanda_G=C3=B3mez?= <y@x.test>", QStringLiteral("Yolanda G\u00F3mez <y@x.test>")},
        {"=?utf-8?q?Yolanda?=\r\n =?UTF-8?Q?_G=C3=B3mez?=", QStringLiteral("Yolanda G\u00F3mez")},
        {"=?ISO-8859-1?B?SvxyZ2Vu?= Wei", QStringLiteral("J\u00FCrgen Wei")},
        {"=?windows-1252?Q?=80uro?=", QStringLiteral("\u20ACuro")},
        {"=?UTF-8*en?Q?Ann?=", "Ann"},
        {"Re: =?UTF-8?B?T3V0IG9mIE9mZmljZQ==?= now", "Re: Out of Office now"},
        {"=?x-no-such-set?Q?abc?= stays", "=?x-no-such-set?Q?abc?= stays"},
        {"=?UTF-8?B?not base64!?=", "=?UTF-8?B?not base64!?="},
        {"=?UTF-8?Q?broken=G?=", "=?UTF-8?Q?broken=G?="},
        {"=?UTF-8?Q?sign=+F?=", "=?UTF-8?Q?sign=+F?="}, // a sign is no hex digit
        {"=?UTF-8?Q?blank=_F?=", "=?UTF-8?Q?blank=_F?="},
        {"=?UTF-8?Q?one=0D=0Aline?= end", "one line end"},
        {"=?UTF-8?B?TGluZSBvbmUNCkxpbmUgdHdvCnRocmVlDWZvdXI=?=", "Line one Line two three four"},
        {"plain text", "plain text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(decodeEncodedWords(c.text), c.decoded);
    }
}

TEST(MailHeaders, ParametersAndTokens)
{
    // Parameter names match whatever their case, a quoted value loses its quotes, and an absent
    // parameter gives an empty string. The token is trimmed, lowercased and cut before any
    // comment.
    const QString type = "multipart/report;\r\n\treport-type=delivery-status; Boundary=\"=_b 1\"";
    EXPECT_EQ(headerToken(type), "multipart/report");
    EXPECT_EQ(headerParameter(type, "REPORT-TYPE"), "delivery-status");
    EXPECT_EQ(headerParameter(type, "boundary"), "=_b 1");
    EXPECT_EQ(headerParameter(type, "charset"), "");
    EXPECT_EQ(headerToken(" Auto-Replied (vacation) "), "auto-replied");
}

} // namespace
