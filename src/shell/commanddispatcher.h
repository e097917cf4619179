#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class ToolSet;

// Runs the main window's tools: atbMain_ToolClick takes a click on any menu
// entry or toolbar button and runs the command that the tool's subsystem set
// for its ID. Around every command it applies what holds for all of them: a
// click during the list-bar toggle, or once the system has asked the
// program to end, is ignored, the mailing wizard refuses
// what does not fit while it is open, New and Open of lists and messages
// refuse at the document-window limit, a failure is told and the click goes
// on, and a document window captioned like the tool is brought to the front.
// The program is built with every tool's command set; running a tool
// without one is a programming error that ends the program.
class CommandDispatcher
{
  public:
    using Command = std::function<void()>;

    // What the commands need of the main window at the moment of a click.
    struct Frame
    {
        std::function<QWidget *()> activeChild;             // null when none
        std::function<QList<QWidget *>()> documentWindows;  // in load order
    };

    CommandDispatcher(ToolSet &tools, Frame frame);

    // The command of a tool ID (any letter case), set by the subsystem that
    // serves it; a later call replaces an earlier one.
    void setCommand(const QString &id, Command command);
    // Whether a command is set for the tool ID.
    bool serves(const QString &id) const;

    // Connects every tool of the set to atbMain_ToolClick.
    void connectTools();
    void atbMain_ToolClick(QAction *tool);
    // Clicks the tool with this ID, as a user would.
    void click(const QString &id);
    // Runs the command of a tool ID for another control (the list bar):
    // a failure is told naming that control's procedure.
    void run(const QString &id, const QString &procedure);
    // At the document-window limit a New or Open tool says so and refuses.
    static bool refusedAtLimit(const QString &id);

    // Set while the list-bar toggle runs: clicks are ignored.
    bool listBarBusy = false;

  private:
    bool refusedForWizard(const QAction *tool) const;
    void bringCaptionedWindowsToFront(const QString &id) const;

    ToolSet &m_tools;
    Frame m_frame;
    QHash<QString, Command> m_commands;
};
