#include "engine/mimeassembly.h"

#include "engine/headertext.h"

#include "common/stringfunctions.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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

} // namespace

std::optional<QString> encodeBase64File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray base64 = file.readAll().toBase64();
    QString lines;
    lines.reserve(base64.size() + base64.size() / 76 * 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            lines += kCrLf;
        lines += QLatin1String(base64.constData() + i, qMin<qsizetype>(76, base64.size() - i));
    }
    return lines;
}

QString EncodeImages(ImageList &images, const QString &boundary)
{
    QString parts;
    for (ImageRef &image : images) {
        image.reference.remove(QLatin1Char('"'));
        const QString &path = image.reference;
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
            continue;
        const std::optional<QString> encoded = encodeBase64File(path);
        if (!encoded)
            continue;
        parts += kCrLf + delimiter(boundary) + kCrLf + QStringLiteral("Content-ID: <") + image.contentId +
                 QStringLiteral(">") + kCrLf + QStringLiteral("Content-Type: IMAGE/") + headerSafe(afterLastDot(path)) +
                 kCrLf + QStringLiteral("Content-Transfer-Encoding: BASE64") + kCrLf + kCrLf + *encoded + kCrLf + kCrLf;
    }
    return parts;
}

QString EncodeAttachments(const QString &list, const QString &boundary)
{
    QString parts;
    for (const QString &entry : list.split(QLatin1Char(';'))) {
        const QString path = entry.trimmed();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const std::optional<QString> encoded = encodeBase64File(path);
        if (!encoded)
            continue;
        parts += kCrLf + delimiter(boundary) + kCrLf + QStringLiteral("Content-Type: Application/") +
                 headerSafe(afterLastDot(entry)) + kCrLf +
                 QStringLiteral("Content-Disposition: attachment; filename=\"") + attachmentFileName(entry) +
                 QStringLiteral("\"") + kCrLf + QStringLiteral("Content-Transfer-Encoding: BASE64") + kCrLf + kCrLf +
                 *encoded + kCrLf;
    }
    return parts;
}

QString BuildMimeMessage(int sendType, const QString &text, const QString &html, const QString &imageParts,
                         const QString &attachmentParts)
{
    const bool attachments = !attachmentParts.trimmed().isEmpty();
    const bool images = !imageParts.trimmed().isEmpty();
    const bool plain = sendType == SendType::PlainText || sendType == SendType::Both;
    const bool hasHtml = sendType == SendType::Html || sendType == SendType::Both;

    QString mime = QStringLiteral("MIME-Version: 1.0") + kCrLf;
    if (attachments)
        mime += multipartHead(QStringLiteral("mixed"), MimeBoundary::Mixed);
    if (plain && hasHtml)
        mime += multipartHead(QStringLiteral("alternative"), MimeBoundary::Alternative);
    if (plain) {
        mime += QStringLiteral("Content-Type: text/plain") + kCrLf + kCrLf + text + kCrLf + kCrLf;
        if (hasHtml)
            mime += kCrLf + delimiter(MimeBoundary::Alternative) + kCrLf;
    }
    if (images && hasHtml)
        mime += multipartHead(QStringLiteral("related"), MimeBoundary::Related);
    if (hasHtml)
        mime += QStringLiteral("Content-Type: text/html") + kCrLf + kCrLf + html + kCrLf;
    if (images && hasHtml)
        mime += imageParts + kCrLf + delimiter(MimeBoundary::Related) + QStringLiteral("--") + kCrLf + kCrLf;
    if (plain && hasHtml)
        mime += delimiter(MimeBoundary::Alternative) + QStringLiteral("--") + kCrLf;
    if (attachments)
        mime += attachmentParts + kCrLf + delimiter(MimeBoundary::Mixed) + QStringLiteral("--") + kCrLf + kCrLf;
    return mime;
}
