#pragma once

#include "editor/ctlquillpad.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <deque>
#include <functional>

class QWidget;

// Lets queued events run, so documents loaded so far report complete.
void settle();

// Selects the first occurrence of text in the WYSIWYG pane.
void selectText(DHTMLEdit *editor, const QString &text);
// Selects the characters from..to (an image is one character).
void selectRange(DHTMLEdit *editor, int from, int to);
// Writes a one-pixel GIF below the program folder; returns its path.
QString writeGif(const TestHome &home, const QString &relative);
// Puts the caret just inside the first occurrence of text.
void caretIn(DHTMLEdit *editor, const QString &text);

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
