#include "common/mimeparts.h"
#include "support/mimeparse.h"
#include "support/testhome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Messages whose parts are easily miscounted: an inner boundary that
// extends the outer one, headers that end without an empty line, lines
// that begin like a boundary and are none, a multipart cut short, boundary
// lines in a row, attached messages, a digest and a delivery report.
const QList<QByteArray> Messages = {
    "From: a@x.test\n"
    "To: b@y.test\n"
    "Subject: nested boundaries\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"XYZ\"\n"
    "\n"
    "preamble\n"
    "--XYZ\n"
    "Content-Type: multipart/alternative; boundary=\"XYZ-alt\"\n"
    "\n"
    "--XYZ-alt\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "Plain text.\n"
    "--XYZ-alt\n"
    "Content-Type: text/html; charset=utf-8\n"
    "\n"
    "<p>HTML text.</p>\n"
    "--XYZ-alt--\n"
    "--XYZ\n"
    "Content-Type: application/pdf\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "--XYZ--\n"
    "epilogue\n",

    "From: a@x.test\r\n"
    "Subject: a header ended by a line that is no field\r\n"
    "Content-Type: multipart/mixed; boundary=b1\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: text/plain\r\n"
    "This line is no field, so the body begins here.\r\n"
    "\r\n"
    "Second paragraph.\r\n"
    "--b1\r\n"
    "\r\n"
    "A part without a header.\r\n"
    "--b1  \r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "The last part; the body ends before its closing boundary.\r\n",

    "Content-Type: multipart/mixed; boundary=\"=_abc\"\n"
    "\n"
    "--=_abc\n"
    "Content-Type: text/plain\n"
    "\n"
    "--=_abcdef is no boundary\n"
    "--=_abc-- nor is this\n"
    "text\n"
    "--=_abc\n"
    "--=_abc\n"
    "Content-Type: text/plain\n"
    "\n"
    "after two boundary lines in a row\n"
    "--=_abc--\n",

    "From: fwd@x.test\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n"
    "\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "See the attached message.\n"
    "--outer\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "From: orig@y.test\n"
    "Subject: original\n"
    "Content-Type: multipart/alternative; boundary=\"inner\"\n"
    "\n"
    "--inner\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Gr=FC=DFe aus K=\n"
    "=F6ln\n"
    "--inner\n"
    "Content-Type: text/html\n"
    "\n"
    "<b>hi</b>\n"
    "--inner--\n"
    "--outer\n"
    "Content-Type: multipart/digest; boundary=\"dig\"\n"
    "\n"
    "--dig\n"
    "\n"
    "From: one@z.test\n"
    "Subject: first\n"
    "\n"
    "Digest entry one.\n"
    "--dig\n"
    "Content-Type: text/plain\n"
    "\n"
    "Not a message.\n"
    "--dig--\n"
    "--outer--\n",

    "From: MAILER-DAEMON@mx.test\n"
    "Content-Type: multipart/report; report-type=delivery-status; boundary=\"rpt\"\n"
    "\n"
    "--rpt\n"
    "Content-Type: text/plain\n"
    "\n"
    "Delivery failed.\n"
    "--rpt\n"
    "Content-Type: message/delivery-status\n"
    "\n"
    "Reporting-MTA: dns; mx.test\n"
    "\n"
    "Final-Recipient: rfc822; gone@y.test\n"
    "Action: failed\n"
    "Status: 5.1.1\n"
    "--rpt\n"
    "Content-Type: text/rfc822-headers\n"
    "\n"
    "From: us@x.test\n"
    "To: gone@y.test\n"
    "--rpt--\n",

    "Content-Type: text\n"
    "\n"
    "A type without its subtype is read as plain text.\n",

    "Hello, this message has no header at all.\n"
    "Subject: so this is body text\n",

    "Content-Type: multipart/mixed; boundary=q\n"
    "\n"
    "--q--\n"
    "--q\n"
    "Content-Type: text/plain\n"
    "\n"
    "after a last boundary line: no part\n",

    "Content-Type: multipart/mixed; boundary=q\n"
    "\n"
    "--q\n"
    "--q--\n"
    "What a boundary line in a row opens is a part.\n",
};

