#include "sender/senderstartup.h"

#include "common/launchkey.h"
#include "platform/ui/prompt.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const SenderCommandLine commandLine =
        checkSenderCommandLine(senderCommandLineText(app.arguments().mid(1)), LaunchKey());
    if (!commandLine.accepted()) {
        MsgBox(commandLine.refusal, vbOKOnly);
        return 1;
    }
    return 0;
}
