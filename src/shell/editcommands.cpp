/*
 * Routes the Edit menu's Cut, Copy, Paste and Select All, and also Find and Delete Record, to the
 * active document window's focused control. runEditCommand finds the control through
 * activeControlOf, then sends the command one of three ways. Inside the message editor it goes by
 * the view the editor shows. Otherwise Paste is first offered to the window's own paste(), and
 * anything left goes to a Selection built for line edits, text edits and item views. A control or
 * window with no way to take a command raises the ObjectDoesntSupport error.
 */
#include "shell/editcommands.h"

#include "shell/documentwindow.h"

#include "editor/ctlquillpad.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace {

// Passed to Call_KeyDown as the Delete key code, which the list window handles as deleting its
// selected rows.
constexpr int kDeleteKey = 46;

bool isKind(const QWidget *window, const char *formName)
{
    // Window kinds are told apart by object name alone; a null window matches no kind.
    return window && window->objectName() == QLatin1String(formName);
}

[[noreturn]] void notSupported(const QWidget *control)
{
    // A null control raises with an empty source name.
    raiseError(VbErr::ObjectDoesntSupport, QStringLiteral("Object doesn't support this property or method"),
               control ? control->objectName() : QString());
}

DocumentWindow &documentOf(QWidget *window)
{
    // Members such as showFindReplace are reached through DocumentWindow, so any other kind of
    // window raises instead.
    auto *document = qobject_cast<DocumentWindow *>(window);
    if (!document)
        notSupported(window);
    return *document;
}

// The selection of an ordinary control, read and replaced alike for text
// boxes and grids (a grid's selection is its current cell).
struct Selection
{
    std::function<QString()> text;
    std::function<void(const QString &)> replace;
    std::function<void()> selectAll;
};

