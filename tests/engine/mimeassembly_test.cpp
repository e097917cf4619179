#include "engine/mimeassembly.h"

#include "support/mimeparse.h"
#include "support/personalizedmessages.h"
#include "support/testhome.h"

#include <QJsonArray>
#include <QMimeDatabase>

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
        {2,
         {},
         {},
         "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"QVXAlternativeMessage\"\r\n\r\n"
         "--QVXAlternativeMessage\r\nContent-Type: text/plain\r\n\r\nTEXT\r\n\r\n\r\n--QVXAlternativeMessage\r\n"
         "Content-Type: text/html\r\n\r\nHTML\r\n--QVXAlternativeMessage--\r\n"},
        {1, image, attachment,
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"QVXMixedMessage\"\r\n\r\n--QVXMixedMessage\r\n"
         "Content-Type: multipart/related; boundary=\"QVXRelatedMessage\"; type=\"text/html\"\r\n\r\n"
         "--QVXRelatedMessage\r\n"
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
    home.write("Attach/c.pdf", "see");
    const QString list =
        home.file("Attach/b.txt") + "; ;" + home.file("Attach/none.txt") + ";" + home.file("Attach/c.pdf");
    EXPECT_EQ(EncodeAttachments(list, "B"),
              EncodedParts({"--B\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; "
                            "filename=\"b.txt\"\r\nContent-Transfer-Encoding: BASE64\r\n\r\nYmVl\r\n\r\n",
                            "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
                            "filename=\"c.pdf\"\r\nContent-Transfer-Encoding: BASE64\r\n\r\nc2Vl\r\n\r\n"}));
}

// The type is the one the system's MIME database gives the file's name and
// content, in lower case: the name where the database knows it, else the
// content; application/octet-stream when neither tells. The folders never
// count, and no header holds the path.
TEST_F(HomeTest, AttachmentTypeComesFromTheMimeDatabaseByNameAndContent)
{
    const QByteArray binary = QByteArrayLiteral("\x01\x02\x03\0\xfe\xff\0\x10 opaque");
    const struct
    {
        QString file;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"Attach/notes.txt", "some notes", "text/plain"},
        {"Attach/letter.doc", binary, "application/msword"},
        {"Attach/photo.JPG", binary, "image/jpeg"},
        {"Attach/dir.v2/report.PDF", "%PDF-1.4\n", "application/pdf"},
        {"Attach/archive.tar.gz", binary, "application/x-compressed-tar"},
        {"Attach/page.html", "<html></html>", "text/html"},
        {"Attach/sheet.csv", "a,b\n1,2\n", "text/csv"},
        // Names the database does not know: the content tells.
        {"Attach/notes", "plain words", "text/plain"},
        {"Attach/scan", "%PDF-1.4\n", "application/pdf"},
        {"Attach/ends with dot.", "plain words", "text/plain"},
        {"Attach/odd.t\"x", "plain words", "text/plain"},
        {"Attach/.profile", "plain words", "text/plain"},
        // Neither tells.
        {"Attach/dir.v2/blob", binary, "application/octet-stream"},
        {"Attach/data.qqq", binary, "application/octet-stream"},
        {"Attach/empty", "", "application/octet-stream"},
    };
    const QMimeDatabase database;
    for (const auto &c : cases) {
        home.write(c.file, c.bytes);
        const EncodedParts parts = EncodeAttachments(home.file(c.file), "B");
        ASSERT_EQ(parts.size(), 1) << c.file.toStdString();
        const QByteArray head = parts.first().left(parts.first().indexOf("\r\n\r\n"));
        EXPECT_TRUE(head.contains(QByteArray("\r\nContent-Type: " + c.type.toLatin1() + "\r\n"))) << head.toStdString();
        EXPECT_EQ(database.mimeTypeForName(c.type).name(), c.type) << "registered under that name";
        EXPECT_FALSE(head.contains(home.path().toLatin1())) << head.toStdString();
    }
}

// A picture is the image its bytes show, whatever its name says; the type
// is the database's name for it.
TEST_F(HomeTest, PictureTypeIsTheImageItsBytesShow)
{
    const struct
    {
        QString file;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"Pictures/logo", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), "image/png"},
        {"Pictures/photo", QByteArrayLiteral("\xff\xd8\xff\xe0\0\x10JFIF"), "image/jpeg"},
        {"Pictures/anim", QByteArrayLiteral("GIF89a\x01\0\x01\0"), "image/gif"},
        {"Pictures/web", QByteArrayLiteral("RIFF\x10\0\0\0WEBPVP8 "), "image/webp"},
        {"Pictures/dir.v2/scan", QByteArrayLiteral("II*\0\x08\0\0\0"), "image/tiff"},
        {"Pictures/old", QByteArrayLiteral("BM\x3e\0\0\0\0\0\0\0\x3e\0\0\0\x28\0\0\0"), "image/bmp"},
        {"Pictures/icon", QByteArrayLiteral("\0\0\1\0\1\0\x10\x10"), "image/vnd.microsoft.icon"},
        {"Pictures/named.GIF", QByteArrayLiteral("\x89PNG\r\n\x1a\n"), "image/png"},
        {"Pictures/photo.png", QByteArrayLiteral("\xff\xd8\xff\xe0\0\x10JFIF"), "image/jpeg"},
        {"Pictures/Logo.PNG", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), "image/png"},
    };
    for (const auto &c : cases) {
        home.write(c.file, c.bytes);
        EXPECT_FALSE(pictureSubtype(home.file(c.file)).isEmpty()) << c.file.toStdString();
        ImageList images{{home.file(c.file), "qvx0S"}};
        const EncodedParts parts = EncodeImages(images, "R");
        ASSERT_EQ(parts.size(), 1) << c.file.toStdString();
        const QByteArray head = parts.first().left(parts.first().indexOf("\r\n\r\n"));
        EXPECT_TRUE(head.contains(QByteArray("\r\nContent-Type: " + c.type.toLatin1() + "\r\n"))) << head.toStdString();
        EXPECT_FALSE(head.contains(home.path().toLatin1())) << head.toStdString();
    }
}

