#pragma once

#include "engine/imagediscovery.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Boundaries of the parts of a sent message.
namespace MimeBoundary {
inline const QString Mixed = QStringLiteral("QVXMixedMessage");
inline const QString Alternative = QStringLiteral("QVXAlternativeMessage");
inline const QString Related = QStringLiteral("QVXRelatedMessage");
} // namespace MimeBoundary

// Send types of a message.
namespace SendType {
inline constexpr int PlainText = 0;
inline constexpr int Html = 1;
inline constexpr int Both = 2;
} // namespace SendType

// Encoded pictures or attachments, one entry per part: its delimiter line,
// headers, blank line and base64 lines, and the line break that separates it
// from what follows. ASCII, lines ending in CR LF.
using EncodedParts = QList<QByteArray>;

// A message as it goes out: its text, which each recipient's merge, greeting
// and wrap work on, then the tail of encoded pictures and attachments with
// the delimiters between and after them. The tail is built once per mailing
// and shared by every message; it goes out as it stands.
struct MimeMessage
{
    QString text;
    QList<QByteArray> tail;

    void append(const QString &more);
    void append(const EncodedParts &parts);
    qsizetype size() const;
};

// The parts encode their files in memory, a piece at a time, in lines of 76
// characters: several senders may run at once, and a large file is held
// once, encoded.

// The image subtype ("png", "jpeg", ...) a file's first bytes show: GIF,
// PNG, JPEG, BMP, TIFF, WebP or icon. Empty when they show none, or the file
// cannot be read.
QString pictureSubtype(const QString &path);

// One part per image whose file exists and is a picture by its first bytes,
// in list order; an image without a part leaves the list, so that no
// reference is rewritten to a part that is not there. A picture's type
// ("image/png") is the one the system's MIME database finds in its content.
EncodedParts EncodeImages(ImageList &images, const QString &boundary);

// One part per ";"-separated entry whose file exists, in list order. Its
// type is the one the system's MIME database gives its name and content, in
// lower case ("application/pdf", "text/plain"), application/octet-stream
// when the database knows neither; no header holds a folder of its path.
EncodedParts EncodeAttachments(const QString &list, const QString &boundary);

// The MIME message of this send type: text/plain, text/html,
// multipart/related with the images (its type parameter naming its root,
// the HTML), multipart/alternative for both, and multipart/mixed around it
// all when there are attachments.
MimeMessage BuildMimeMessage(int sendType, const QString &text, const QString &html, const EncodedParts &imageParts,
                             const EncodedParts &attachmentParts);
