#pragma once

#include <QStringList>

struct MessageContent;

// The files a message sends with it, each once, in order: the pictures its
// HTML embeds (when the HTML is sent) and then its attachments.
QStringList messageFiles(const MessageContent &content);

// Those of the files that are missing or cannot be read.
QStringList unreadableFiles(const QStringList &files);
