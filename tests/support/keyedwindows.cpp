/*
 * Sends window prompts to a queue of key scripts and every other prompt to the test's scripted
 * answers, and is the prompt responder for as long as it lives.
 */
#include "support/keyedwindows.h"

#include "support/scriptedprompts.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

KeyedWindows::KeyedWindows(ScriptedPrompts &others)
    : m_others(others)
{
    setPromptResponder(this);
}

KeyedWindows::~KeyedWindows()
{
    setPromptResponder(&m_others);
}

PromptAnswer KeyedWindows::answer(const PromptRequest &request)
{
    // With no keys queued or no way to show a window, the prompt falls through, so a script is
    // used up only by a window actually opened.
    if (request.kind != PromptKind::Window || m_keys.empty() || !request.showWindow)
        return m_others.answer(request);
    const std::function<void(QWidget *)> keys = m_keys.front();
    m_keys.pop_front();
    // The zero timer fires inside the modal loop that showWindow() starts below, once the dialog
    // is up; the 20-second guard rejects it if the keys leave it visible.
    QTimer::singleShot(0, [keys] {
        const QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no modal window up";
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        keys(dialog);
        QTimer::singleShot(20000, [dialog] {
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the keys left " << dialog->objectName().toStdString() << " open";
                dialog->reject();
            }
        });
    });
    return request.showWindow();
}
