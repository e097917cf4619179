/*
 * Gathers the picture and attachment files a message sends and finds the ones that cannot be sent.
 * messageFiles builds the list, and nonRegularFiles, unreadableFiles and nonPictureFiles each
 * filter it; only the last two open files.
 */
#include "engine/messagefiles.h"

#include "engine/imagediscovery.h"
#include "engine/messagecomposer.h"
#include "engine/mimeassembly.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

QStringList messagePictures(const MessageContent &content)
{
    return content.sendType == SendType::PlainText ? QStringList() : GetImageFiles(content.html);
}

QStringList messageFiles(const MessageContent &content)
{
    QStringList files = messagePictures(content);
    for (const QString &entry : content.attachments.split(QLatin1Char(';')))
        files.append(entry.trimmed());
    // Drops blank entries, such as the one a trailing ";" or an empty attachment list leaves;
    // removeDuplicates keeps each path at its first place.
    files.removeAll(QString());
    files.removeDuplicates();
    return files;
}

namespace {

bool presentButNotRegular(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

} // namespace

QStringList nonRegularFiles(const QStringList &files)
{
    QStringList others;
    std::copy_if(files.cbegin(), files.cend(), std::back_inserter(others), presentButNotRegular);
    return others;
}

QStringList unreadableFiles(const QStringList &files)
{
    QStringList unreadable;
    for (const QString &path : files) {
        // Skipped so that a folder or pipe is never opened; nonRegularFiles reports those.
        if (presentButNotRegular(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            unreadable.append(path);
    }
    return unreadable;
}

QStringList nonPictureFiles(const QStringList &pictures)
{
    QStringList others;
    for (const QString &path : pictures) {
        // A file that cannot be opened is left for unreadableFiles to report.
        if (QFile file(path); file.open(QIODevice::ReadOnly) && pictureSubtype(path).isEmpty())
            others.append(path);
    }
    return others;
}
