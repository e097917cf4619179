#include "scheduler/adoutils.h"
#include "scheduler/frmactivityschedule.h"
#include "scheduler/schedulecontroller.h"
#include "scheduler/schedulerlock.h"
#include "scheduler/senderlaunch.h"

#include "backup/clsbackup.h"
#include "common/launchkey.h"
#include "common/uiservices.h"
#include "common/stores/pendingruns.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/dialogwindows.h"
#include "platform/ui/prompt.h"

#include <QApplication>

// The scheduler's composition root: it makes the database access, the
// program starter and the controller, and hands them to the window.
int main(int argc, char **argv)
{
    keepNewFilesPrivate();
    QApplication app(argc, argv);
    useIconTheme(QStringLiteral("x-office-calendar"));
    setUpDialogWindows();
    QApplication::setQuitOnLastWindowClosed(false);
    setProgramTitle(QString::fromLatin1(HoradexTitle));
    // The system asks the scheduler to end (a logout, a shutdown, Ctrl-C): it
    // ends as Close Horadex ends it, with nobody there to answer, as the
    // main program and the unattended sender end. The request is run by the
    // event loop, which runs once the window is there.
    frmActivitySchedule *shown = nullptr;
    onTerminationRequest([&shown] {
        if (shown)
            shown->askToClose();
    });
    logPromptsAnsweredForTheEnd();
    SchedulerLock lock;
    if (!lock.acquire()) {
        MsgBox(QString::fromLatin1(AlreadyRunningMessage), vbExclamation);
        return 1;
    }
    recordLeftRuns();
    cADOUtils database;
    DetachedProgramStarter starter(QCoreApplication::applicationDirPath());
    ScheduleController controller({&database, &starter, &QDateTime::currentDateTime, &LaunchKey, [] { clsBackup(); }});
    frmActivitySchedule window(controller, QSystemTrayIcon::isSystemTrayAvailable());
    QObject::connect(&window, &frmActivitySchedule::unloaded, &app, &QCoreApplication::quit);
    shown = &window;
    window.load();
    return app.exec();
}