// A name that is not ASCII goes in the RFC 2231 form, in continuations on
// short lines when it is long; a reader gets the name back whole.
TEST_F(HomeTest, AttachmentNamesThatAreNotAsciiGoInRfc2231Form)
{
    const QString shortName = QStringLiteral("R\u00E9sum\u00E9 #2.pdf");
    const QString longName = QStringLiteral("\u041F\u0440\u0430\u0439\u0441-\u043B\u0438\u0441\u0442 "
                                            "\u0432\u0435\u0441\u043D\u0430 \U0001F338 "
                                            "\u0441\u043F\u0435\u0446\u0438\u0430\u043B\u044C\u043D\u044B\u0435 "
                                            "\u043F\u0440\u0435\u0434\u043B\u043E\u0436\u0435\u043D\u0438\u044F.txt");
    // A name that looks like an encoded word is sent so too, or readers
    // decode it ("=?utf-8?B?Zm9v?=.txt" would arrive as "foo.txt").
    for (const QString &name : {shortName, longName, QStringLiteral("Tom & \"Jerry\".txt"),
                                QStringLiteral("=?utf-8?B?Zm9v?=.txt"), QStringLiteral("a =?iso-8859-1?q?b?= c.pdf")}) {
        home.write("Attach/" + name, "x");
        const EncodedParts parts = EncodeAttachments(home.file("Attach/" + name), "B");
        ASSERT_EQ(parts.size(), 1);
        const QByteArray head = parts.first().left(parts.first().indexOf("\r\n\r\n"));
        EXPECT_FALSE(head.contains("=?")) << head.toStdString();
        for (const QByteArray &line : head.split('\n'))
            EXPECT_LE(line.size(), 79) << head.toStdString();
        const QByteArray message = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n" +
                                   parts.first() + "--B--\r\n";
        const QJsonObject parsed = parseWithPythonEmail(message);
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.toStdString();
        EXPECT_EQ(parsedPart(parsed["body"].toObject(), {0})["filename"].toString(), name) << head.toStdString();
    }
    home.write("Attach/" + shortName, "x");
    const QByteArray head = EncodeAttachments(home.file("Attach/" + shortName), "B").first();
    EXPECT_TRUE(head.contains("Content-Disposition: attachment;\r\n filename*=utf-8''R%C3%A9sum%C3%A9%20#2.pdf\r\n"))
        << head.toStdString();
}

// Only pictures, by their first bytes, become parts: a key, a text or a
// document named as a picture never leaves the computer.
TEST_F(HomeTest, ImagePartsForExistingPicturesOnly)
{
    const QByteArray gif = "GIF89a" + QByteArray(94, 'x');
    home.write("Attach/a.GIF", gif);
    home.write(".ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    home.write("Attach/text.png", "just some text");
    home.write("Attach/bm.bmp", "BM is no bitmap");
    ImageList images{{home.file("Attach/a.GIF"), "qvx0S"},
                     {home.file("Attach/gone.png"), "qvx1S"},
                     {home.file(".ssh/id_rsa"), "qvx2S"},
                     {home.file("Attach/text.png"), "qvx3S"},
                     {home.file("Attach/bm.bmp"), "qvx4S"}};
    const EncodedParts parts = EncodeImages(images, "R");
    ASSERT_EQ(images.size(), 1); // a file without a part has no reference to it
    EXPECT_EQ(images[0].reference, home.file("Attach/a.GIF"));
    for (const char *file : {"Attach/gone.png", ".ssh/id_rsa", "Attach/text.png", "Attach/bm.bmp"})
        EXPECT_TRUE(pictureSubtype(home.file(file)).isEmpty()) << file;
    const QByteArray base64 = gif.toBase64();
    EXPECT_EQ(parts, EncodedParts{"--R\r\nContent-ID: <qvx0S>\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: "
                                  "BASE64\r\n\r\n" +
                                  base64.left(76) + "\r\n" + base64.mid(76) + "\r\n\r\n\r\n"});
}

} // namespace
