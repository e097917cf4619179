#include "platform/workerthreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Far beyond what starting a few threads takes on the busiest machine.
constexpr int StartLimitMs = 5000;
} // namespace

bool keepWorkerThreads()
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
    // A thread the system refuses never runs its task, and the pool says no
    // more than a warning: only the time it takes tells.
    const bool all = started->tryAcquire(threads, StartLimitMs);
    allStarted->release(threads);
    return all;
}

bool runOnWorkerWithinStartLimit(const std::function<void()> &step)
{
    const auto done = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([step, done] {
        step();
        done->release();
    });
    return done->tryAcquire(1, StartLimitMs);
}

void exitWithoutWorkerThreads(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}
