#pragma once

#include "platform/msgboxstyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;
class VbError;

// The prompt seam: every message box, input box, beep, help request and
// common dialog of the system is asked through here, in the vocabulary of
// VB's MsgBox. The program shows real dialogs; a test installs a scripted
// responder; PLENVOX_PROMPTS=stderr answers every prompt with its default
// and writes it to standard error, so programs can run unattended. Once the
// system has asked the program to end, nobody answers for the user: every
// question, the box open then and every one asked later, gets the answer
// that changes nothing (see endingAnswer()).

enum class PromptKind {
    Message, // MsgBox
    Input,   // input box: text, or Cancel
    Beep,
    Help,     // help topic requested
    OpenFile, // common dialogs
    SaveFile,
    Colour,
    Font,
    Window, // a modal window of our own (input box window, summary box, ...)
};

struct PromptRequest
{
    PromptKind kind = PromptKind::Message;
    QString title;
    QString text;                 // message, input prompt, help topic or window name
    int style = vbOKOnly;         // Message: MsgBoxStyle sum
    QString defaultText;          // Input: start text; file dialogs: start file name
    QString filter;               // file dialogs: "Text (*.txt)|*.txt" or Qt's form
    QString directory;            // file and folder dialogs: start folder
    bool confirmOverwrite = true; // SaveFile: ask before an existing file is replaced
    QColor colour;                // Colour: start colour
    QFont font;                   // Font: start font
    QWidget *parent = nullptr;
    // Window, or Input with an input box window of our own: shows the window
    // modally and gives its answer (program only).
    std::function<struct PromptAnswer()> showWindow;

    // The button a Message answers with when it runs unattended.
    int defaultButton() const;
    // The button of a Message that changes nothing: Cancel, else No, else
    // Abort; an OK-only box's OK. The Escape key and the close box press it.
    int escapeButton() const;
};

struct PromptAnswer
{
    int button = vbOK; // vbOK or vbCancel for dialogs; the pressed button for messages
    QString text;      // Input, Window: the text; OpenFile/SaveFile/Folder: the path
    QStringList files; // OpenFile with several files
    QColor colour;
    QFont font;
    int value = 0; // Window: any further number the window answers

    bool accepted() const { return button != vbCancel; }
};

// Answers prompts. The program's responder shows real dialogs.
class PromptResponder
{
  public:
    virtual ~PromptResponder() = default;
    virtual PromptAnswer answer(const PromptRequest &request) = 0;
};

// The responder in charge; nullptr restores the default (real dialogs, or
// standard error under PLENVOX_PROMPTS=stderr). The caller keeps ownership.
void setPromptResponder(PromptResponder *responder);
PromptResponder *promptResponder();

// The program's title, shown by a message box whose title is not given.
void setProgramTitle(const QString &title);
QString programTitle();

// Asks the responder in charge. Once the system has asked the program to
// end, nobody is there to answer: every prompt is written to standard error,
// named with its answer where setEndAnswerLog() says, and answered as
// endingAnswer() says, whoever is in charge. A prompt on the screen when the
// system asked (a box, a dialog, a window of our own, which the program's
// end closes) is answered and named so too, whatever it gave.
PromptAnswer ask(const PromptRequest &request);
// The answer of a prompt when the program runs unattended
// (PLENVOX_PROMPTS=stderr): a message box's default button, an input box's
// default text, Cancel for the dialogs.
PromptAnswer unattendedAnswer(const PromptRequest &request);
// The answer of a prompt once the system has asked the program to end: a
// message box's escape button, Cancel for an input box, a dialog or a window
// of our own. No deletion, overwrite, send or import goes on from it.
PromptAnswer endingAnswer(const PromptRequest &request);
// Where each prompt answered for the end is named, with its answer, besides
// standard error (the program's error log): log is given one line of text,
// "<reason> Answered No, which changes nothing: PROMPT <title>: <text>", or
// for a window of our own that the end closed "<reason> Closed as its close
// box closes it, answering Cancel: PROMPT <title>: [window] <name>".
void setEndAnswerLog(std::function<void(const QString &said)> log);
// A window of our own that is no prompt (a wizard beside the main window,
// the backup window, the unattended sender's send window) and that the end
// of the program closed: named there as a window of our own shown through
// ShowModalWindow is. Call it once, as its close goes through.
void nameWindowClosedForTheEnd(const QString &windowName, const QString &title);
// Names there, after the end's reason, what the end left undone that the
// user asked for (a backup not made).
void nameUndoneForTheEnd(const QString &undone);

// VB's MsgBox: returns the button pressed.
int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {}, QWidget *parent = nullptr);

// Tells a failure: "In <procedure>, Error <number> <description>".
void reportFailure(const QString &procedure, const VbError &error);
// Runs a step and tells its failure (reportFailure); the caller goes on.
void reportCommandFailure(const std::function<void()> &step, const QString &procedure);
// A window's handler of a button, a picker or a list, trapped as a menu
// command is: connected to a signal, it runs the handler (with the signal's
// arguments, or none when it takes none) through reportCommandFailure, so a
// failure of the stores it calls is told and the program goes on.
template <typename Handler> auto trapped(const QString &procedure, Handler handler)
{
    return [procedure, handler](const auto &...args) -> void {
        reportCommandFailure(
            [&] {
                if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            },
            procedure);
    };
}
// Runs a step whose failure passes quietly.
void ignoreCommandFailure(const std::function<void()> &step);

// A plain input box: the text typed, or nothing on Cancel.
std::optional<QString> InputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                                QWidget *parent = nullptr);

void Beep();

// Opens help for a topic: a page under help/ in the program folder when one
// exists for it, else a message that help is not available.
void ShowHelp(const QString &topic, QWidget *parent = nullptr);

// Common dialogs: an empty text (or nothing) on Cancel.
QString OpenFileDialog(const QString &title, const QString &filter, const QString &directory = {},
                       QWidget *parent = nullptr);
std::optional<QColor> ColourDialog(const QColor &initial, QWidget *parent = nullptr);
std::optional<QFont> FontDialog(const QFont &initial, QWidget *parent = nullptr);

// Shows a modal window of our own through the seam: the program runs show(),
// a test answers for it by name.
PromptAnswer ShowModalWindow(const QString &windowName, const QString &title,
                             const std::function<PromptAnswer()> &show);

// One line of a prompt for logs and standard error: "PROMPT <title>: <text>"
// with line breaks shown as \n.
QString describePrompt(const PromptRequest &request);

// Turns a VB common-dialog filter ("Text Files (*.txt)|*.txt|All (*.*)|*.*")
// into Qt's form. In either form "*.*" becomes "*", so All Files shows every
// file, those without an extension too.
QString qtFileFilter(const QString &filter);
