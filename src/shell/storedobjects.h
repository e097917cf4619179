#pragma once

#include <QString>

#include <functional>

class QWidget;

// The four kinds of stored object the chooser and the object commands serve,
// numbered as callers pass them.
enum class ObjectKind : int { Message = 0, List = 1, DeliveryOptions = 2, Group = 3 };

// What the chooser and the object commands reach of the subsystems that own
// each kind of stored object. Each subsystem sets its own routines when the
// program starts; the lists' are the list engine's from the start. A routine
// that no subsystem has set yet says that it is not available.
struct MessageObjects
{
    // Whether the asking message window holds an untitled message.
    std::function<bool(QWidget *window)> isUntitled;
    // Deletes the untitled message's row, which also closes its window.
    std::function<void(QWidget *window)> discardUntitled;
    // Stores the window's untitled message under the name (Messagesave) or a
    // copy of its named message (MessageSaveAs); true once it is stored.
    std::function<bool(QWidget *window, const QString &name, const QString &description, bool reopen)> Messagesave;
    std::function<bool(QWidget *window, const QString &name, const QString &description, bool reopen)> MessageSaveAs;
    std::function<void(const QString &name)> OpenMessage;
    std::function<void(const QString &name)> DeleteMessage;
    // A new message window with a new untitled message.
    std::function<void()> newMessage;
};

struct ListObjects
{
    // Stores the list file under the name; true once it is stored.
    std::function<bool(const QString &path, const QString &name, const QString &description, bool reopen)> SaveList;
    std::function<void(const QString &name)> OpenListIntoWindow;
    std::function<void(const QString &name)> DeleteList;
};

struct DeliveryOptionsObjects
{
    std::function<void(const QString &name, int mode)> EditDeliveryOptions;
    std::function<void(const QString &name)> DeleteDeliveryOptions;
    // Tells the mailings console that a set has gone.
    std::function<void(const QString &name)> UpdateDeliveryOptionsInPVDisplay;
};

struct GroupObjects
{
    // Creates the group; true once it is stored.
    std::function<bool(const QString &name, const QString &description)> AddMailingGroup;
    std::function<void(const QString &name, const QString &description)> UpdateMailingGroupDescription;
    // Deletes the group and its mailings.
    std::function<void(const QString &name)> DeleteMailingGroup;
};

struct StoredObjectServices
{
    StoredObjectServices();

    MessageObjects messages;
    ListObjects lists;
    DeliveryOptionsObjects deliveryOptions;
    GroupObjects groups;
};
