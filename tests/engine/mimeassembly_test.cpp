#include "engine/mimeassembly.h"

#include "support/personalizedmessages.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

TEST(MimeAssembly, LayoutsBySendTypeAndContent)
{
    const EncodedParts image{"--QVXRelatedMessage\r\nIMG\r\n\r\n\r\n"};
    const EncodedParts attachment{"--QVXMixedMessage\r\nATT\r\n\r\n"};
    const struct
    {
        int type;
        EncodedParts images;
        EncodedParts attachments;
        QString expected;
    } cases[] = {
        {0, {}, {}, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n"},
        {0, image, {}, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n"},
        {1, {}, {}, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\nHTML\r\n"},
        {2, {}, {},
         "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"QVXAlternativeMessage\"\r\n\r\n"
         "--QVXAlternativeMessage\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n\r\n--QVXAlternativeMessage\r\n"
         "Content-Type: text/html\r\n\r\nHTML\r\n--QVXAlternativeMessage--\r\n"},
        {1, image, attachment,
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"QVXMixedMessage\"\r\n\r\n--QVXMixedMessage\r\n"
         "Content-Type: multipart/related; boundary=\"QVXRelatedMessage\"\r\n\r\n--QVXRelatedMessage\r\n"
         "Content-Type: "
         "text/html\r\n\r\nHTML\r\n\r\n--QVXRelatedMessage\r\nIMG\r\n\r\n\r\n--QVXRelatedMessage--\r\n\r\n"
         "\r\n--QVXMixedMessage\r\nATT\r\n\r\n--QVXMixedMessage--\r\n\r\n"},
    };
    for (const auto &c : cases) {
        const MimeMessage mime = BuildMimeMessage(c.type, "TEXT", "HTML", c.images, c.attachments);
        EXPECT_EQ(wholeText(mime), c.expected) << c.type;
        // The encoded parts are not in the text each message is built from.
        EXPECT_FALSE(mime.text.contains("IMG") || mime.text.contains("ATT")) << c.type;
        EXPECT_EQ(mime.size(), c.expected.size()) << c.type;
    }
}

// The file is read a piece at a time; the lines run on across the pieces.
TEST_F(HomeTest, ALargeFileIsEncodedInWholeLines)
{
    QByteArray bytes(3 * 1000 * 1000 + 17, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + i / 251) % 256);
    home.write("Attach/big.bin", bytes);
    const EncodedParts parts = EncodeAttachments(home.file("Attach/big.bin"), "B");
    ASSERT_EQ(parts.size(), 1);
    const QByteArray part = parts.first();
    const qsizetype start = part.indexOf("\r\n\r\n") + 4;
    ASSERT_TRUE(part.endsWith("\r\n\r\n"));
    const QList<QByteArray> lines = part.mid(start, part.size() - 4 - start).split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 77) << i; // 76 and the CR
    EXPECT_LE(lines.last().size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(part.mid(start)), bytes);
}

TEST_F(HomeTest, AttachmentPartsInListOrderForExistingFilesOnly)
{
    home.write("Attach/b.txt", "bee");
    home.write("Attach/README", "read me");
    const QString list =
        home.file("Attach/b.txt") + "; ;" + home.file("Attach/none.txt") + ";" + home.file("Attach/README");
    EXPECT_EQ(EncodeAttachments(list, "B"),
              EncodedParts({"--B\r\nContent-Type: Application/txt\r\nContent-Disposition: attachment; "
                            "filename=\"b.txt\"\r\nContent-Transfer-Encoding: BASE64\r\n\r\nYmVl\r\n\r\n",
                            "--B\r\nContent-Type: Application/" +
                                home.file("Attach/README").mid(home.file("Attach/README").lastIndexOf('.') + 1).toLatin1() +
                                "\r\nContent-Disposition: attachment; filename=\"README\"\r\n"
                                "Content-Transfer-Encoding: BASE64\r\n\r\ncmVhZCBtZQ==\r\n\r\n"}));
}

TEST_F(HomeTest, ImagePartsDropQuotesAndMissingFiles)
{
    home.write("Attach/a.GIF", QByteArray(100, 'x'));
    ImageList images{{"\"" + home.file("Attach/a.GIF") + "\"", "qvx0S"}, {home.file("Attach/gone.png"), "qvx1S"}};
    const EncodedParts parts = EncodeImages(images, "R");
    ASSERT_EQ(images.size(), 1); // the missing picture has no part to refer to
    EXPECT_EQ(images[0].reference, home.file("Attach/a.GIF"));
    const QByteArray base64 = QByteArray(100, 'x').toBase64();
    EXPECT_EQ(parts, EncodedParts{"--R\r\nContent-ID: <qvx0S>\r\nContent-Type: IMAGE/GIF\r\nContent-Transfer-Encoding: "
                                  "BASE64\r\n\r\n" +
                                  base64.left(76) + "\r\n" + base64.mid(76) + "\r\n\r\n\r\n"});
}

} // namespace
