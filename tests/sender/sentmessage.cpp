/*
 * Reads a raw message into a SentMessage. It counts the Message-ID lines of the top header and
 * keeps the first one's value. It then walks the entity tree depth first, recording each entity's
 * media type and, for every multipart/related, its type parameter and its first part's type.
 */
#include "sentmessage.h"

#include "common/mailheaders.h"

namespace {

// The entities between a multipart body's delimiter lines, up to its close.
QStringList entitiesOf(const QString &body, const QString &boundary)
{
    QStringList entities;
    // The CRLF prefix lets a delimiter on the body's first line split like the others. Piece 0 is
    // the preamble, and a piece starting with "--" is the close delimiter, which ends the loop.
    const QStringList pieces = QString(QStringLiteral("\r\n") + body).split(QStringLiteral("\r\n--") + boundary);
    for (qsizetype i = 1; i < pieces.size() && !pieces[i].startsWith(QLatin1String("--")); ++i)
        entities << pieces[i].mid(pieces[i].indexOf(QLatin1String("\r\n")) + 2);
    return entities;
}

QString typeOf(const QString &header)
{
    // An entity without a Content-Type field counts as text/plain.
    return headerField(header, QStringLiteral("Content-Type")).value_or(QStringLiteral("text/plain"));
}

void readEntity(const QString &entity, SentMessage &read)
{
    const QString contentType = typeOf(headerBlock(entity));
    const QString type = headerToken(contentType);
    read.types << type;
    if (!type.startsWith(QLatin1String("multipart/")))
        return;
    const QStringList entities = entitiesOf(bodyOf(entity), headerParameter(contentType, QStringLiteral("boundary")));
    if (type == QLatin1String("multipart/related")) {
        read.relatedTypes << headerParameter(contentType, QStringLiteral("type"));
        // An empty multipart/related still adds an empty string, so relatedRoots keeps one entry
        // per relatedTypes entry.
        read.relatedRoots << (entities.isEmpty() ? QString() : headerToken(typeOf(headerBlock(entities.first()))));
    }
    for (const QString &inner : entities)
        readEntity(inner, read);
}

} // namespace

SentMessage readSentMessage(const QString &message)
{
    SentMessage read;
    const QString header = headerBlock(message);
    for (const QString &line : header.split(QStringLiteral("\r\n")))
        read.messageIdFields += line.startsWith(QLatin1String("Message-ID:"), Qt::CaseInsensitive) ? 1 : 0;
    read.messageId = headerField(header, QStringLiteral("Message-ID")).value_or(QString());
    readEntity(message, read);
    return read;
}
