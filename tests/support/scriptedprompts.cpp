#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts()
{
    setPromptResponder(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPromptResponder(nullptr);
}

ScriptedPrompts &ScriptedPrompts::button(int vbButton)
{
    PromptAnswer a;
    a.button = vbButton;
    return answer(a);
}

ScriptedPrompts &ScriptedPrompts::text(const QString &typed)
{
    PromptAnswer a;
    a.text = typed;
    return answer(a);
}

ScriptedPrompts &ScriptedPrompts::file(const QString &path)
{
    PromptAnswer a;
    a.text = path;
    a.files = QStringList{path};
    return answer(a);
}

ScriptedPrompts &ScriptedPrompts::cancel()
{
    PromptAnswer a;
    a.button = vbCancel;
    return answer(a);
}

ScriptedPrompts &ScriptedPrompts::answer(const PromptAnswer &a)
{
    m_answers.push_back(a);
    return *this;
}

PromptAnswer ScriptedPrompts::answer(const PromptRequest &request)
{
    m_asked.append(request);
    if (request.kind == PromptKind::Beep || request.kind == PromptKind::Help)
        return {};
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << describePrompt(request).toStdString();
        PromptAnswer fallback;
        fallback.button = request.kind == PromptKind::Message ? request.defaultButton() : int(vbCancel);
        return fallback;
    }
    PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QStringList ScriptedPrompts::messages() const
{
    QStringList texts;
    for (const PromptRequest &r : m_asked)
        if (r.kind == PromptKind::Message)
            texts.append(r.text);
    return texts;
}