QString escaped(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).replace("\r", "\\r").replace("\n", "\\n");
}

// A multipart or an attached message shows its parts; a report of a
// delivery, which Python's e-mail package reads as field groups, and any
// other entity its decoded bytes.
bool showsBytes(const QString &type)
{
    return !type.startsWith("multipart/") && !type.startsWith("message/");
}

QString entityLine(int depth, const QString &type)
{
    return QString(depth * 2, ' ') + type;
}

QStringList walkedEntities(const QByteArray &message)
{
    const QString text = QString::fromLatin1(message);
    QStringList lines;
    for (const MimePart &part : walkedParts(text))
        lines << entityLine(part.depth, part.type) +
                     (showsBytes(part.type) ? ": " + escaped(transferDecoded(part)) : QString());
    return lines;
}

void addPythonEntities(const QJsonObject &node, int depth, QStringList &lines)
{
    const QString type = node["type"].toString();
    const bool container = type.startsWith("multipart/") || type == "message/rfc822" || type == "message/global";
    lines << entityLine(depth, type) +
                 (showsBytes(type) ? ": " + escaped(QByteArray::fromBase64(node["bytes"].toString().toLatin1()))
                                   : QString());
    if (container)
        for (const QJsonValue &part : node["parts"].toArray())
            addPythonEntities(part.toObject(), depth + 1, lines);
}

// The messages above, and the mail the mailbox tests read.
QList<QByteArray> messagesToWalk()
{
    QList<QByteArray> messages = Messages;
    const QDir mailbox(fixturePath("mailbox"));
    for (const QString &name : mailbox.entryList({"*.eml"}, QDir::Files, QDir::Name)) {
        QFile file(mailbox.filePath(name));
        file.open(QIODevice::ReadOnly);
        messages << file.readAll();
    }
    return messages;
}

// The walker gives the entities Python's e-mail package gives, in its
// order, each at its depth and of its type, each leaf with its bytes.
TEST(WalkedParts, AreTheEntitiesPythonsEmailPackageGives)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QList<QByteArray> messages = messagesToWalk();
    const QJsonArray parsed = parseAllWithPythonEmail(messages);
    ASSERT_EQ(parsed.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(messages[i].left(120).toStdString());
        QStringList python;
        addPythonEntities(parsed[i].toObject()["body"].toObject(), 0, python);
        EXPECT_EQ(walkedEntities(messages[i]).join('\n').toStdString(), python.join('\n').toStdString());
    }
}

// The shape, without Python at hand: an inner boundary that extends
// the outer one cuts no part of the outer.
TEST(WalkedParts, AnInnerBoundaryThatExtendsTheOuterOneIsNoneOfIt)
{
    EXPECT_EQ(walkedEntities(Messages[0]),
              (QStringList{"multipart/mixed", "  multipart/alternative", "    text/plain: Plain text.",
                           "    text/html: <p>HTML text.</p>", "  application/pdf: %PDF-1.4\\n"}));
}

// Each entity's parts follow it, deeper.
TEST(WalkedParts, AnEntitysPartsEndWhereTheNextEntityAtItsDepthBegins)
{
    const QString message = QString::fromLatin1(Messages[3]);
    const QList<MimePart> parts = walkedParts(message);
    ASSERT_EQ(parts.size(), 10);
    EXPECT_EQ(partEnd(parts, 0), 10);
    EXPECT_EQ(partEnd(parts, 1), 2);
    EXPECT_EQ(parts[2].type, "message/rfc822");
    EXPECT_EQ(partEnd(parts, 2), 6);
    EXPECT_EQ(parts[6].type, "multipart/digest");
    EXPECT_EQ(partEnd(parts, 6), 10);
}

} // namespace
