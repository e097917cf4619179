#pragma once

#include <QString>
#include <QStringList>

// A received message as the program's own header reading (the functions the
// returned-mail processing reads mail with) finds it.
struct SentMessage
{
    int messageIdFields = 0;  // Message-ID fields of the message's header
    QString messageId;        // the first one's value
    QStringList types;        // the type of the message and of each part, in order
    QStringList relatedTypes; // of each multipart/related, its type parameter
    QStringList relatedRoots; // of each multipart/related, its first part's type
};

SentMessage readSentMessage(const QString &message);
