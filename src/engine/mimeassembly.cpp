#include "engine/mimeassembly.h"

#include "engine/headertext.h"

#include "common/stringfunctions.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// 57 bytes make one line of 76 base64 characters.
constexpr qsizetype LineBytes = 57;
constexpr qsizetype LineChars = 76;
constexpr qsizetype ReadLines = 16384; // about 1 MB of the file at a time

QString afterLastDot(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

QString delimiter(const QString &boundary)
{
    return QStringLiteral("--") + boundary;
}

QString multipartHead(const QString &subtype, const QString &boundary)
{
    return QStringLiteral("Content-Type: multipart/") + subtype + QStringLiteral("; boundary=\"") + boundary +
           QStringLiteral("\"") + kCrLf + kCrLf + delimiter(boundary) + kCrLf;
}

QString attachmentFileName(const QString &entry)
{
    const QString name = quotedHeaderSafe(FileNameFromPath(entry));
    return isAscii(name) ? name : encodedWords(name).replace(kCrLf, QStringLiteral(""));
}

// One part: its head (delimiter line, headers), a blank line, the file in
// base64 and what ends the part; the whole made in one buffer of its final
// size, so that a large file is never held twice.
std::optional<QByteArray> encodedPart(const QString &head, const QString &path, const QString &end)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray headBytes = (head + kCrLf + kCrLf).toLatin1();
    const QByteArray endBytes = end.toLatin1();
    const qsizetype lines = (file.size() + LineBytes - 1) / LineBytes;
    QByteArray part;
    part.reserve(headBytes.size() + lines * (LineChars + 2) + endBytes.size());
    part += headBytes;
    bool first = true;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(LineBytes * ReadLines);
        if (piece.isEmpty())
            break;
        const QByteArray base64 = piece.toBase64();
        for (qsizetype i = 0; i < base64.size(); i += LineChars) {
            if (!first)
                part += "\r\n";
            first = false;
            part.append(base64.constData() + i, qMin(LineChars, base64.size() - i));
        }
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return part += endBytes;
}

} // namespace

void MimeMessage::append(const QString &more)
{
    if (tail.isEmpty())
        text += more;
    else
        tail.append(more.toLatin1());
}

void MimeMessage::append(const EncodedParts &parts)
{
    tail += parts;
}

qsizetype MimeMessage::size() const
{
    qsizetype bytes = text.size();
    for (const QByteArray &piece : tail)
        bytes += piece.size();
    return bytes;
}

EncodedParts EncodeImages(ImageList &images, const QString &boundary)
{
    EncodedParts parts;
    ImageList embedded;
    for (ImageRef &image : images) {
        image.reference.remove(QLatin1Char('"'));
        const QString &path = image.reference;
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
            continue;
        const QString head = delimiter(boundary) + kCrLf + QStringLiteral("Content-ID: <") + image.contentId +
                             QStringLiteral(">") + kCrLf + QStringLiteral("Content-Type: IMAGE/") +
                             headerSafe(afterLastDot(path)) + kCrLf + QStringLiteral("Content-Transfer-Encoding: BASE64");
        std::optional<QByteArray> part = encodedPart(head, path, kCrLf + kCrLf + kCrLf);
        if (!part)
            continue;
        embedded.append(image);
        parts.append(std::move(*part));
    }
    images = embedded;
    return parts;
}

EncodedParts EncodeAttachments(const QString &list, const QString &boundary)
{
    EncodedParts parts;
    for (const QString &entry : list.split(QLatin1Char(';'))) {
        const QString path = entry.trimmed();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const QString head = delimiter(boundary) + kCrLf + QStringLiteral("Content-Type: Application/") +
                             headerSafe(afterLastDot(entry)) + kCrLf +
                             QStringLiteral("Content-Disposition: attachment; filename=\"") +
                             attachmentFileName(entry) + QStringLiteral("\"") + kCrLf +
                             QStringLiteral("Content-Transfer-Encoding: BASE64");
        std::optional<QByteArray> part = encodedPart(head, path, kCrLf + kCrLf);
        if (part)
            parts.append(std::move(*part));
    }
    return parts;
}

MimeMessage BuildMimeMessage(int sendType, const QString &text, const QString &html, const EncodedParts &imageParts,
                             const EncodedParts &attachmentParts)
{
    const bool attachments = !attachmentParts.isEmpty();
    const bool images = !imageParts.isEmpty();
    const bool plain = sendType == SendType::PlainText || sendType == SendType::Both;
    const bool hasHtml = sendType == SendType::Html || sendType == SendType::Both;

    MimeMessage mime;
    mime.append(QStringLiteral("MIME-Version: 1.0") + kCrLf);
    if (attachments)
        mime.append(multipartHead(QStringLiteral("mixed"), MimeBoundary::Mixed));
    if (plain && hasHtml)
        mime.append(multipartHead(QStringLiteral("alternative"), MimeBoundary::Alternative));
    if (plain) {
        mime.append(QStringLiteral("Content-Type: text/plain") + kCrLf + kCrLf + text + kCrLf + kCrLf);
        if (hasHtml)
            mime.append(kCrLf + delimiter(MimeBoundary::Alternative) + kCrLf);
    }
    if (images && hasHtml)
        mime.append(multipartHead(QStringLiteral("related"), MimeBoundary::Related));
    if (hasHtml)
        mime.append(QStringLiteral("Content-Type: text/html") + kCrLf + kCrLf + html + kCrLf);
    if (images && hasHtml) {
        mime.append(kCrLf);
        mime.append(imageParts);
        mime.append(delimiter(MimeBoundary::Related) + QStringLiteral("--") + kCrLf + kCrLf);
    }
    if (plain && hasHtml)
        mime.append(delimiter(MimeBoundary::Alternative) + QStringLiteral("--") + kCrLf);
    if (attachments) {
        mime.append(kCrLf);
        mime.append(attachmentParts);
        mime.append(delimiter(MimeBoundary::Mixed) + QStringLiteral("--") + kCrLf + kCrLf);
    }
    return mime;
}
