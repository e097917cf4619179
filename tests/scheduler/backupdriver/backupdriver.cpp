// The scheduler as main() runs it, on the display it is given, with a
// user's hands: the backup window opened from the list menu by its keys
// (Shift+F10, B), and Backup pressed. Once two files have been copied it
// writes "copying" to standard output and the copy goes on only once the
// display has gone, its window alive meanwhile, as a copy of many files is.
#include "scheduler/frmactivityschedule.h"
#include "scheduler/schedulerprogram.h"

#include "backup/backupcontroller.h"
#include "backup/frmbackup.h"
#include "platform/apppath.h"
#include "platform/ui/desktopsession.h"
#include "support/shownwindow.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs act once, as soon as ready() holds, from the scheduler's own loop.
void once(std::function<bool()> ready, std::function<void()> act)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(10);
}

void pressBackup()
{
    frmBackup *backup = shown<frmBackup>();
    QObject::connect(&backup->controller(), &BackupController::copying, backup, [copied = 0]() mutable {
        if (++copied != 2)
            return;
        std::printf("copying\n");
        std::fflush(stdout);
        [[maybe_unused]] const bool never = QTest::qWaitFor([] { return false; }, 120000);
    });
    QTest::mouseClick(backup->findChild<QPushButton *>("cmdBackup"), Qt::LeftButton);
}

void openTheBackupWindow()
{
    once([] { return shown<frmActivitySchedule>() != nullptr; },
         [] {
             frmActivitySchedule *window = shown<frmActivitySchedule>();
             window->activateWindow();
             window->list()->setFocus();
             QTest::keyClick(window->list(), Qt::Key_F10, Qt::ShiftModifier);
             once([window] { return QApplication::activePopupWidget() == window->listMenu(); },
                  [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_B); });
             once([] { return shown<frmBackup>() != nullptr; }, pressBackup);
         });
}

} // namespace

int main(int argc, char **argv)
{
    keepNewFilesPrivate();
    takeDesktopSessionAddress();
    QApplication app(argc, argv);
    openTheBackupWindow();
    return runScheduler();
}
