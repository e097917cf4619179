#include "editor/quilltextbox.h"

#include "platform/durablefile.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>

#include <optional>

QuillTextBox::QuillTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    updateSelectionLook();
}

QString QuillTextBox::SelText() const
{
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void QuillTextBox::setSelText(const QString &text)
{
    textCursor().insertText(text);
}

int QuillTextBox::SelStart() const
{
    return textCursor().selectionStart();
}

void QuillTextBox::setSelStart(int start)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(start, 0, int(toPlainText().size())));
    setTextCursor(cursor);
}

int QuillTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void QuillTextBox::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, 0, int(toPlainText().size())), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void QuillTextBox::setHideSelection(bool hide)
{
    m_hideSelection = hide;
    updateSelectionLook();
}

int QuillTextBox::Find(const QString &text, std::optional<int> start, std::optional<int> end,
                       std::optional<int> options)
{
    const QString all = toPlainText();
    const int from = std::clamp(start.value_or(SelStart()), 0, int(all.size()));
    const int to = std::clamp(end.value_or(int(all.size())), from, int(all.size()));
    const int flags = options.value_or(0);
    if (text.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = (flags & rtfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto isWordChar = [&all](int i) {
        return i >= 0 && i < all.size() && (all[i].isLetterOrNumber() || all[i] == QLatin1Char('_'));
    };
    for (int at = all.indexOf(text, from, cs); at >= 0 && at + text.size() <= to; at = all.indexOf(text, at + 1, cs)) {
        if ((flags & rtfWholeWord) && (isWordChar(at - 1) || isWordChar(at + int(text.size()))))
            continue;
        if (!(flags & rtfNoHighlight)) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(at);
            cursor.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        return at;
    }
    return -1;
}

void QuillTextBox::LoadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseError(VbErr::FileNotFound, QStringLiteral("File not found: ") + fileName, QStringLiteral("Quillpad"));
    setPlainText(normalizeCrLf(decodeExternalText(file.readAll())).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void QuillTextBox::SaveFile(const QString &fileName) const
{
    ::SaveFile file(fileName); // the file class, not this member
    file.open();
    file.write(toPlainText().toUtf8());
    if (const QString failure = file.commit(); !failure.isEmpty())
        raiseFileAccessError(failure, QStringLiteral("Quillpad"));
}

void QuillTextBox::keyPressEvent(QKeyEvent *event)
{
    const bool backTab =
        event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (backTab) {
        // Shift+Tab takes back a tab just typed; anywhere else it leaves
        // the text for the window's previous control.
        const int start = SelStart();
        if (start > 0 && toPlainText().at(start - 1) == QLatin1Char('\t'))
            textCursor().deletePreviousChar();
        else
            QWidget::focusNextPrevChild(false);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab) {
        setSelText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QuillTextBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    updateSelectionLook();
}

void QuillTextBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateSelectionLook();
}

// A box that hides its selection shows none while another control has the focus.
void QuillTextBox::updateSelectionLook()
{
    QPalette p = palette();
    const QPalette standard = QApplication::palette(this);
    const bool hide = m_hideSelection && !hasFocus();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               hide ? standard.color(QPalette::Inactive, QPalette::Base)
                    : standard.color(QPalette::Inactive, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               hide ? standard.color(QPalette::Inactive, QPalette::Text)
                    : standard.color(QPalette::Inactive, QPalette::HighlightedText));
    setPalette(p);
}
