#pragma once

#include "platform/msgboxstyle.h"

#include <QList>
#include <QString>

#include <functional>

// A message a list operation leaves for the user: its text and, as a message
// box takes them, its style (a MsgBoxStyle sum) and title. The list engine
// shows nothing; the list windows tell these.
struct ListMessage
{
    QString text;
    int style = vbOKOnly;
    QString title;

    bool operator==(const ListMessage &) const = default;
};
using ListMessages = QList<ListMessage>;

// What a list operation came to: the path of its new list, or an outcome code
// that begins with "<" ("<Cancel", "<No Records", "<Error: ..."), and what the
// user is to be told, in order.
struct ListOpResult
{
    QString code;
    ListMessages messages;
};

// The status text a long list operation shows while it runs; the empty text
// when it ends, however it ends.
using ListStatus = std::function<void(const QString &)>;
