#include "scheduler/schedulerprogram.h"

#include "platform/apppath.h"
#include "platform/ui/desktopsession.h"

#include <QApplication>

// The scheduler's composition root: the application object, then the
// scheduler (runScheduler makes the rest).
int main(int argc, char **argv)
{
    keepNewFilesPrivate();
    // The scheduler joins the desktop's session itself, and the senders it
    // starts do not.
    takeDesktopSessionAddress();
    QApplication app(argc, argv);
    return runScheduler();
}
