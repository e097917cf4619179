#pragma once

#include "common/stores/systemstore.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the message window writes into its row and reads back: the subject,
// the To display, the attachment list, the two text parts, the send type and
// the sender name.
struct MessageWindowText
{
    QString subject;
    QString greetingDisplay;
    QString attachments;
    QString messageText;
    QString htmlText;
    qint16 sendType = 0;
    QString from;
};

// The stored messages: the rows of table Message. Names are compared as the
// table compares them (without regard to letter case).
class MessageStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // A new message's rows begin with this until the user names them.
    static QString temporaryPrefix() { return QStringLiteral("%%NewMailMessage%%"); }

    // The message's row, every column; nothing when there is none.
    std::optional<DbRow> find(const QString &messageName);
    bool contains(const QString &messageName);
    // Names of the messages the user has named, in name order.
    QStringList namedMessages();

    // Adds a message from the named columns; the others keep their defaults
    // (3022 when the name is taken).
    void add(const DbRow &row);
    // Removes the message's row; false when there was none.
    bool remove(const QString &messageName);
    // Removes the rows of new messages that hold nothing, which a program
    // that ended without closing its windows (a lost display) leaves; the
    // count removed. Only while no other program of this folder runs.
    int removeEmptyNewMessages();
    // The rows of new messages that hold something, left so by a program
    // whose display went while it kept them: each gets a name of its own
    // ("Untitled Message (kept ...)") and the description; the names given.
    QStringList keepLeftNewMessages(const QString &description);

    // The window's part of the row; nothing when there is no such row. Null
    // reads as the empty text, a Null send type as 0.
    std::optional<MessageWindowText> readContent(const QString &messageName);
    // Writes the window's part; false when the row is gone. An empty sender
    // name or HTML part is stored as Null, which the table's zero-length rule
    // lets through.
    bool writeContent(const QString &messageName, const MessageWindowText &content);
    // The sender name the row holds (Null as the empty text).
    QString senderName(const QString &messageName);
    // The list whose fields the merge fields use; false when the row is gone.
    bool setMailingList(const QString &messageName, const QString &listName);
    QString mailingList(const QString &messageName);
    bool setAttachments(const QString &messageName, const QString &attachments);
    QString attachments(const QString &messageName);
    // Writes the named columns of the row in one statement; false when the
    // row is gone. The names are the caller's own, never the user's.
    bool writeColumns(const QString &messageName, const DbRow &columns);
    // The row's UseGreetingManager, false for Null.
    bool usesGreetingManager(const QString &messageName);

    // Gives a row a new name and description in one transaction; false when
    // the old row is gone (3022 when the new name is taken).
    bool rename(const QString &oldName, const QString &newName, const QString &description);
    // Copies every column of a row under a new name and description; false
    // when the old row is gone (3022 when the new name is taken).
    bool copy(const QString &oldName, const QString &newName, const QString &description);

  private:
    bool setColumn(const QString &messageName, const QString &column, const QVariant &value);
    QString textColumn(const QString &messageName, const QString &column);
};
