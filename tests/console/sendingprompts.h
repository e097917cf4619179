#pragma once

#include "support/scriptedprompts.h"

// Answers as scripted, but shows the send window, presses Send once it is up
// and closes the window when its mailing has stopped and its run has ended.
class SendingPrompts : public ScriptedPrompts
{
  public:
    PromptAnswer answer(const PromptRequest &request) override;

    int sendWindows = 0;
    // While set, a stopped window stays open, as a user leaves it.
    bool keepOpen = false;
    // While set, the send window is a scripted prompt as any other (shown()
    // works it as its user does).
    bool byHand = false;
};
