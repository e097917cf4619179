#include "support/scriptedprompts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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
    m_answers.push_back({a, {}});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::shown(std::function<void(QWidget *front)> whileShown)
{
    m_answers.push_back({{}, std::move(whileShown)});
    return *this;
}

PromptAnswer ScriptedPrompts::showAsTheProgramDoes(const PromptRequest &request,
                                                   const std::function<void(QWidget *)> &whileShown)
{
    // The prompt is in front once a window other than the one in front now
    // is; however long a busy machine takes to show it.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *front = QApplication::activeModalWidget();
        if (!front || front == before || !front->isVisible())
            return;
        watch.stop();
        whileShown(front);
    });
    watch.start(0);
    // Given back to the responder in charge, which may hand prompts on to
    // this one. The seam that asked this one names the prompt if the end
    // closes it.
    PromptResponder *inCharge = promptResponder();
    setPromptResponder(nullptr);
    const PromptAnswer a = promptResponder()->answer(request);
    setPromptResponder(inCharge);
    return a;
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
    const Step step = m_answers.front();
    m_answers.pop_front();
    if (step.whileShown)
        return showAsTheProgramDoes(request, step.whileShown);
    return step.answer;
}

QStringList ScriptedPrompts::messages() const
{
    QStringList texts;
    for (const PromptRequest &r : m_asked)
        if (r.kind == PromptKind::Message)
            texts.append(r.text);
    return texts;
}
