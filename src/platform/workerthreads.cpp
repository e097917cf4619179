#include "platform/workerthreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

void keepWorkerThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until every task has one, so that none is
    // reused; the tasks own the semaphores they still touch as they end.
    const int threads = pool->maxThreadCount();
    const auto started = std::make_shared<QSemaphore>();
    const auto allStarted = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i) {
        pool->start([started, allStarted] {
            started->release();
            allStarted->acquire();
        });
    }
    started->acquire(threads);
    allStarted->release(threads);
}
