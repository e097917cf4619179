#include "sender/clsmain.h"
#include "sender/senderstartup.h"

#include "common/errorlog.h"
#include "common/launchkey.h"
#include "common/programend.h"
#include "common/programinfo.h"
#include "common/stores/pendingruns.h"
#include "engine/enginehost.h"
#include "mailings/engineprompts.h"
#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/terminationsignal.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/desktopsession.h"
#include "platform/ui/dialogwindows.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "platform/workerthreads.h"
#include "socket/sockettransport.h"

#include <QApplication>
#include <QDBusConnection>

namespace {

const QString NoThreadsReason =
    QStringLiteral("The sender could not start its worker threads: the system refused them (too many processes or "
                   "threads for this user, or too little memory).");

// Under a windowing system Qt's accessibility asks for the session bus as the
// window's first text is set, and the bus is served by a thread of Qt's own,
// started then: refused by the system, that text would wait for it for ever
// and no signal could end the program. It is started with the workers
// instead, so that a refusal ends the start with its reason.
bool startSessionBusThread()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return true;
    return runOnWorkerWithinStartLimit([] { QDBusConnection::sessionBus(); });
}

// Sends the mailing named on the command line; the exit code. The sender and
// its window are gone on return.
int runMailing(QApplication &app, bool threadsKept)
{
    clsMain sender;
    int ended = 0; // the exit code once the sender must end
    QObject::connect(&sender, &clsMain::SystemDatabaseUnavailable, &app, [&](qint32 number) {
        MsgBox(QStringLiteral("There was a problem opening the Plenvox Database."), vbOKOnly,
               QStringLiteral("Error - ") + QString::number(number));
        ended = 1;
        app.exit(ended);
    });
    try {
        const SenderCommandLine commandLine =
            checkSenderCommandLine(senderCommandLineText(app.arguments().mid(1)), LaunchKey());
        if (!commandLine.accepted()) {
            MsgBox(commandLine.refusal, vbOKOnly);
            return 1;
        }
        if (!threadsKept) {
            // Without them work given to the pool, a wide area painted or the
            // server's name looked up, or a window text waiting for the bus,
            // may wait for ever: the run ends before its window shows, saying why.
            logProgramEnd(QStringLiteral("main in Courlane"), NoThreadsReason);
            sender.EndBeforeStart(CLng(commandLine.mailingNumber()), NoThreadsReason);
            return 1;
        }
        if (!sender.SendMail(CLng(commandLine.mailingNumber()), AppPath()))
            return 1;
        if (ended) // during the start, before the loop runs
            return ended;
        if (terminationRequested()) // before the mailing started
            return 0;
    } catch (const VbError &error) {
        // A failing step is not tried again: the program ends.
        MsgBox(startupErrorMessage(error), vbOKOnly);
        return 1;
    }
    // The window stays open with its results until the user closes it.
    return runProgramLoop();
}

} // namespace

// The unattended sender's composition root: it sets the engine profile,
// makes the public class and ends the process when the mailing cannot go on.
int main(int argc, char **argv)
{
    keepNewFilesPrivate();
    // The sender spends its time in one socket conversation on one thread:
    // Qt's own event dispatcher serves it faster than the GLib one, and
    // nothing in this program needs GLib's loop.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The sender takes part in the desktop's session itself.
    takeDesktopSessionAddress();
    QApplication app(argc, argv);
    const bool threadsKept = keepWorkerThreads() && startSessionBusThread();
    useIconTheme(QStringLiteral("mail-send"));
    setUpDialogWindows();
    setEngineHost(
        unattendedSenderEngineHost(ProgramInfo::MajorVersion, ProgramInfo::MinorVersion, ProgramInfo::Revision));
    bindEnginePrompts();
    // The system, the session's end or the display's loss asks the sender
    // to end: its window closes as its close box closes it, without the
    // question, stopping the mailing as Stop does, and the last window's
    // close ends the program. A run is not started again with the session.
    endAsEveryProgramEnds(SessionRestart::Never);
    recordLeftRuns();
    const int code = runMailing(app, threadsKept);
    // The application's end waits for every worker of the pool: for ever in
    // a process whose threads were refused (the pool counts them busy), and
    // until the name servers answer or give up, up to half a minute, while a
    // server's name is being looked up. The run's record is written and its
    // window gone by now, so such a process ends without them.
    if (!threadsKept || SocketTransport::lookupUnderWay())
        exitWithoutWorkerThreads(code);
    return code;
}
