/*
 * Drives the find-and-replace dialog on the editor control's visible pane, using only that pane's
 * selection members. load records where the caret stood, and FindNextMatch searches from there
 * until a match is found. After that, mbFindNext makes each search start at the end of the current
 * selection. setFindText and a failed search clear mbFindNext, so the next search goes back to the
 * recorded start. ReplaceSelection replaces a selected match and moves on to the next one, and
 * ReplaceAllMatches repeats that until a search misses.
 */
#include "messages/messagefindreplace.h"

#include "editor/ctlquillpad.h"
#include "editor/quilltextbox.h"
#include "platform/ui/prompt.h"

MessageFindReplace::MessageFindReplace(ctlQuillpad &editor)
    : m_editor(editor)
{}

bool MessageFindReplace::load()
{
    // Keeps each pane's selection visible while the dialog, not the editor, holds the focus.
    m_editor.setPlainText_HideSelection(false);
    m_editor.setSourceText_HideSelection(false);
    switch (m_editor.CurrentVisibleView()) {
    case v_Text:
        mlStartPos = m_editor.PlainText_SelStart();
        return true;
    case v_Source:
        mlStartPos = m_editor.SourceText_SelStart();
        return true;
    // The WYSIWYG pane falls out of the switch to the message and false, and no start position is
    // recorded.
    case v_HTML:
        break;
    }
    MsgBox(QStringLiteral("There was a problem initiating the find dialog."), vbInformation);
    return false;
}

void MessageFindReplace::setFindText(const QString &text)
{
    msFindText = text;
    mbFindNext = false;
}

MessageFindReplace::Pane MessageFindReplace::pane() const
{
    if (m_editor.CurrentVisibleView() == v_Text)
        return {m_editor.PlainText_SelStart(), m_editor.PlainText_SelLength(), m_editor.PlainText_Selection()};
    return {m_editor.SourceText_SelStart(), m_editor.SourceText_SelLength(), m_editor.SourceText_Selection()};
}

void MessageFindReplace::select(int start, int length)
{
    if (m_editor.CurrentVisibleView() == v_Text) {
        m_editor.setPlainText_SelStart(start);
        m_editor.setPlainText_SelLength(length);
    } else {
        m_editor.setSourceText_SelStart(start);
        m_editor.setSourceText_SelLength(length);
    }
}

void MessageFindReplace::replaceSelected()
{
    if (m_editor.CurrentVisibleView() == v_Text)
        m_editor.setPlainText_Selection(replaceText);
    else
        m_editor.setSourceText_Selection(replaceText);
}

int MessageFindReplace::options() const
{
    return (wholeWord ? rtfWholeWord : 0) + (matchCase ? rtfMatchCase : 0);
}

int MessageFindReplace::FindNextMatch(bool showMessage)
{
    const Pane current = pane();
    select(current.selStart, 0);
    // The collapse above does not touch current, which was read before it. First search: caret at
    // 10 with nothing selected gives start 10. Once a match at 20 of length 5 is selected, the
    // next search starts at 25.
    const int start = mbFindNext ? current.selStart + current.selLength : mlStartPos + current.selLength;
    // options() sums the two flags, so with both boxes ticked it is rtfWholeWord + rtfMatchCase.
    const int found =
        options() == 0 ? m_editor.Find(msFindText, start) : m_editor.Find(msFindText, start, -2, options());
    mbFindNext = true;
    if (found == -1) {
        if (showMessage)
            MsgBox(QStringLiteral("Requested Text was not found"));
        // A miss sends the next search back to the recorded start position.
        mbFindNext = false;
    }
    return found;
}

// The selection is the match a search left selected: the same text, as the
// options compare it.
bool MessageFindReplace::selectionIsMatch(const QString &selected) const
{
    return !selected.isEmpty() &&
           selected.compare(msFindText, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool MessageFindReplace::ReplaceSelection(bool showMessage)
{
    const Pane current = pane();
    // Replaces only a selection left by a successful search that still equals the search text;
    // anything else is searched for first.
    if (!(mbFindNext && selectionIsMatch(current.selection))) {
        if (mbFindNext)
            select(current.selStart, 0); // search again from the selection, never before it
        if (FindNextMatch(showMessage) == -1)
            return false;
    }
    replaceSelected();
    const Pane after = pane();
    // Puts the caret after the inserted text, so the following search cannot find the search text
    // again inside the replacement.
    select(after.selStart + after.selLength, 0);
    mbFindNext = true;
    // Selects the next match for the following round; a miss clears mbFindNext, and that clear is
    // what ends ReplaceAllMatches.
    FindNextMatch(false);
    return true;
}

int MessageFindReplace::ReplaceAllMatches()
{
    int count = 0;
    // Each round starts after the previous replacement and stops at the
    // end of the pane, so a replacement holding the search text ends too.
    while (ReplaceSelection(false)) {
        ++count;
        // The trailing search in ReplaceSelection already found nothing more, so the loop stops
        // without one more silent search.
        if (!mbFindNext)
            break;
    }
    if (count == 0)
        MsgBox(QStringLiteral("Plenvox was unable to find your search string."), vbInformation);
    else
        MsgBox(QStringLiteral("Plenvox made ") + QString::number(count) + QStringLiteral(" replacements."),
               vbInformation);
    return count;
}
