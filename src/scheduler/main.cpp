#include "scheduler/schedulerprogram.h"

#include "platform/apppath.h"

#include <QApplication>

// The scheduler's composition root: the application object, then the
// scheduler (runScheduler makes the rest).
int main(int argc, char **argv)
{
    keepNewFilesPrivate();
    QApplication app(argc, argv);
    return runScheduler();
}
