#pragma once

#include <QPointer>
#include <QString>

class MessageWindowController;

// The greeting manager's rules without widgets: how each sent copy of one
// message is addressed (To line) and greeted (greeting line), as the
// fourteen greeting columns of the message's row hold it. One manager serves
// every message window in turn: a window hands itself over and from then on
// the controls hold that message's stored settings. The manager never builds
// a real greeting; the engine does that from the same columns.
class GreetingManagerController
{
  public:
    enum class ToChoice { None, Personal, Group };
    enum class GreetingChoice { None, Personal, Group, Off };
    enum class Focus { None, GroupGreeting, GroupAddress };

    // The dialog's controls, named as the dialog names them.
    struct Controls
    {
        bool chkUseGreetingMgr = false;
        bool chkTitle = false;
        bool chkFName = false;
        bool chkLName = false;
        bool chkMissingFName = false;
        bool chkMissingLname = false;
        QString tbGenericName;
        QString tbPunctuation = QStringLiteral(",");
        QString tbSalutation;
        QString tbGroupToAddress;
        QString tbGroupGreeting;
        ToChoice to = ToChoice::None;
        GreetingChoice greeting = GreetingChoice::None;
        QString htmlGreeting; // the HTML view's document
        int ddGreetingSelector = 0; // 0 "Prefix", 1 "Salutation"
    };
    Controls c;

    // Writes a new message's greeting values into its row (nothing when
    // there is no such row).
    static void SetGreetingManagerDefaultValues(const QString &messageName);

    // Keeps the window and fills the controls from its message's row.
    void InitGreetingManagerEditorInfo(MessageWindowController &window);
    // The on/off state, then both displays of the window.
    void UpdateGreetingManagerState();
    void SetGreetingDisplay();
    void SetToAddressDisplay();

    QString BuildNameFieldsText() const;
    QString greetingDisplayText() const;
    QString toDisplayText() const;
    // Whether the chosen greeting produces a line.
    bool greetingOn() const;

    // Which text boxes the chosen options enable.
    bool groupGreetingEnabled() const { return c.greeting == GreetingChoice::Group; }
    bool groupAddressEnabled() const { return c.to == ToChoice::Group; }
    bool salutationEnabled() const { return c.greeting == GreetingChoice::Personal; }

    // True when a chosen group option lacks its text; tells the user so
    // with showMessage and names the box that should take the focus.
    bool ValidateGreetingSettings(bool showMessage);
    Focus focusTarget() const { return m_focus; }

    // OK: true when the settings pass and the dialog may close.
    bool cmdOKGreeting();
    // Every close: derives the on/off state, writes the row and shows it in
    // the window.
    void unload();

    QString messageName() const { return m_messageName; }
    // The template shown for a message that has none.
    static QString emptyTemplate() { return QStringLiteral("{Prefix} {Salutation}"); }

  private:
    void UpdateGreetingManagerFromDB();
    void SaveGreetingManagerToDB();
    void UpdateEditorGreetingField();

    QPointer<MessageWindowController> m_window;
    QString m_messageName;
    Focus m_focus = Focus::None;
};

// The one greeting manager of the program.
GreetingManagerController &greetingManager();

// Shows the greeting manager modally on the window's message ("frmMessageGreeting"
// through the prompt seam); every close saves.
void ShowGreetingManager(MessageWindowController &window);
