#pragma once

#include "engine/imagediscovery.h"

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

// The base64 form of a whole file in lines of 76 characters, or nothing
// when the file cannot be read. Encoded in memory: several senders may run
// at once.
std::optional<QString> encodeBase64File(const QString &path);

// One part per image whose file exists, in list order; the quotes of each
// reference are removed in place.
QString EncodeImages(ImageList &images, const QString &boundary);

// One part per ";"-separated entry whose file exists, in list order.
QString EncodeAttachments(const QString &list, const QString &boundary);

// The MIME text of a message of this send type: text/plain, text/html,
// multipart/related with the images, multipart/alternative for both, and
// multipart/mixed around it all when there are attachments.
QString BuildMimeMessage(int sendType, const QString &text, const QString &html, const QString &imageParts,
                         const QString &attachmentParts);
