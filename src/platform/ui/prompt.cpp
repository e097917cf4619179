/*
 * Every prompt goes through ask(): message boxes, input boxes, beeps, help, the file, colour and
 * font dialogs, and the program's own modal windows. ask() builds nothing itself; it hands a
 * PromptRequest to the current responder. That is one set with setPromptResponder, or else the
 * real dialogs, or standard error when PLENVOX_PROMPTS is "stderr". When termination has been
 * requested, either before the prompt or while it was open, ask replaces the answer with
 * endingAnswer and names it in the end-answer log. The VB-style wrappers (MsgBox, InputBox,
 * OpenFileDialog and the rest) build requests and unpack the answers, and qtFileFilter turns VB
 * filter strings into Qt's form.
 */
#include "platform/ui/prompt.h"

#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace {

// Used whenever a request has no title of its own.
QString g_programTitle = QStringLiteral("Plenvox");
// Null means promptResponder falls back to defaultResponder.
PromptResponder *g_responder = nullptr;
// While this is empty, prompts answered by the program's end are not logged.
std::function<void(const QString &)> g_endAnswerLog;

// The button codes of the style's button group, in the order they are shown. Any group not listed
// gives OK alone. The first code is the fallback for both the default and the escape button.
QList<int> buttonsOf(int style)
{
    switch (style & 0xF) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

// Any code that is not listed becomes Ok, matching buttonName's "OK".
QMessageBox::StandardButton standardButton(int vbButton)
{
    switch (vbButton) {
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString titleOf(const PromptRequest &request)
{
    return request.title.isEmpty() ? g_programTitle : request.title;
}

// Flushed at once, so the line appears even when the program ends right after it.
void writeToStandardError(const PromptRequest &request)
{
    const QByteArray line = describePrompt(request).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString buttonName(int button)
{
    switch (button) {
    case vbCancel:
        return QStringLiteral("Cancel");
    case vbAbort:
        return QStringLiteral("Abort");
    case vbRetry:
        return QStringLiteral("Retry");
    case vbIgnore:
        return QStringLiteral("Ignore");
    case vbYes:
        return QStringLiteral("Yes");
    case vbNo:
        return QStringLiteral("No");
    default:
        return QStringLiteral("OK");
    }
}

enum class EndMet {
    Asked, // asked once the program was ending: never shown
    Open,  // on the screen when the system asked: the end closed it
};

// Names a prompt that the end of the program answered, and its answer: the
// user finds in the log what was not asked of them. A window of our own that
// the end closed did what its close box does.
PromptAnswer answerAndNameForTheEnd(const PromptRequest &request, EndMet met)
{
    // The answer is worked out before the log check, so beeps and help still get endingAnswer's
    // empty answer without being logged.
    const PromptAnswer a = endingAnswer(request);
    if (!g_endAnswerLog || request.kind == PromptKind::Beep || request.kind == PromptKind::Help)
        return a;
    // For example, an open window of our own reads "Closed as its close box closes it, answering
    // Cancel". A Yes/No message asked during the end reads "Answered No, which changes nothing".
    const QString answered = met == EndMet::Open && request.kind == PromptKind::Window
                                 ? QStringLiteral("Closed as its close box closes it, answering %1")
                                 : QStringLiteral("Answered %1, which changes nothing");
    g_endAnswerLog(QStringLiteral("%1 %2: %3")
                       .arg(terminationReason(), answered.arg(buttonName(a.button)), describePrompt(request)));
    return a;
}

} // namespace

void nameWindowClosedForTheEnd(const QString &windowName, const QString &title)
{
    // The request exists only to be logged; its answer is thrown away.
    answerAndNameForTheEnd({.kind = PromptKind::Window, .title = title, .text = windowName}, EndMet::Open);
}

void nameUndoneForTheEnd(const QString &undone)
{
    if (g_endAnswerLog)
        g_endAnswerLog(terminationReason() + QLatin1Char(' ') + undone);
}

namespace {

// A message box that the system's request to end closes answers with its
// escape button, the answer that changes nothing, whatever its default:
// nobody pressed a button. Otherwise its close box answers as Escape does.
class PromptBox final : public QMessageBox
{
  public:
    using QMessageBox::QMessageBox;

  protected:
    // During termination the escape button is clicked, so exec() returns with it as clickedButton.
    // The close event is not passed on. With no escape button, nothing is clicked.
    void closeEvent(QCloseEvent *event) override
    {
        if (terminationRequested()) {
            if (QAbstractButton *escape = escapeButton())
                escape->click();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// Shows the system's real dialogs.
class DialogResponder final : public PromptResponder
{
  public:
    PromptAnswer answer(const PromptRequest &r) override
    {
        PromptAnswer a;
        switch (r.kind) {
        case PromptKind::Message:
            a.button = message(r);
            break;
        case PromptKind::Input: {
            // A window that stands in as the input box replaces QInputDialog, and its answer is
            // used whole.
            if (r.showWindow) { // an input box window of our own
                a = r.showWindow();
                break;
            }
            bool ok = false;
            a.text = QInputDialog::getText(r.parent, titleOf(r), r.text, QLineEdit::Normal, r.defaultText, &ok);
            a.button = ok ? vbOK : vbCancel;
            break;
        }
        case PromptKind::Beep:
            QApplication::beep();
            break;
        case PromptKind::Help:
            openHelp(r);
            break;
        case PromptKind::OpenFile:
            a.text = QFileDialog::getOpenFileName(r.parent, r.title, startPath(r), qtFileFilter(r.filter));
            // An empty name counts as Cancel, so an accepted answer always carries a path.
            a.button = a.text.isEmpty() ? vbCancel : vbOK;
            break;
        case PromptKind::SaveFile: {
            // When confirmOverwrite is false, Qt's own overwrite question is turned off.
            const auto options = r.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
            a.text =
                QFileDialog::getSaveFileName(r.parent, r.title, startPath(r), qtFileFilter(r.filter), nullptr, options);
            a.button = a.text.isEmpty() ? vbCancel : vbOK;
            break;
        }
        case PromptKind::Colour:
            a.colour = QColorDialog::getColor(r.colour, r.parent, r.title);
            a.button = a.colour.isValid() ? vbOK : vbCancel;
            break;
        case PromptKind::Font: {
            bool ok = false;
            a.font = QFontDialog::getFont(&ok, r.font, r.parent, r.title);
            a.button = ok ? vbOK : vbCancel;
            break;
        }
        case PromptKind::Window:
            // A Window request without showWindow gives back a default PromptAnswer.
            if (r.showWindow)
                a = r.showWindow();
            break;
        }
        return a;
    }

  private:
    // A file dialog starts at its start file; a bare file name lies in the start folder.
    static QString startPath(const PromptRequest &r)
    {
        // For example, directory "/data" with defaultText "list.txt" gives "/data/list.txt". An
        // absolute defaultText is used as it is, and an empty one gives the directory alone.
        if (r.defaultText.isEmpty())
            return r.directory;
        if (QFileInfo(r.defaultText).isAbsolute() || r.directory.isEmpty())
            return r.defaultText;
        return r.directory + QLatin1Char('/') + r.defaultText;
    }

    // Windows help files cannot be had: a page of ours stands in where one exists.
    static void openHelp(const PromptRequest &r)
    {
        const QString page = appFile(QStringLiteral("help/") + r.text + QStringLiteral(".html"));
        // A topic containing a slash could name a page outside the help folder, so such a topic
        // gets the box instead.
        const bool safeTopic = !r.text.isEmpty() && !r.text.contains(QLatin1Char('/'));
        if (safeTopic && QFileInfo::exists(page)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(page));
            return;
        }
        // Asked as a box of its own, so the program's end names it when it
        // closes it.
        ask({.text = QStringLiteral("Help is not available on this system."),
             .style = vbInformation,
             .parent = r.parent});
    }

    static int message(const PromptRequest &r)
    {
        // Built with no buttons; they are added in buttonsOf order, and the default and escape
        // buttons come from the style.
        PromptBox box(iconOf(r.style), titleOf(r), r.text, QMessageBox::NoButton, r.parent);
        // Prompts quote names and text from lists and files: one that looks
        // like a tag is still shown as written.
        box.setTextFormat(Qt::PlainText);
        const QList<int> buttons = buttonsOf(r.style);
        for (int b : buttons)
            box.addButton(standardButton(b));
        box.setDefaultButton(standardButton(r.defaultButton()));
        box.setEscapeButton(standardButton(r.escapeButton()));
        box.exec();
        // Translated back to a VB code through the same list, so only codes the box offered can
        // come back.
        return pressedButton(box, buttons);
    }

    static int pressedButton(const QMessageBox &box, const QList<int> &buttons)
    {
        // Matched by standard button. When no offered button matches, the fallback below decides.
        const auto pressed = box.standardButton(box.clickedButton());
        for (int b : buttons)
            if (standardButton(b) == pressed)
                return b;
        // Closed through the window frame: VB answers Cancel where there is one.
        return buttons.contains(vbCancel) ? vbCancel : buttons.first();
    }
};

// Answers every prompt with its default and writes it to standard error.
class StderrResponder final : public PromptResponder
{
  public:
    PromptAnswer answer(const PromptRequest &r) override
    {
        writeToStandardError(r);
        return unattendedAnswer(r);
    }
};

PromptResponder &unattendedResponder()
{
    // Function-local statics, so one responder of each kind lives for the whole program.
    static StderrResponder toStderr;
    return toStderr;
}

PromptResponder &defaultResponder()
{
    static DialogResponder dialogs;
    // The environment is read at every call, with case ignored, so "STDERR" works too.
    if (qEnvironmentVariable("PLENVOX_PROMPTS").compare(QLatin1String("stderr"), Qt::CaseInsensitive) == 0)
        return unattendedResponder();
    return dialogs;
}

QString kindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message:
        // A plain message carries no tag; every other kind is marked in the line.
        return {};
    case PromptKind::Input:
        return QStringLiteral("[input] ");
    case PromptKind::Beep:
        return QStringLiteral("[beep] ");
    case PromptKind::Help:
        return QStringLiteral("[help] ");
    case PromptKind::OpenFile:
        return QStringLiteral("[open file] ");
    case PromptKind::SaveFile:
        return QStringLiteral("[save file] ");
    case PromptKind::Colour:
        return QStringLiteral("[colour] ");
    case PromptKind::Font:
        return QStringLiteral("[font] ");
    case PromptKind::Window:
        return QStringLiteral("[window] ");
    }
    return {};
}

QString fileAnswer(const PromptAnswer &a)
{
    // The text counts only when the answer is accepted, so a cancelled dialog returns an empty
    // name.
    return a.accepted() ? a.text : QString();
}

} // namespace

int PromptRequest::defaultButton() const
{
    const QList<int> buttons = buttonsOf(style);
    // DefaultButton3 is tested before DefaultButton2. When the chosen index is past the end,
    // QList::value falls back to the first button: vbYesNo with vbDefaultButton3 gives vbYes.
    const int index = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    return buttons.value(index, buttons.first());
}

int PromptRequest::escapeButton() const
{
    const QList<int> buttons = buttonsOf(style);
    // The first of Cancel, No and Abort that the box offers. For example, vbAbortRetryIgnore gives
    // vbAbort, and OK alone gives vbOK.
    for (const int changesNothing : {vbCancel, vbNo, vbAbort})
        if (buttons.contains(changesNothing))
            return changesNothing;
    return buttons.first();
}

void setPromptResponder(PromptResponder *responder)
{
    // Passing nullptr restores the default responder.
    g_responder = responder;
}

PromptResponder *promptResponder()
{
    return g_responder ? g_responder : &defaultResponder();
}

void setProgramTitle(const QString &title)
{
    g_programTitle = title;
}

QString programTitle()
{
    return g_programTitle;
}

// A message takes its default button, an input takes its default text, and every dialog or window
// is cancelled.
PromptAnswer unattendedAnswer(const PromptRequest &request)
{
    PromptAnswer a;
    switch (request.kind) {
    case PromptKind::Message:
        a.button = request.defaultButton();
        break;
    case PromptKind::Input:
        a.text = request.defaultText;
        // The button stays at PromptAnswer's own initial value.
        break;
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
    case PromptKind::Colour:
    case PromptKind::Font:
    case PromptKind::Window:
        a.button = vbCancel;
        break;
    case PromptKind::Beep:
    case PromptKind::Help:
        break;
    }
    return a;
}

// Unlike unattendedAnswer, a message is answered with its escape button rather than its default,
// because nobody chose it.
PromptAnswer endingAnswer(const PromptRequest &request)
{
    PromptAnswer a;
    switch (request.kind) {
    case PromptKind::Message:
        a.button = request.escapeButton();
        break;
    case PromptKind::Beep:
    case PromptKind::Help:
        break;
    default:
        a.button = vbCancel;
        break;
    }
    return a;
}

void setEndAnswerLog(std::function<void(const QString &said)> log)
{
    g_endAnswerLog = std::move(log);
}

PromptAnswer ask(const PromptRequest &request)
{
    // The program is ending for the system: nobody is there to answer.
    if (terminationRequested()) {
        // Written to standard error as well, so the question is on record even though nothing was
        // shown.
        writeToStandardError(request);
        return answerAndNameForTheEnd(request, EndMet::Asked);
    }
    const PromptAnswer given = promptResponder()->answer(request);
    // Open when the system asked: the end closed it, whatever it gave.
    if (terminationRequested())
        return answerAndNameForTheEnd(request, EndMet::Open);
    return given;
}

QString describePrompt(const PromptRequest &request)
{
    QString text = kindName(request.kind) + request.text;
    // "\r\n" is replaced first, so it becomes one literal \n instead of two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return QStringLiteral("PROMPT %1: %2").arg(titleOf(request), text);
}

namespace {

// Patterns as Qt's dialog reads them: apart by blanks, and "*.*", every file
// to a Windows dialog, as "*": to Qt's it is every name with a dot in it,
// which hides the files without an extension.
QString qtPatterns(const QString &patterns)
{
    // Split on whitespace and semicolons, then joined with blanks: "*.txt;*.*" becomes "*.txt *".
    QStringList list = patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
    for (QString &pattern : list) {
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return list.join(QLatin1Char(' '));
}

// One entry of a filter in Qt's form ("Name (patterns)" or the patterns alone).
QString qtFilterEntry(const QString &entry)
{
    // The last parentheses are taken as the patterns, so an earlier pair inside the name stays in
    // the name. With no "(", or a ")" before it, the whole entry is treated as patterns.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return qtPatterns(entry);
    return entry.left(open + 1) + qtPatterns(entry.mid(open + 1, close - open - 1)) + entry.mid(close);
}

} // namespace

QString qtFileFilter(const QString &filter)
{
    QStringList entries;
    // Without '|', the filter is taken as Qt's own ";;" form, and only each entry's patterns are
    // normalised.
    if (!filter.contains(QLatin1Char('|'))) {
        for (const QString &entry : filter.split(QLatin1String(";;")))
            entries.append(qtFilterEntry(entry));
        return entries.join(QLatin1String(";;"));
    }
    const QStringList parts = filter.split(QLatin1Char('|'));
    // VB pairs of name and patterns. "Text (*.txt)|*.txt|All|*.*" gives "Text (*.txt);;All (*)";
    // the name is cut at " (" and rebuilt from the patterns. A trailing odd part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i].section(QLatin1String(" ("), 0, 0).trimmed(),
                                                     qtPatterns(parts[i + 1])));
    return entries.join(QLatin1String(";;"));
}

int MsgBox(const QString &prompt, int style, const QString &title, QWidget *parent)
{
    // An empty title falls back to the program title in titleOf.
    return ask({.kind = PromptKind::Message, .title = title, .text = prompt, .style = style, .parent = parent}).button;
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                QWidget *parent)
{
    const PromptAnswer a =
        ask({.kind = PromptKind::Input, .title = title, .text = prompt, .defaultText = defaultText, .parent = parent});
    // A refused answer gives nullopt, so a caller can tell Cancel apart from an empty entry.
    if (!a.accepted())
        return std::nullopt;
    return a.text;
}

void Beep()
{
    ask({.kind = PromptKind::Beep});
}

void ShowHelp(const QString &topic, QWidget *parent)
{
    ask({.kind = PromptKind::Help, .text = topic, .parent = parent});
}

void reportFailure(const QString &procedure, const VbError &error)
{
    // The box reads "In <procedure>, Error <number> <description>", with the default style and
    // title.
    MsgBox(QStringLiteral("In %1, Error %2 %3").arg(procedure).arg(error.number()).arg(error.description()));
}

void reportCommandFailure(const std::function<void()> &step, const QString &procedure)
{
    // Only VbError is caught and reported; any other exception passes on to the caller.
    try {
        step();
    } catch (const VbError &error) {
        reportFailure(procedure, error);
    }
}

void ignoreCommandFailure(const std::function<void()> &step)
{
    // A VbError thrown by the step is dropped without a word.
    try {
        step();
    } catch (const VbError &) {
    }
}

QString OpenFileDialog(const QString &title, const QString &filter, const QString &directory, QWidget *parent)
{
    return fileAnswer(ask(
        {.kind = PromptKind::OpenFile, .title = title, .filter = filter, .directory = directory, .parent = parent}));
}

std::optional<QColor> ColourDialog(const QColor &initial, QWidget *parent)
{
    const PromptAnswer a = ask({.kind = PromptKind::Colour, .colour = initial, .parent = parent});
    if (!a.accepted())
        return std::nullopt;
    return a.colour;
}

std::optional<QFont> FontDialog(const QFont &initial, QWidget *parent)
{
    const PromptAnswer a = ask({.kind = PromptKind::Font, .font = initial, .parent = parent});
    if (!a.accepted())
        return std::nullopt;
    return a.font;
}

PromptAnswer ShowModalWindow(const QString &windowName, const QString &title, const std::function<PromptAnswer()> &show)
{
    // The window's name travels as the request's text, so describePrompt and the end log name it.
    return ask({.kind = PromptKind::Window, .title = title, .text = windowName, .showWindow = show});
}
