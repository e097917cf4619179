#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

// The nanoseconds of the best of three runs of the work: other work on the
// machine varies single runs, and the smallest runs take well under a
// millisecond.
inline qint64 bestNanoseconds(const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

// The milliseconds of the best of three runs of the work.
inline qint64 timed(const std::function<void()> &work)
{
    return bestNanoseconds(work) / 1000000;
}
