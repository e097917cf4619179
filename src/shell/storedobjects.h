#pragma once

#include "shell/routine.h"

#include <QString>

class QWidget;

// The four kinds of stored object the chooser and the object commands serve,
// numbered as callers pass them.
enum class ObjectKind : int { Message = 0, List = 1, DeliveryOptions = 2, Group = 3 };

// What the chooser and the object commands reach of the subsystems that own
// each kind of stored object; each subsystem gives its own part.
struct MessageObjects
{
    // Whether the asking message window holds an untitled message.
    Routine<bool(QWidget *window)> isUntitled;
    // Deletes the untitled message's row, which also closes its window.
    Routine<void(QWidget *window)> discardUntitled;
    // Stores the window's untitled message under the name (Messagesave) or a
    // copy of its named message (MessageSaveAs); true once it is stored.
    Routine<bool(QWidget *window, const QString &name, const QString &description, bool reopen)> Messagesave;
    Routine<bool(QWidget *window, const QString &name, const QString &description, bool reopen)> MessageSaveAs;
    Routine<void(const QString &name)> OpenMessage;
    Routine<void(const QString &name)> DeleteMessage;
    // A new message window with a new untitled message.
    Routine<void()> newMessage;
};

struct ListObjects
{
    // Stores the list file under the name; true once it is stored.
    Routine<bool(const QString &path, const QString &name, const QString &description, bool reopen)> SaveList;
    Routine<void(const QString &name)> OpenListIntoWindow;
    Routine<void(const QString &name)> DeleteList;
};

struct DeliveryOptionsObjects
{
    Routine<void(const QString &name, int mode)> EditDeliveryOptions;
    Routine<void(const QString &name)> DeleteDeliveryOptions;
    // Tells the mailings console that a set has gone.
    Routine<void(const QString &name)> UpdateDeliveryOptionsInPVDisplay;
};

struct GroupObjects
{
    // Creates the group; true once it is stored.
    Routine<bool(const QString &name, const QString &description)> AddMailingGroup;
    Routine<void(const QString &name, const QString &description)> UpdateMailingGroupDescription;
    // Deletes the group and its mailings.
    Routine<void(const QString &name)> DeleteMailingGroup;
};

// Built by the program's composition root from the four subsystems' parts.
struct StoredObjectServices
{
    MessageObjects messages;
    ListObjects lists;
    DeliveryOptionsObjects deliveryOptions;
    GroupObjects groups;
};

// The services in charge (installed by the program or a test; the caller
// keeps ownership). storedObjectServices() requires them.
void setStoredObjectServices(StoredObjectServices *services);
StoredObjectServices &storedObjectServices();
