#include "engine/messagefiles.h"

#include "engine/imagediscovery.h"
#include "engine/messagecomposer.h"
#include "engine/mimeassembly.h"

#include <QFile>

QStringList messageFiles(const MessageContent &content)
{
    QStringList files;
    if (content.sendType != SendType::PlainText)
        files = GetImageFiles(content.html);
    for (const QString &entry : content.attachments.split(QLatin1Char(';')))
        files.append(entry.trimmed());
    files.removeAll(QString());
    files.removeDuplicates();
    return files;
}

QStringList unreadableFiles(const QStringList &files)
{
    QStringList unreadable;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            unreadable.append(path);
    }
    return unreadable;
}
