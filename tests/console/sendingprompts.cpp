#include "sendingprompts.h"

#include "mailings/frmsendmail.h"

#include <QApplication>
#include <QTimer>

namespace {

void driveSendWindow()
{
    auto *window = qobject_cast<frmSendMail *>(QApplication::activeModalWidget());
    if (!window) {
        QTimer::singleShot(10, driveSendWindow);
        return;
    }
    window->Start();
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window] {
        if (window->controller().sendState() == SEND_STOPPED)
            window->close();
    });
    poll->start(20);
}

} // namespace

PromptAnswer SendingPrompts::answer(const PromptRequest &request)
{
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmSendMail")) {
        ++sendWindows;
        QTimer::singleShot(0, driveSendWindow);
        return request.showWindow();
    }
    return ScriptedPrompts::answer(request);
}
