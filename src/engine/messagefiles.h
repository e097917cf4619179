#pragma once

#include <QStringList>

struct MessageContent;

// The pictures a message's HTML embeds (when the HTML is sent), each once,
// in order.
QStringList messagePictures(const MessageContent &content);

// The files a message sends with it, each once, in order: its pictures and
// then its attachments.
QStringList messageFiles(const MessageContent &content);

// Those of the files that are there but are no regular file: a folder, a
// device, a pipe or a socket. Such a file is never opened to be read: a pipe
// would wait for a writer, a device might never end.
QStringList nonRegularFiles(const QStringList &files);

// Those of the regular files that are missing or cannot be read.
QStringList unreadableFiles(const QStringList &files);

// Those of the readable pictures whose first bytes show no picture.
QStringList nonPictureFiles(const QStringList &pictures);
