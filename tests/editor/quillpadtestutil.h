#pragma once

#include "editor/ctlquillpad.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <deque>
#include <functional>

class QWidget;

// Lets queued events run, so documents loaded so far report complete.
void settle();
// Waits until the control's pane has loaded its first document.
void waitForFirstDocument(ctlQuillpad &pad);

// Selections in the WYSIWYG pane, found by the text they cover (the first
// occurrence, across formatting).
void selectText(DHTMLEdit *editor, const QString &text);
// From the start of first to the end of last.
void selectFromTo(DHTMLEdit *editor, const QString &first, const QString &last);
// Puts the caret just inside the first occurrence of text.
void caretIn(DHTMLEdit *editor, const QString &text);
// Selects the first element matching a CSS selector as a whole.
void selectElement(DHTMLEdit *editor, const QString &selector);
// Puts the caret into the first cell of the given row and column of the first table.
void caretInCell(DHTMLEdit *editor, int row, int column);

// What the page shows for the first occurrence of text: a computed style
// property of the element holding it.
QString styleOf(DHTMLEdit *editor, const QString &text, const QString &property);
// Whether the text is drawn bold, italic or underlined ("bold", "italic", "underline").
bool hasFormat(DHTMLEdit *editor, const QString &text, const QString &format);
// Evaluates a JavaScript expression over the page's document.
QVariant pageValue(DHTMLEdit *editor, const QString &expression);
// Waits until every picture of the document has loaded; false when one is broken.
bool picturesLoaded(DHTMLEdit *editor);

// Writes a one-pixel GIF below the program folder; returns its path.
QString writeGif(const TestHome &home, const QString &relative);

// Scripted prompts that also drive our own modal windows: a window asked
// for through the seam is shown for real, and the next queued driver works
// it (fills it in, clicks its buttons) once it is up.
class WindowDriver : public ScriptedPrompts
{
  public:
    using ScriptedPrompts::answer;
    WindowDriver &drive(const std::function<void(QWidget *)> &driver);
    PromptAnswer answer(const PromptRequest &request) override;

  private:
    std::deque<std::function<void(QWidget *)>> m_drivers;
};

// A control that has loaded its first document, in a program folder of its own.
class QuillpadTest : public HomeTest
{
  protected:
    void SetUp() override;
    // Loads html through HTML_Content and lets it complete.
    void load(const QString &html);
    DHTMLEdit *editor() const { return pad->htmlEditor(); }

    std::unique_ptr<ctlQuillpad> pad;
};

// Clicks the named button of a window.
void clickButton(QWidget *window, const QString &name);