template <typename TextBox> Selection textBoxSelection(TextBox *box)
{
    // QTextCursor::selectedText marks line breaks with the paragraph separator; they become '\n'
    // so the clipboard gets ordinary newlines.
    return {[box] { return box->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')); },
            [box](const QString &text) { box->textCursor().insertText(text); }, [box] { box->selectAll(); }};
}

std::optional<Selection> selectionOf(QWidget *control)
{
    // Tried in this order; a control of none of these kinds yields no selection.
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return Selection{[line] { return line->selectedText(); }, [line](const QString &text) { line->insert(text); },
                         [line] { line->selectAll(); }};
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return textBoxSelection(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        return textBoxSelection(plain);
    // For item views the selection is the current cell's text. Replacing writes through the model
    // only for a valid, editable cell, so a Cut in a read-only cell copies without clearing.
    if (auto *view = qobject_cast<QAbstractItemView *>(control))
        return Selection{[view] { return view->currentIndex().data().toString(); },
                         [view](const QString &text) {
                             const QModelIndex cell = view->currentIndex();
                             if (cell.isValid() && (cell.flags() & Qt::ItemIsEditable))
                                 view->model()->setData(cell, text);
                         },
                         [view] { view->selectAll(); }};
    return std::nullopt;
}

Selection requireSelection(QWidget *control)
{
    std::optional<Selection> selection = selectionOf(control);
    // Cut, Copy and Paste need a selection, so an unknown control raises here rather than being
    // skipped.
    if (!selection)
        notSupported(control);
    return *selection;
}

ctlQuillpad *quillpadOf(QWidget *window)
{
    // Searches all descendants by object name; null when the window holds no editor.
    return window->findChild<ctlQuillpad *>(QStringLiteral("Quillpad"));
}

bool liesIn(const QWidget *control, const QWidget *container)
{
    // A control counts as lying in itself; null on either side gives false.
    return control && container && (control == container || container->isAncestorOf(control));
}

void emptyClipboard()
{
    QApplication::clipboard()->clear();
}

void toClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

QString clipboardText()
{
    return QApplication::clipboard()->text();
}

void controlCommand(EditCommand command, QWidget *control)
{
    // Select All is the only command that quietly skips controls it cannot handle.
    if (command == EditCommand::SelectAll) {
        // A text box selects its whole text; other controls have nothing to select.
        if (std::optional<Selection> selection = selectionOf(control))
            selection->selectAll();
        return;
    }
    const Selection selection = requireSelection(control);
    if (command == EditCommand::Paste) {
        selection.replace(clipboardText());
        return;
    }
    // Copy and Cut both clear the clipboard and put the selected text on it; Cut then empties the
    // selection by replacing it with nothing.
    emptyClipboard();
    toClipboard(selection.text());
    if (command == EditCommand::Cut)
        selection.replace(QString());
}

// The plain-text and source views work alike through their own members.
struct EditorView
{
    std::function<QString()> selection;
    std::function<void(const QString &)> setSelection;
    std::function<void()> selectAll;
};

EditorView textView(ctlQuillpad *editor)
{
    // Select All in these views sets the selection start to 0 and its length to the whole text's
    // length.
    return {[editor] { return editor->PlainText_Selection(); },
            [editor](const QString &text) { editor->setPlainText_Selection(text); },
            [editor] {
                editor->setPlainText_SelStart(0);
                editor->setPlainText_SelLength(int(editor->PlainText_Text().size()));
            }};
}

EditorView sourceView(ctlQuillpad *editor)
{
    return {[editor] { return editor->SourceText_Selection(); },
            [editor](const QString &text) { editor->setSourceText_Selection(text); },
            [editor] {
                editor->setSourceText_SelStart(0);
                editor->setSourceText_SelLength(int(editor->SourceText_Text().size()));
            }};
}

void htmlCommand(EditCommand command, ctlQuillpad *editor)
{
    // The HTML view does every command through the editor's own members.
    switch (command) {
    case EditCommand::Cut:
        editor->HTML_Cut();
        break;
    case EditCommand::Copy:
        editor->HTML_Copy();
        break;
    case EditCommand::Paste:
        editor->HTML_Paste();
        break;
    case EditCommand::SelectAll:
        editor->HTML_SelectAll();
        break;
    }
}

void textViewCommand(EditCommand command, const EditorView &view)
{
    switch (command) {
    case EditCommand::Cut:
        // The text reaches the clipboard before the selection is cleared.
        toClipboard(view.selection());
        view.setSelection(QString());
        break;
    case EditCommand::Copy:
        toClipboard(view.selection());
        break;
    case EditCommand::Paste:
        view.setSelection(clipboardText());
        break;
    case EditCommand::SelectAll:
        view.selectAll();
        break;
    }
}

void editorCommand(EditCommand command, ctlQuillpad *editor)
{
    // For Cut and Copy the clipboard is emptied before dispatching, whichever view is shown.
    if (command == EditCommand::Cut || command == EditCommand::Copy)
        emptyClipboard();
    // A view value outside these three does nothing.
    switch (editor->CurrentVisibleView()) {
    case v_Text:
        textViewCommand(command, textView(editor));
        break;
    case v_HTML:
        htmlCommand(command, editor);
        break;
    case v_Source:
        textViewCommand(command, sourceView(editor));
        break;
    }
}

} // namespace

QWidget *activeControlOf(QWidget *window)
{
    // The application's focus widget wins when it lies in the window; otherwise the window's last
    // focused child is used, which may be null.
    QWidget *focused = QApplication::focusWidget();
    return liesIn(focused, window) ? focused : window->focusWidget();
}

void runEditCommand(EditCommand command, QWidget *activeChild)
{
    // With no window or with the console active, every edit command is ignored.
    if (!activeChild || isKind(activeChild, FormNames::Console))
        return;
    // Select All applies only to message windows; in any other window it does nothing.
    if (command == EditCommand::SelectAll && !isKind(activeChild, FormNames::Message))
        return;
    QWidget *control = activeControlOf(activeChild);
    ctlQuillpad *editor = quillpadOf(activeChild);
    auto *document = qobject_cast<DocumentWindow *>(activeChild);
    // Inside the message editor the editor takes every command. Elsewhere Paste goes to the
    // control only when the window is not a DocumentWindow or its paste() returns false. The other
    // commands go straight to the control.
    if (editor && liesIn(control, editor))
        editorCommand(command, editor);
    else if (command != EditCommand::Paste || !document || !document->paste(control, clipboardText()))
        controlCommand(command, control);
}

void runFind(QWidget *activeChild)
{
    if (!activeChild || isKind(activeChild, FormNames::Console))
        return;
    if (isKind(activeChild, FormNames::List)) {
        documentOf(activeChild).showFindReplace();
    } else if (isKind(activeChild, FormNames::Message)) {
        ctlQuillpad *editor = quillpadOf(activeChild);
        // Without an editor the view counts as text, so the window's dialog is shown.
        const int view = editor ? int(editor->CurrentVisibleView()) : int(v_Text);
        // Any other view shows nothing and returns early, leaving focus where it was.
        if (view == v_HTML)
            editor->HTML_Find();
        else if (view == v_Text || view == v_Source)
            documentOf(activeChild).showFindReplace();
        else
            return;
    } else {
        return;
    }
    // Focus goes back to the window after the dialog or the editor's find.
    activeChild->setFocus();
}

void runDeleteRecord(QWidget *activeChild, bool rowDeletionInProgress)
{
    if (!activeChild)
        return;
    // While the list is already deleting rows, nothing more is deleted, but focus still returns to
    // the window.
    if (isKind(activeChild, FormNames::List) && !rowDeletionInProgress) {
        DocumentWindow &list = documentOf(activeChild);
        // With no row selected, a message is shown instead of sending the key.
        if (list.selectedRowCount() > 0)
            list.Call_KeyDown(kDeleteKey, 0);
        else
            MsgBox(QStringLiteral("Please select a row or rows for deletion."), vbInformation,
                   QStringLiteral("Delete Row"));
    } else if (isKind(activeChild, FormNames::Message)) {
        auto *subject = qobject_cast<QLineEdit *>(activeControlOf(activeChild));
        // Only the subject box takes Delete Record in a message window; any other focused control
        // is left alone.
        if (subject && subject->objectName() == QLatin1String("txSubject"))
            subject->del(); // the selection, or the character after the caret
    }
    activeChild->setFocus();
}
