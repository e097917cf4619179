#pragma once

#include <QString>

class ctlQuillpad;

// The rules of the message find-and-replace dialog, callable without a
// click. It searches the visible text pane (plain text or source) of the
// editor control through the control's own members, from where the caret
// stood when the dialog opened to the end of the pane.
class MessageFindReplace
{
  public:
    explicit MessageFindReplace(ctlQuillpad &editor);

    // The dialog's loading: false (after telling the user) while the
    // WYSIWYG pane is shown, which the dialog does not search.
    bool load();

    // The two boxes and the two options.
    void setFindText(const QString &text);
    QString findText() const { return msFindText; }
    QString replaceText;
    bool wholeWord = false;
    bool matchCase = false;

    // "Find" until a search found a match, then "Find Next".
    QString findCaption() const { return mbFindNext ? QStringLiteral("Find Next") : QStringLiteral("Find"); }

    // Selects the next match; its position, -1 when there is none (told
    // when showMessage).
    int FindNextMatch(bool showMessage);
    // Puts the replacement in place of the selected match (or of the next
    // one) and selects the match after it. Whether a replacement was made.
    bool ReplaceSelection(bool showMessage);
    // Replaces every match from the selected one on, each search going on
    // after the previous replacement, and tells the count.
    int ReplaceAllMatches();

  private:
    struct Pane
    {
        int selStart;
        int selLength;
        QString selection;
    };
    Pane pane() const;
    void select(int start, int length);
    void replaceSelected();
    bool selectionIsMatch(const QString &selected) const;
    int options() const;

    ctlQuillpad &m_editor;
    QString msFindText;
    int mlStartPos = 0;
    bool mbFindNext = false;
};
