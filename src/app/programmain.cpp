#include "app/programmain.h"

#include "app/mainprogram.h"
#include "common/errorlog.h"
#include "common/programend.h"
#include "common/programinfo.h"
#include "common/uiservices.h"
#include "engine/enginehost.h"
#include "listwin/listenginecalls.h"
#include "listwin/resynclists.h"
#include "mailings/engineprompts.h"
#include "mailings/mailevent.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/ui/desktopsession.h"
#include "platform/ui/dialogwindows.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/prompt.h"
#include "shell/instancelock.h"
#include "shell/programstate.h"
#include "shell/startup.h"

#include <QApplication>

#include <unistd.h>

namespace {

// The editor's browser engine will not start its sandbox as root; without
// this a message window would end the program when started as root.
void allowBrowserEngineAsRoot()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

int runMainProgram(int argc, char **argv, const std::function<void(MainProgram &)> &whenShown)
{
    keepNewFilesPrivate();
    keepRunningWhenOutputCloses(); // before anything is written
    allowBrowserEngineAsRoot();
    // The program joins the desktop's session itself, once it has its loop.
    takeDesktopSessionAddress();
    QApplication app(argc, argv);
    useIconTheme(QStringLiteral("internet-mail"));
    setUpDialogWindows();
    // SIGTERM closes the windows as their close boxes do, in every state; a
    // logout keeps typed work as a signal does, before the display goes, and
    // its end is the end at a signal.
    endAsEveryProgramEnds();
    // A crash or a fatal error says so before it ends the program.
    logFatalSignals(QStringLiteral("main in plenvox"));
    setProgramTitle(QString::fromLatin1(ProgramInfo::Title));
    setEngineHost(mainProgramEngineHost());
    bindEnginePrompts();
    ProgramState state;
    setProgramState(&state);
    InstanceLock lock;
    if (const std::optional<int> refused = PrepareProgram(state, lock, EnsureDefaultMailEventProfile))
        return *refused;
    MainProgram program;
    ShowMainWindowAndCheck(program.window(), state,
                           {.synchronizeLists = gSyncronizeAddressLists, .verifyDefaultProfile = VerifyDefaultProfile});
    if (whenShown)
        whenShown(program);
    return runProgramLoop();
}
