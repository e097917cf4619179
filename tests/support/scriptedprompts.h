#pragma once

#include "platform/ui/prompt.h"

#include <QList>

#include <deque>
#include <functional>

class QWidget;

// A prompt responder for tests: answers in turn with the answers the test
// gave, records every prompt, and fails the test on a prompt it has no
// answer for (naming the prompt's text). Installed for its own lifetime.
class ScriptedPrompts : public PromptResponder
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Queue answers, in the order the prompts will come.
    ScriptedPrompts &button(int vbButton);
    ScriptedPrompts &text(const QString &typed);      // Input / Window: OK with this text
    ScriptedPrompts &file(const QString &path);       // file or folder dialog: OK with this path
    ScriptedPrompts &cancel();
    ScriptedPrompts &answer(const PromptAnswer &a);
    // Shows the prompt as the program does (the real box or window) and runs
    // whileShown once it is in front, waiting for its user; the answer is
    // what the box or window gives.
    ScriptedPrompts &shown(std::function<void(QWidget *front)> whileShown);

    // Beeps and help requests are recorded but need no answer.
    PromptAnswer answer(const PromptRequest &request) override;

    const QList<PromptRequest> &asked() const { return m_asked; }
    // The texts of the message boxes shown so far.
    QStringList messages() const;
    qsizetype pending() const { return qsizetype(m_answers.size()); }

private:
    struct Step
    {
        PromptAnswer answer;
        std::function<void(QWidget *front)> whileShown;
    };
    PromptAnswer showAsTheProgramDoes(const PromptRequest &request, const std::function<void(QWidget *)> &whileShown);

    std::deque<Step> m_answers;
    QList<PromptRequest> m_asked;
};
