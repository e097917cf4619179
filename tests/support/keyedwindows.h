#pragma once

#include "platform/ui/prompt.h"

#include <deque>
#include <functional>

class QWidget;
class ScriptedPrompts;

// Shows the program's own modal windows for real and works each with keys
// once it is up and active; every other prompt goes to the test's scripted
// answers. A window the keys leave open fails the test rather than hang it.
class KeyedWindows : public PromptResponder
{
  public:
    explicit KeyedWindows(ScriptedPrompts &others);
    ~KeyedWindows() override;

    // The keys for the next window shown, in the order they come up.
    void work(const std::function<void(QWidget *)> &keys) { m_keys.push_back(keys); }

    PromptAnswer answer(const PromptRequest &request) override;

  private:
    ScriptedPrompts &m_others;
    std::deque<std::function<void(QWidget *)>> m_keys;
};
