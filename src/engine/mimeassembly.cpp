#include "engine/mimeassembly.h"

#include "engine/headertext.h"

#include "common/mailheaders.h"
#include "common/stringfunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// 57 bytes make one line of 76 base64 characters.
constexpr qsizetype LineBytes = 57;
constexpr qsizetype LineChars = 76;
constexpr qsizetype ReadLines = 16384; // about 1 MB of the file at a time

const QString OctetStream = QStringLiteral("application/octet-stream");

// RFC 2045 token: what a media type and subtype are made of.
bool isMimeToken(QStringView text)
{
    static const QString Specials = QStringLiteral("()<>@,;:\\\"/[]?=");
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f && !Specials.contains(c);
    });
}

// A media type as a Content-Type line carries it: lower case, a type and a
// subtype of token characters. The database's names for what is no file of
// data to send (a folder, an empty file) are not.
std::optional<QString> sentType(const QMimeType &type)
{
    const QString name = type.name().toLower();
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (!type.isValid() || type.isDefault() || slash < 0 || name.startsWith(QLatin1String("inode/")) ||
        name == QLatin1String("application/x-zerosize") || !isMimeToken(QStringView(name).left(slash)) ||
        !isMimeToken(QStringView(name).mid(slash + 1)))
        return std::nullopt;
    return name;
}

// Composite types (a saved e-mail, a web archive) may not be sent in base64
// (RFC 2046), and a reader that meets one so reads the base64 text as a
// message: such a file goes as the bytes it is, under its name.
bool base64Forbidden(const QString &type)
{
    return type.startsWith(QLatin1String("message/")) || type.startsWith(QLatin1String("multipart/"));
}

// An attachment's type, from the system's MIME database by the file's name
// and its content (the content decides where the name is unknown or
// ambiguous); application/octet-stream when neither tells, or when the type
// may not be sent in base64.
QString attachmentType(const QString &path)
{
    const std::optional<QString> type = sentType(QMimeDatabase().mimeTypeForFile(path));
    return type && !base64Forbidden(*type) ? *type : OctetStream;
}

// A picture's type. Only a file whose first bytes show a picture is sent as
// one: those bytes tell what it is, whatever its name says; its name tells
// only where the database knows the bytes as no image, and without the
// database the kind the first bytes show gives the subtype.
QString imageType(const QString &path)
{
    const QMimeDatabase database;
    for (const QMimeDatabase::MatchMode mode : {QMimeDatabase::MatchContent, QMimeDatabase::MatchDefault}) {
        const std::optional<QString> type = sentType(database.mimeTypeForFile(path, mode));
        if (type && type->startsWith(QLatin1String("image/")))
            return *type;
    }
    return QStringLiteral("image/") + pictureSubtype(path);
}

QString delimiter(const QString &boundary)
{
    return QStringLiteral("--") + boundary;
}

// The head of a multipart part and its first delimiter; parameters, such as
// the type of a related part's root, follow the boundary.
QString multipartHead(const QString &subtype, const QString &boundary, const QString &parameters = {})
{
    return QStringLiteral("Content-Type: multipart/") + subtype + QStringLiteral("; boundary=\"") + boundary +
           QStringLiteral("\"") + parameters + kCrLf + kCrLf + delimiter(boundary) + kCrLf;
}

// A name that is not ASCII as RFC 2231 writes it, utf-8 and percent
// signs, in continuations of up to 54 characters, each on a line of its
// own; a character is never split across two.
QString encodedFileNameParameter(const QString &name)
{
    QStringList pieces(QString{});
    for (qsizetype i = 0; i < name.size(); ++i) {
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        // Beside letters, digits and "-._~", the attribute characters of
        // RFC 2231 need no percent sign.
        const QString encoded =
            QString::fromLatin1(QUrl::toPercentEncoding(name.mid(i, length), QByteArrayLiteral("!#$&+^`|")));
        if (pieces.last().size() + encoded.size() > 54)
            pieces.append(QString());
        pieces.last() += encoded;
        i += length - 1;
    }
    if (pieces.size() == 1)
        return QStringLiteral("filename*=utf-8''") + pieces.first();
    QStringList continuations;
    for (qsizetype n = 0; n < pieces.size(); ++n)
        continuations.append(QStringLiteral("filename*%1*=").arg(n) + (n == 0 ? QStringLiteral("utf-8''") : QString()) +
                             pieces.at(n));
    return continuations.join(QStringLiteral(";") + kCrLf + QLatin1Char(' '));
}

// The disposition of an attachment: its file name, never its folders; an
// ASCII name in quotes, any other in the RFC 2231 form on the next line. So
// is a name holding an encoded word ("=?utf-8?B?Zm9v?=.txt"), which readers
// would decode in quotes.
QString attachmentDisposition(const QString &path)
{
    const QString name = headerSafe(FileNameFromPath(path));
    const QString head = QStringLiteral("Content-Disposition: attachment;");
    if (isAscii(name) && !holdsEncodedWord(name))
        return head + QStringLiteral(" filename=\"") + quotedHeaderSafe(name) + QLatin1Char('"');
    return head + kCrLf + QLatin1Char(' ') + encodedFileNameParameter(name);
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

// A bitmap's file header is followed by the size of its information header,
// one of the sizes its versions have.
bool isBitmapHead(const QByteArray &head)
{
    if (!head.startsWith("BM") || head.size() < 18)
        return false;
    const quint32 infoSize = quint8(head[14]) | quint8(head[15]) << 8 | quint8(head[16]) << 16 | quint32(quint8(head[17])) << 24;
    return QList<quint32>{12, 40, 52, 56, 64, 108, 124}.contains(infoSize);
}

} // namespace

QString pictureSubtype(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(32);
    static const QList<std::pair<QByteArray, QString>> signatures = {
        {QByteArrayLiteral("GIF87a"), QStringLiteral("gif")},
        {QByteArrayLiteral("GIF89a"), QStringLiteral("gif")},
        {QByteArrayLiteral("\x89PNG\r\n\x1a\n"), QStringLiteral("png")},
        {QByteArrayLiteral("\xff\xd8\xff"), QStringLiteral("jpeg")},
        {QByteArrayLiteral("II*\0"), QStringLiteral("tiff")},
        {QByteArrayLiteral("MM\0*"), QStringLiteral("tiff")},
        {QByteArrayLiteral("\0\0\1\0"), QStringLiteral("x-icon")},
    };
    for (const auto &[signature, subtype] : signatures) {
        if (head.startsWith(signature))
            return subtype;
    }
    if (isBitmapHead(head))
        return QStringLiteral("bmp");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return {};
}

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
    for (const ImageRef &image : std::as_const(images)) {
        const QString &path = image.reference;
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile() || pictureSubtype(path).isEmpty())
            continue;
        const QString head = delimiter(boundary) + kCrLf + QStringLiteral("Content-ID: <") + image.contentId +
                             QStringLiteral(">") + kCrLf + QStringLiteral("Content-Type: ") + imageType(path) + kCrLf +
                             QStringLiteral("Content-Transfer-Encoding: BASE64");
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
        const QString head = delimiter(boundary) + kCrLf + QStringLiteral("Content-Type: ") + attachmentType(path) +
                             kCrLf + attachmentDisposition(path) + kCrLf +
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
        mime.append(
            multipartHead(QStringLiteral("related"), MimeBoundary::Related, QStringLiteral("; type=\"text/html\"")));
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
