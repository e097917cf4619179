#include "sendingprompts.h"

#include "mailings/frmsendmail.h"

#include <QApplication>
#include <QTimer>

namespace {

void driveSendWindow(const SendingPrompts &prompts)
{
    auto *window = qobject_cast<frmSendMail *>(QApplication::activeModalWidget());
    if (!window) {
        QTimer::singleShot(10, [&prompts] { driveSendWindow(prompts); });
        return;
    }
    window->Start();
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, &prompts] {
        // As a user closes it once its run has ended: closing it while the
        // run still ends would abandon the message under way.
        const SendWindowController &controller = window->controller();
        if (controller.sendState() == SEND_STOPPED && !controller.runEnding() && !prompts.keepOpen)
            window->close();
    });
    poll->start(20);
}

} // namespace

PromptAnswer SendingPrompts::answer(const PromptRequest &request)
{
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmSendMail") && !byHand) {
        ++sendWindows;
        QTimer::singleShot(0, [this] { driveSendWindow(*this); });
        return request.showWindow();
    }
    return ScriptedPrompts::answer(request);
}
