#pragma once

#include <QString>

#include <functional>

class MessageWindowController;

// The message tools that other parts of the messages subsystem provide: the
// greeting manager, the merged preview and the spell check. Each is set by
// the part that builds it; one not set yet does nothing, or says that it is
// not available when the user asks for it.
struct MessageTools
{
    // Writes the greeting manager's new-message values into a new row.
    std::function<void(const QString &messageName)> setGreetingDefaults;
    // Hands the window over after its row was read, so the greeting manager
    // refreshes the window's greeting and To displays.
    std::function<void(MessageWindowController &window)> refreshGreeting;
    // Shows the greeting manager on the window's message.
    std::function<void(MessageWindowController &window)> showGreetingManager;
    // Previews the stored message merged with the list's addresses.
    std::function<void(const QString &messageName, const QString &caption, const QString &listName)> previewMessage;
    // Checks the spelling of the window's visible pane.
    std::function<void(MessageWindowController &window)> spellCheck;
};

MessageTools &messageTools();
