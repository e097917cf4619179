#include "engine/mimeassembly.h"

#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

TEST(MimeAssembly, LayoutsBySendTypeAndContent)
{
    const struct
    {
        int type;
        QString images;
        QString attachments;
        QString expected;
    } cases[] = {
        {0, "", "", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n"},
        {0, "\r\n--QVXRelatedMessage\r\nIMG\r\n\r\n", "",
         "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n"},
        {1, "", "", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\nHTML\r\n"},
        {2, "", "",
         "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"QVXAlternativeMessage\"\r\n\r\n"
         "--QVXAlternativeMessage\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n\r\n--QVXAlternativeMessage\r\n"
         "Content-Type: text/html\r\n\r\nHTML\r\n--QVXAlternativeMessage--\r\n"},
        {1, "\r\n--QVXRelatedMessage\r\nIMG\r\n\r\n", "\r\n--QVXMixedMessage\r\nATT\r\n",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"QVXMixedMessage\"\r\n\r\n--QVXMixedMessage\r\n"
         "Content-Type: multipart/related; boundary=\"QVXRelatedMessage\"\r\n\r\n--QVXRelatedMessage\r\n"
         "Content-Type: "
         "text/html\r\n\r\nHTML\r\n\r\n--QVXRelatedMessage\r\nIMG\r\n\r\n\r\n--QVXRelatedMessage--\r\n\r\n"
         "\r\n--QVXMixedMessage\r\nATT\r\n\r\n--QVXMixedMessage--\r\n\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildMimeMessage(c.type, "TEXT", "HTML", c.images, c.attachments), c.expected) << c.type;
}

TEST_F(HomeTest, AttachmentPartsInListOrderForExistingFilesOnly)
{
    home.write("Attach/b.txt", "bee");
    home.write("Attach/README", "read me");
    const QString list =
        home.file("Attach/b.txt") + "; ;" + home.file("Attach/none.txt") + ";" + home.file("Attach/README");
    EXPECT_EQ(EncodeAttachments(list, "B"),
              "\r\n--B\r\nContent-Type: Application/txt\r\nContent-Disposition: attachment; filename=\"b.txt\"\r\n"
              "Content-Transfer-Encoding: BASE64\r\n\r\nYmVl\r\n"
              "\r\n--B\r\nContent-Type: Application/" +
                  home.file("Attach/README").mid(home.file("Attach/README").lastIndexOf('.') + 1) +
                  "\r\nContent-Disposition: attachment; filename=\"README\"\r\n"
                  "Content-Transfer-Encoding: BASE64\r\n\r\ncmVhZCBtZQ==\r\n");
}

TEST_F(HomeTest, ImagePartsDropQuotesAndMissingFiles)
{
    home.write("Attach/a.GIF", QByteArray(100, 'x'));
    ImageList images{{"\"" + home.file("Attach/a.GIF") + "\"", "qvx0S"}, {home.file("Attach/gone.png"), "qvx1S"}};
    const QString parts = EncodeImages(images, "R");
    EXPECT_EQ(images[0].reference, home.file("Attach/a.GIF"));
    const QString base64 = QString::fromLatin1(QByteArray(100, 'x').toBase64());
    EXPECT_EQ(parts,
              "\r\n--R\r\nContent-ID: <qvx0S>\r\nContent-Type: IMAGE/GIF\r\nContent-Transfer-Encoding: BASE64\r\n\r\n" +
                  base64.left(76) + "\r\n" + base64.mid(76) + "\r\n\r\n");
}

} // namespace
