#pragma once

#include <QPlainTextEdit>

// Find options of the text boxes, added together.
enum FindOption : int {
    rtfWholeWord = 2,
    rtfMatchCase = 4,
    rtfNoHighlight = 8,
};

// The plain-text and source panes: a text box with a selection the host
// reads and writes by position, a find over a range, plain-text files, and
// Tab / Shift+Tab that insert and remove tab characters.
class QuillTextBox : public QPlainTextEdit
{
    Q_OBJECT

  public:
    explicit QuillTextBox(QWidget *parent = nullptr);

    QString Text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    QString SelText() const;
    void setSelText(const QString &text);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool hide);

    // Looks for text between start and end (0-based; end excluded); a value
    // left out (nullopt) takes the box's default: from the caret, to the
    // end, no options. Returns the match's position or -1; highlights the
    // match unless the options ask not to.
    int Find(const QString &text, std::optional<int> start = {}, std::optional<int> end = {},
             std::optional<int> options = {});

    // Files hold the box's text as plain text.
    void LoadFile(const QString &fileName);
    void SaveFile(const QString &fileName) const;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void updateSelectionLook();

    bool m_hideSelection = true;
};
