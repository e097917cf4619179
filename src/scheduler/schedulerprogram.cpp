#include "scheduler/schedulerprogram.h"

#include "scheduler/adoutils.h"
#include "scheduler/frmactivityschedule.h"
#include "scheduler/schedulecontroller.h"
#include "scheduler/schedulerlock.h"
#include "scheduler/senderlaunch.h"

#include "backup/clsbackup.h"
#include "common/launchkey.h"
#include "common/programend.h"
#include "common/stores/pendingruns.h"
#include "platform/terminationsignal.h"
#include "platform/ui/dialogwindows.h"
#include "platform/ui/icontheme.h"
#include "platform/ui/prompt.h"

#include <QApplication>

int runScheduler()
{
    useIconTheme(QStringLiteral("x-office-calendar"));
    setUpDialogWindows();
    QApplication::setQuitOnLastWindowClosed(false);
    setProgramTitle(QString::fromLatin1(HoradexTitle));
    // The system asks the scheduler to end (a logout, a shutdown, Ctrl-C, the
    // session's end, the display's loss): it closes its windows as their
    // close boxes do, a box in front first, and the window's close ends it
    // as Close Horadex does, with nobody there to answer, as the main
    // program and the unattended sender end. The request is run by the event
    // loop, which runs once the window is there.
    endAsEveryProgramEnds();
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
    QObject::connect(&window, &frmActivitySchedule::unloaded, QCoreApplication::instance(), &QCoreApplication::quit);
    window.load();
    return runProgramLoop();
}
